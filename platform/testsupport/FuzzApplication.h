#pragma once

// The application object of a fuzz target whose code needs one (pictures,
// fonts, network objects): made on the first input, offscreen, and kept for
// the life of the process, as libFuzzer never returns from its loop.
#include <QGuiApplication>

namespace ZnTest {

inline void FuzzApplication() {
  if (QCoreApplication::instance())
    return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

}  // namespace ZnTest
