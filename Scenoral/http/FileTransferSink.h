#pragma once

#include <QByteArray>
#include <QtGlobal>

// Result codes a sink sees at the end of a transfer; any other code is the
// reply's QNetworkReply::NetworkError.
enum FileTransferResult {
  kTransferAborted = 1001,
  kTransferDone = 1002,
  kTransferTimedOut = 1004,
  kTransferCancelled = 1005,
};

// Receives the progress and the end of one transfer.
struct FileTransferSink {
  virtual ~FileTransferSink() = default;
  virtual void onResponse(qint64 currentBytes, qint64 totalBytes) = 0;
  // Called once, with every byte received, whatever the result.
  virtual void onFinished(const QByteArray& data, int resultCode) = 0;
};
