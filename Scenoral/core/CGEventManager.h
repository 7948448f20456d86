#pragma once

#include <platform/ProcessObject.h>

#include <QObject>

#include <string>

// Process-wide relay of editor-wide notifications.
class CGEventManager : public QObject {
  Q_OBJECT

 public:
  // Made on first use; null once destroyed at exit.
  static CGEventManager* instance() {
    return ZnPlatform::ProcessObject<CGEventManager>::Get([] { return new CGEventManager; });
  }

 signals:
  // The rows of that data table changed (name in UTF-8).
  void signalUpdateXData(const std::string& tableName);

 private:
  friend class ZnPlatform::ProcessObject<CGEventManager>;
  CGEventManager();
  ~CGEventManager() override = default;
};
