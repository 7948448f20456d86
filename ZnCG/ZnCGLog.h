#pragma once

#include "ZnCG_global.h"

#include <cstddef>

// The engine's log statement: printf-style text (positional arguments
// allowed) formatted into a 4096-byte buffer, written at WARNING or ERROR with
// source file, function and line into the engine's own "ZnCG_DLL" log files.
// The engine never initialises glog: the host owns glog; the engine writes
// through its own sink only, whichever side starts first.
namespace ZnCGLog {

constexpr int kSeverityWarning = 1;
constexpr int kSeverityError = 2;
constexpr size_t kBufferSize = 4096;

// Leaves buffer empty (first byte 0) when the text cannot be formatted or
// does not fit.
ZNCG_EXPORT void FormatToBuffer(char* buffer, size_t size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

ZNCG_EXPORT void Write(const char* file, const char* function, int line, int severity,
                       const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;

// Opens the engine's log files in the "log" folder of the application
// directory; called by the engine settings. Safe to call more than once.
ZNCG_EXPORT void Start();
// Writes pending lines out.
ZNCG_EXPORT void Flush();

}  // namespace ZnCGLog

#define ZNCG_LOG_WARNING(...) \
  ::ZnCGLog::Write(__FILE__, __func__, __LINE__, ::ZnCGLog::kSeverityWarning, __VA_ARGS__)
#define ZNCG_LOG_ERROR(...) \
  ::ZnCGLog::Write(__FILE__, __func__, __LINE__, ::ZnCGLog::kSeverityError, __VA_ARGS__)
