#pragma once

#include "ZnProcessSingleton.h"

#include <QObject>

#include <string>

// Process-wide relay of editor-wide notifications.
class CGEventManager : public QObject {
  Q_OBJECT

 public:
  // Made on first use; null once destroyed at exit.
  static CGEventManager* instance() { return ZnProcessSingleton<CGEventManager>::instance(); }

 signals:
  // The rows of that data table changed (name in UTF-8).
  void signalUpdateXData(const std::string& tableName);

 private:
  friend class ZnProcessSingleton<CGEventManager>;
  CGEventManager();
  ~CGEventManager() override = default;
};
