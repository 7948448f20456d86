#pragma once

#include <QString>

#include <cstddef>

// Size of the buffer every log line of the editor is formatted into.
constexpr size_t kLogLineBytes = 4096;

// printf-style formatting (positional arguments allowed) into buffer, never
// beyond size bytes. A format error or a text that does not fit leaves an
// empty string rather than a cut one.
void FormatLogString(char* buffer, size_t size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// The editor's narrow literals as Unicode. Our sources are UTF-8.
QString LocalToUnicode(const char* text);

// One WARNING record with source file, function and line, written only while
// glog's minimum level lets WARNING through. Use ZN_LOG.
void WriteLogLine(const char* file, const char* function, int line, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

// The same at ERROR, written while glog lets ERROR through. Use ZN_LOG_ERROR.
void WriteErrorLine(const char* file, const char* function, int line, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

#define ZN_LOG(...) ::WriteLogLine(__FILE__, __func__, __LINE__, __VA_ARGS__)
#define ZN_LOG_ERROR(...) ::WriteErrorLine(__FILE__, __func__, __LINE__, __VA_ARGS__)
