/*
 * Formats printf-style text into fixed buffers and passes log records to glog. The variadic
 * functions only collect their arguments into a va_list; formatInto does the bounded formatting
 * for all of them, and writeLine adds the severity filter and the glog record.
 */
#include "ZnLog.h"

#include <glog/logging.h>

#include <cstdarg>
#include <cstdio>

namespace {

void formatInto(char* buffer, size_t size, const char* format, va_list args) {
  if (!buffer || size == 0)
    return;
  if (!format) {
    buffer[0] = 0;
    return;
  }
  const int n = std::vsnprintf(buffer, size, format, args);
  // vsnprintf returns the length the whole text needs, without its terminator: 11 characters fit
  // in 12 bytes, but with 11 bytes n equals size and the text is emptied.
  if (n < 0 || size_t(n) >= size)
    buffer[0] = 0;
}

}  // namespace

void FormatLogString(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatInto(buffer, size, format, args);
  va_end(args);
}

QString LocalToUnicode(const char* text) {
  return QString::fromUtf8(text);
}

namespace {

void writeLine(int severity, const char* file, const char* function, int line, const char* format,
               va_list args) {
  // Tested before formatting, so a filtered record costs no formatting.
  if (fLI::FLAGS_minloglevel > severity)
    return;
  char buffer[kLogLineBytes];
  buffer[0] = 0;
  formatInto(buffer, sizeof(buffer), format, args);
  buffer[sizeof(buffer) - 1] = 0;
  google::LogMessage(file, line, severity).stream() << function << ": " << buffer << "\n";
}

}  // namespace

void WriteLogLine(const char* file, const char* function, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeLine(google::GLOG_WARNING, file, function, line, format, args);
  va_end(args);
}

void WriteErrorLine(const char* file, const char* function, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeLine(google::GLOG_ERROR, file, function, line, format, args);
  va_end(args);
}
