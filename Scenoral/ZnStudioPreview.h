#pragma once

#include <QObject>

class ZnOnair_Studio;

// The main window's preview of the current page: the whole page from the
// storyboard, or one layer's animations from the animation tree. Any edit
// or page change stops it.
class ZnStudioPreview : public QObject {
  Q_OBJECT

 public:
  explicit ZnStudioPreview(ZnOnair_Studio* window);

  bool isRunning() const { return running_; }
  void stop();

  void slotGlobalPreview();
  void slotPreviewCartoon(bool bGlobal);

 private:
  ZnOnair_Studio* window_;
  bool running_ = false;
};
