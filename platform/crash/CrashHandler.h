#pragma once

#include <QString>

namespace ZnPlatform {

// Writes a dump file when the process dies of SIGSEGV, SIGBUS, SIGFPE,
// SIGILL or SIGABRT, then lets the signal take its course (the handler that
// was there before, or the default action). The file, "crash-<pid>-<time>-
// <signal>.dmp" in the dump folder, holds the product, the version, the
// signal, its code and fault address, and a symbolised backtrace.
//
// The handler runs on an alternate signal stack of the installing thread (so
// a stack overflow there is still reported) and does only async-signal-safe
// work: everything it needs is prepared by Install.
class CrashHandler {
 public:
  // Longest product or version text kept; longer texts are cut.
  static constexpr int kMaxEntryChars = 64;

  // Creates the dump folder when missing. False when the folder path is too
  // long or the handlers cannot be set; installing again replaces the folder
  // and the texts.
  static bool Install(const QString& dumpDir, const QString& product, const QString& version);

  // Puts back the handlers that were there before Install. Does nothing when
  // not installed.
  static void Uninstall();

  static bool IsInstalled();
};

}  // namespace ZnPlatform
