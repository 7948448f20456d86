/*
 * Formats printf-style messages and sends them through glog to a private sink that keeps its own
 * size-limited files. Write drops messages below glog's minimum level, formats the rest into a
 * stack buffer and hands them to the sink, which picks the files by severity. One mutex guards
 * those files, so several threads can log at once.
 */
#include "ZnCGLog.h"

#include <platform/AppDir.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QMutex>
#include <QMutexLocker>

#include <glog/logging.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace ZnCGLog {
namespace {

constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;
const char* const kProgramName = "ZnCG_DLL";

// Files named as glog names its own: one file per severity, a line of a
// severity going to its own file and to every lower severity's file.
class EngineSink : public google::LogSink {
 public:
  void send(google::LogSeverity severity, const char* full_filename, const char* base_filename,
            int line, const google::LogMessageTime& time, const char* message,
            size_t message_len) override {
    (void)full_filename;
    const std::string text =
        ToString(severity, base_filename, line, time, message, message_len) + "\n";
    QMutexLocker lock(&mutex_);
    // An ERROR (2) goes to both files and a WARNING (1) only to its own. INFO (0) fails the first
    // test and is dropped; FATAL (3) stops at the ERROR file, because files_ has just two slots.
    for (int s = google::GLOG_WARNING; s <= severity && s <= google::GLOG_ERROR; ++s) {
      writeTo(s, text);
    }
  }

  void flush() {
    QMutexLocker lock(&mutex_);
    for (auto& f : files_) {
      if (f)
        f->flush();
    }
  }

 private:
  void writeTo(int severity, const std::string& text) {
    std::unique_ptr<QFile>& file = files_[severity - google::GLOG_WARNING];
    // A line that would pass the limit goes whole into a new file; each severity's file is
    // measured separately.
    if (file && file->size() + qint64(text.size()) > kMaxFileBytes)
      file.reset();
    if (!file)
      file = openFile(severity);
    // A failed open loses this line, but the slot stays null, so the next line tries again.
    if (!file)
      return;
    file->write(text.data(), qint64(text.size()));
    file->flush();  // WARNING and ERROR lines are written at once
  }

  static std::unique_ptr<QFile> openFile(int severity) {
    const QString dir = ZnPlatform::AppFilePath(QStringLiteral("log"));
    QDir().mkpath(dir);
    const char* names[] = {"INFO", "WARNING", "ERROR", "FATAL"};
    QString user = QString::fromLocal8Bit(qgetenv("USER"));
    if (user.isEmpty()) {
      if (const passwd* pw = ::getpwuid(::getuid()))
        user = QString::fromLocal8Bit(pw->pw_name);
    }
    // The first arg call fills five places in one pass and leaves %6 for the process id.
    const QString name =
        QStringLiteral("%1.%2.%3.log.%4.%5.%6")
            .arg(QLatin1String(kProgramName), QSysInfo::machineHostName(),
                 user.isEmpty() ? QStringLiteral("invalid-user") : user,
                 QLatin1String(names[severity]),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss.zzz")))
            .arg(::getpid());
    auto file = std::make_unique<QFile>(dir + QLatin1Char('/') + name);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
      return nullptr;
    return file;
  }

  QMutex mutex_;
  std::unique_ptr<QFile> files_[2];
};

EngineSink& sink() {
  static EngineSink s;
  return s;
}

void vformat(char* buffer, size_t size, const char* format, va_list args) {
  if (!buffer || size == 0)
    return;
  const int n = std::vsnprintf(buffer, size, format, args);
  // vsnprintf returns the full length needed, without the terminator: with 4096 bytes, 4095
  // characters fit, while 4096 give an empty text rather than a cut one.
  if (n < 0 || size_t(n) >= size)
    buffer[0] = 0;
}

}  // namespace

void FormatToBuffer(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vformat(buffer, size, format, args);
  va_end(args);
}

void Write(const char* file, const char* function, int line, int severity, const char* format,
           ...) {
  if (fLI::FLAGS_minloglevel > severity)
    return;
  char buffer[kBufferSize];
  buffer[0] = 0;
  va_list args;
  va_start(args, format);
  vformat(buffer, sizeof(buffer), format, args);
  va_end(args);
  buffer[sizeof(buffer) - 1] = 0;
  // Only our sink: never the host's files, never the standard error stream.
  google::LogMessage(file, line, severity, &sink(), false).stream()
      << function << ": " << buffer << "\n";
}

// Only constructs the sink; a file is created when its first line arrives.
void Start() {
  sink();
}

void Flush() {
  sink().flush();
}

}  // namespace ZnCGLog
