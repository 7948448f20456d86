#pragma once

#include <platform/ProcessObject.h>

#include <QString>

// The editor's crash handler: while running, a crash of the process leaves a
// dump file carrying "prod" and "ver" in the dump folder.
class ZnExceptionHandler {
 public:
  // The process-wide object, made on first use.
  static ZnExceptionHandler* instance();

  // <user cache dir>/dumps/ZnCG/64, whatever the program's location.
  static QString DumpFolder();

  // True when the handler runs. Logs "g_pstHandler is NULL" when it cannot.
  bool start();
  // Stops the handler; nothing when none runs.
  void stop();
  bool isRunning() const;

 private:
  friend class ZnPlatform::ProcessObject<ZnExceptionHandler, ZnPlatform::Lifetime::UntilExit>;
  ZnExceptionHandler() = default;
  ~ZnExceptionHandler() = default;
};
