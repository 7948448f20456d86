#pragma once

#include <QCoreApplication>
#include <QThread>

namespace ZnPlatform {

// Whether the caller runs on the application's (GUI) thread; true before an
// application object exists. Classes that are GUI-thread only assert it.
inline bool OnGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

}  // namespace ZnPlatform
