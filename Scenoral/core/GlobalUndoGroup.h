#pragma once

#include <platform/ProcessObject.h>

#include <QUndoGroup>

// The one undo group of the process: every open page's stack joins it, and
// its active stack (the current page's) is what undo and redo act on.
class GlobalUndoGroup : public QUndoGroup {
  Q_OBJECT

 public:
  // Made on first use; null once destroyed at exit.
  static GlobalUndoGroup* instance() {
    return ZnPlatform::ProcessObject<GlobalUndoGroup>::Get([] { return new GlobalUndoGroup; });
  }

 private:
  friend class ZnPlatform::ProcessObject<GlobalUndoGroup>;
  GlobalUndoGroup() : QUndoGroup(nullptr) {}
  ~GlobalUndoGroup() override = default;
};
