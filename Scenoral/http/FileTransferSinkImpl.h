#pragma once

#include "FileTransferSink.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

class QImage;
struct STRU_XDATA_WIDGET_INFO;

// Puts a downloaded picture into the data cell image store and its key into
// the cells of a data-source table that name its address. The picture is
// decoded off the GUI thread; the table is found again by its uid when the
// picture is ready: a source that was removed, or whose table a later fetch
// replaced, is left alone. Deletes itself once the download has ended.
class FileTransferSinkImpl : public QObject, public FileTransferSink {
  Q_OBJECT

 public:
  // Display size given to the stored picture, and the most it is decoded at.
  static constexpr int kPictureSide = 30;

  FileTransferSinkImpl(STRU_XDATA_WIDGET_INFO* table, const QString& tableName,
                       const QString& columnTitle, int row);

  // One more cell that shows the same picture.
  void addCell(const QString& columnTitle, int row);

  void onResponse(qint64 currentBytes, qint64 totalBytes) override;
  void onFinished(const QByteArray& data, int resultCode) override;

 signals:
  void response(qlonglong currentBytes, qlonglong totalBytes);
  void finished(QByteArray data, int error);

 private slots:
  void response_l(qlonglong currentBytes, qlonglong totalBytes);
  void finished_l(QByteArray data, int error);

 private:
  // Where the picture goes.
  struct Target {
    struct Cell {
      QString title;
      int row;
    };
    QUuid uid;
    quint64 generation = 0;
    bool hasTable = false;
    QString tableName;
    QList<Cell> cells;
  };

  // The record the cells belong to, when it still holds the table the
  // target was made for.
  static STRU_XDATA_WIDGET_INFO* liveTable(const Target& target);
  static void storePicture(const Target& target, const QImage& image);

  Target target_;
};
