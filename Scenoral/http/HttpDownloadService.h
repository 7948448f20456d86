#pragma once

#include "FileTransferController.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class FileTransferSink;
class QNetworkReply;
class QTimer;

// One download into memory. Reports once to its sink and then deletes
// itself. Downloads share one network access manager and run a few at a
// time, so that a table of thousands of pictures does not open thousands
// of connections; a waiting download's idle timer starts when it runs.
class HttpDownloadService : public QObject, public FileTransferController {
  Q_OBJECT

 public:
  // A transfer that receives nothing for this long ends with 1004.
  static constexpr int kIdleTimeoutMs = 30000;
  // Changes that time for the transfers started afterwards.
  static void setIdleTimeoutMs(int ms);
  // A transfer that grows, or says it will grow, beyond this is stopped like
  // a timed-out one, and its sink gets no bytes.
  static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
  // Downloads that run at once; the others wait their turn.
  static constexpr int kMaxRunning = 6;
  // Ends every download still running or waiting: each sink sees 1001 and
  // service and sink are gone on return. Runs as the application goes
  // down, when no event loop is left to finish them.
  static void endAll();
  // Downloads made and not gone yet, running or waiting.
  static int liveCount();

  HttpDownloadService();
  ~HttpDownloadService() override;

  void start(const QString& url, FileTransferSink* sink);

  void cancel() override;
  void abort() override;
  void pause() override {}
  void resume() override {}

 signals:
  void RequestFinished(int value);

 private slots:
  void httpReadyRead();
  void httpFinished();
  void httpTimeout();

 private:
  void run();
  void stopWith(int code);

  QString url_;
  QNetworkReply* reply_ = nullptr;
  FileTransferSink* sink_ = nullptr;
  int forcedCode_ = -1;
  QTimer* timer_ = nullptr;
  QByteArray data_;
  bool running_ = false;
  bool reported_ = false;
};
