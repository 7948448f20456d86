#pragma once

#include "FileTransferSink.h"

#include <QObject>
#include <QString>
#include <QUuid>

struct STRU_XDATA_WIDGET_INFO;

// Puts a downloaded picture into the data cell image store and its key into
// one cell of a data-source table. The table is found again by its uid when
// the download ends: a source that was removed, or whose table a later fetch
// replaced, is left alone. Deletes itself once it has handled the end.
class FileTransferSinkImpl : public QObject, public FileTransferSink {
  Q_OBJECT

 public:
  // Display size given to the stored picture.
  static constexpr int kPictureSide = 30;

  FileTransferSinkImpl(STRU_XDATA_WIDGET_INFO* table, const QString& tableName,
                       const QString& columnTitle, int row);

  void onResponse(qint64 currentBytes, qint64 totalBytes) override;
  void onFinished(const QByteArray& data, int resultCode) override;

 signals:
  void response(qlonglong currentBytes, qlonglong totalBytes);
  void finished(QByteArray data, int error);

 private slots:
  void response_l(qlonglong currentBytes, qlonglong totalBytes);
  void finished_l(QByteArray data, int error);

 private:
  // The record the cell belongs to, when it still holds the table this sink
  // was made for.
  STRU_XDATA_WIDGET_INFO* liveTable() const;

  QUuid uid_;
  quint64 generation_ = 0;
  bool hasTable_ = false;
  QString tableName_;
  QString columnTitle_;
  int row_ = -1;
};
