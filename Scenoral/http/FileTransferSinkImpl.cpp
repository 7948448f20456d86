#include "FileTransferSinkImpl.h"

#include "ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnXDataImageManager.h"

#include <QPixmap>

namespace {

const char* pictureFormat(const QByteArray& data) {
  static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
  if (data.startsWith(kPngSignature))
    return "png";
  if (data.size() >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8)
    return "jpg";
  return nullptr;  // the loader looks at the content
}

}  // namespace

FileTransferSinkImpl::FileTransferSinkImpl(STRU_XDATA_WIDGET_INFO* table, const QString& tableName,
                                           const QString& columnTitle, int row)
    : QObject(nullptr), tableName_(tableName), columnTitle_(columnTitle), row_(row) {
  if (table) {
    hasTable_ = true;
    uid_ = table->uid;
    generation_ = table->generation;
  }
  connect(this, SIGNAL(response(qlonglong, qlonglong)), this,
          SLOT(response_l(qlonglong, qlonglong)));
  connect(this, &FileTransferSinkImpl::finished, this, &FileTransferSinkImpl::finished_l);
}

void FileTransferSinkImpl::onResponse(qint64 currentBytes, qint64 totalBytes) {
  emit response(currentBytes, totalBytes);
}

void FileTransferSinkImpl::onFinished(const QByteArray& data, int resultCode) {
  emit finished(data, resultCode);
}

void FileTransferSinkImpl::response_l(qlonglong, qlonglong) {}

STRU_XDATA_WIDGET_INFO* FileTransferSinkImpl::liveTable() const {
  if (!hasTable_)
    return nullptr;
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  STRU_XDATA_WIDGET_INFO* table = settings ? settings->GetXDataTable(uid_) : nullptr;
  if (!table || table->generation != generation_)
    return nullptr;
  return table;
}

void FileTransferSinkImpl::finished_l(QByteArray data, int error) {
  deleteLater();
  // A stopped download was given up on, also when it ends with the process.
  if (error == kTransferAborted || error == kTransferCancelled)
    return;
  STRU_XDATA_WIDGET_INFO* table = liveTable();
  if (!table)
    return;
  const int column = table->columnIndex(columnTitle_);
  if (column < 0 || row_ < 0 || row_ >= table->rows.size())
    return;
  // Only a picture that decodes goes into the store: a failed download
  // leaves its cell empty rather than naming an empty picture.
  QPixmap pixmap;
  if (!pixmap.loadFromData(data, pictureFormat(data)))
    return;
  const QString key = ZnXDataImageManager::instance()->addImage(tableName_, columnTitle_, pixmap,
                                                                QSize(kPictureSide, kPictureSide));
  table->rows[row_].insert(column, key);
}
