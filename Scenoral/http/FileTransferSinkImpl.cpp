/*
 * Carries a downloaded picture from the end of its transfer into table cells. onFinished emits
 * finished, whose slot finished_l drops stopped transfers and hands the bytes to
 * CellPictureReader; storePicture then adds the picture to the image store and writes the keys.
 * The callback holds a copy of the target, because this object may be gone by the time it runs.
 */
#include "FileTransferSinkImpl.h"

#include "CellPictureReader.h"
#include "core/ZnXDataRegistry.h"
#include "ZnXDataImageManager.h"

#include <QPixmap>

FileTransferSinkImpl::FileTransferSinkImpl(STRU_XDATA_WIDGET_INFO* table, const QString& tableName,
                                           const QString& columnTitle, int row)
    : QObject(nullptr) {
  target_.tableName = tableName;
  target_.cells.append({columnTitle, row});
  // The uid and generation are kept instead of the pointer, which could dangle by the end of the
  // download. Without a table hasTable stays false, and no picture is stored.
  if (table) {
    target_.hasTable = true;
    target_.uid = table->uid;
    target_.generation = table->generation;
  }
  connect(this, SIGNAL(response(qlonglong, qlonglong)), this,
          SLOT(response_l(qlonglong, qlonglong)));
  connect(this, &FileTransferSinkImpl::finished, this, &FileTransferSinkImpl::finished_l);
}

void FileTransferSinkImpl::addCell(const QString& columnTitle, int row) {
  target_.cells.append({columnTitle, row});
}

void FileTransferSinkImpl::onResponse(qint64 currentBytes, qint64 totalBytes) {
  emit response(currentBytes, totalBytes);
}

void FileTransferSinkImpl::onFinished(const QByteArray& data, int resultCode) {
  emit finished(data, resultCode);
}

void FileTransferSinkImpl::response_l(qlonglong, qlonglong) {}

STRU_XDATA_WIDGET_INFO* FileTransferSinkImpl::liveTable(const Target& target) {
  if (!target.hasTable)
    return nullptr;
  ZnXDataRegistry* sources = ZnXDataRegistry::instance();
  STRU_XDATA_WIDGET_INFO* table = sources ? sources->GetXDataTable(target.uid) : nullptr;
  // The uid still finds a record whose table has been replaced; the generation tells the two
  // apart. A target made at generation 3 gets null once the record stands at 4.
  if (!table || table->generation != target.generation)
    return nullptr;
  return table;
}

void FileTransferSinkImpl::finished_l(QByteArray data, int error) {
  // Scheduled first, so that the early returns below end this object too.
  deleteLater();
  // A stopped download was given up on, also when it ends with the process.
  if (error == kTransferAborted || error == kTransferCancelled)
    return;
  // Saves decoding a picture that no cell can take any more.
  if (!liveTable(target_))
    return;
  const Target target = target_;
  CellPictureReader::instance()->read(
      data, QSize(kPictureSide, kPictureSide),
      [target](const QImage& image) { storePicture(target, image); });
}

// Only a picture that decodes goes into the store: a failed download leaves
// its cells empty rather than naming an empty picture.
void FileTransferSinkImpl::storePicture(const Target& target, const QImage& image) {
  // Looked up again, since the table can go or change while the picture is being decoded.
  STRU_XDATA_WIDGET_INFO* table = liveTable(target);
  if (!table || image.isNull())
    return;
  const QPixmap pixmap = QPixmap::fromImage(image);
  for (const Target::Cell& cell : target.cells) {
    const int column = table->columnIndex(cell.title);
    // The table may no longer have the cell: with 5 rows, row 4 is filled and row 5 skipped, while
    // the remaining cells still get their picture.
    if (column < 0 || cell.row < 0 || cell.row >= table->rows.size())
      continue;
    const QString key = ZnXDataImageManager::instance()->addImage(
        target.tableName, cell.title, pixmap, QSize(kPictureSide, kPictureSide));
    table->rows[cell.row].insert(column, key);
  }
}
