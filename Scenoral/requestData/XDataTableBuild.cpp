/*
 * Gathers a table in memory and later writes it over a source's record in one step. Rows are
 * sparse maps from column index to text, while pictures and downloads name their cell by row index
 * and column title. Parsers fill the build first; the commit then clears the record, copies
 * columns and rows, stores pictures and starts downloads, in that order, because the later steps
 * refer to cells that must exist.
 */
#include "XDataTableBuild.h"

#include "http/FileTransferSinkImpl.h"
#include "http/HttpRequest.h"
#include "http/ZnXDataImageManager.h"

#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QStandardItem>
#include <QStandardItemModel>

namespace {

// The first reset gets 1 and the count is shared by all records, so a number names one reset.
quint64 nextGeneration() {
  static quint64 generation = 0;  // GUI thread only
  return ++generation;
}

}  // namespace

int XDataTableBuild::columnIndex(const QString& title) const {
  for (int i = 0; i < columns_.size(); ++i) {
    if (columns_.at(i).title == title)
      return i;
  }
  return -1;
}

bool XDataTableBuild::hasColumn(const QString& key, int type) const {
  for (const STRU_XDATA_COLUMN_INFO& column : columns_) {
    if (column.key == key && column.type == type)
      return true;
  }
  return false;
}

int XDataTableBuild::addColumn(const QString& key, const QString& title, int type) {
  columns_.append({key, title, type});
  return columns_.size() - 1;
}

void XDataTableBuild::appendFieldRow(const QList<STRU_XDATA_FIELD_INFO>& fields,
                                     const QStringList& pictureKeys,
                                     const std::function<QString(const QString&)>& value) {
  // The index this row gets once it is appended below; downloads need it earlier.
  const int rowIndex = rows_.size();
  Row row;
  for (const STRU_XDATA_FIELD_INFO& field : fields) {
    int column = columnIndex(field.title);
    if (column < 0)
      column = addColumn(field.key, field.title, pictureKeys.contains(field.key) ? 1 : 0);
    const QString text = value(field.key);
    // The column decides, not pictureKeys: a field whose title is already present takes over that
    // column's type. Two fields of one title in the same row share a cell, and the later one wins.
    if (columns_.at(column).type == 1) {
      if (!text.isEmpty())
        addDownload(rowIndex, field.title, text);
      row.insert(column, QString());
    } else {
      row.insert(column, text);
    }
  }
  rows_.append(row);
}

void XDataTableBuild::addPicture(int row, const QString& title, const QPixmap& pixmap) {
  if (!pixmap.isNull())
    pictures_.append({row, title, pixmap});
}

void XDataTableBuild::addDownload(int row, const QString& title, const QString& url) {
  downloads_.append({row, title, url});
}

QString XDataTableBuild::withoutTags(const QString& text) {
  if (!text.contains(QLatin1Char('<')))
    return text;  // most cells: no pattern match to pay for
  // A less-than sign with no greater-than sign after it is no match, so "1 < 2" stays whole.
  static const QRegularExpression kTag(QStringLiteral("<[^>]+>"));
  QString plain = text;
  return plain.remove(kTag);
}

void XDataTableBuild::resetTable(STRU_XDATA_WIDGET_INFO* record) {
  ZnXDataImageManager::instance()->removeTableImages(record->Name);
  record->columns.clear();
  record->rows.clear();
  record->rowCount = 0;
  if (record->columnModel)
    record->columnModel->clear();
  record->generation = nextGeneration();
}

void XDataTableBuild::commit(STRU_XDATA_WIDGET_INFO* record, HttpRequest* downloader) const {
  resetTable(record);
  record->columns = columns_;
  record->rows = rows_;
  record->rowCount = rows_.size();
  if (QStandardItemModel* model = record->columnModel) {
    // The model lists titles downwards, one model row per column, so item(0, 0) is the first
    // title.
    for (const STRU_XDATA_COLUMN_INFO& column : columns_)
      model->appendRow(new QStandardItem(column.title));
    // Without data rows the role stays unset, and a reader gets an invalid QVariant instead of 0.
    if (!rows_.isEmpty() && model->item(0, 0))
      model->item(0, 0)->setData(rows_.size(), kXDataRowCountRole);
  }
  const QSize side(FileTransferSinkImpl::kPictureSide, FileTransferSinkImpl::kPictureSide);
  for (const Picture& picture : pictures_) {
    const int column = record->columnIndex(picture.title);
    if (column < 0 || picture.row < 0 || picture.row >= record->rows.size())
      continue;
    record->rows[picture.row].insert(
        column, ZnXDataImageManager::instance()->addImage(record->Name, picture.title,
                                                          picture.pixmap, side));
  }
  if (!downloader)
    return;
  // One download per address, however many cells name it.
  QList<QPair<QString, FileTransferSinkImpl*>> started;
  QHash<QString, FileTransferSinkImpl*> sinks;
  for (const Download& download : downloads_) {
    // A reference into the hash: a new address inserts a null entry, and the assignment below
    // fills it in place.
    FileTransferSinkImpl*& sink = sinks[download.url];
    if (sink) {
      sink->addCell(download.title, download.row);
      continue;
    }
    sink = new FileTransferSinkImpl(record, record->Name, download.title, download.row);
    started.append({download.url, sink});
  }
  // Started after all cells are attached to their sinks, in the order the addresses first
  // appeared, which the hash would not keep.
  for (const auto& download : started)
    downloader->download(download.first, QString(), download.second);
}
