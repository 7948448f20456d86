#include "XlsReader.h"

#include "UsedRangeBuilder.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <freexl.h>

namespace ZnPlatform {

namespace {

QVariant valueOf(const FreeXL_CellValue& cell) {
  switch (cell.type) {
    case FREEXL_CELL_INT:
      return double(cell.value.int_value);  // numbers read alike, whatever their record
    case FREEXL_CELL_DOUBLE:
      return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
      return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
      return QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
    case FREEXL_CELL_DATETIME:
      return QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FREEXL_CELL_TIME:
      return QTime::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
    default:
      return QVariant();
  }
}

}  // namespace

std::unique_ptr<WorkbookReader> XlsReader::open(const QString& path, QString* error) {
  std::unique_ptr<XlsReader> reader(new XlsReader);
  if (freexl_open(QFile::encodeName(path).constData(), &reader->handle_) != FREEXL_OK) {
    *error = QStringLiteral("not a readable BIFF workbook");
    return nullptr;
  }
  unsigned int count = 0;
  if (freexl_get_info(reader->handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
    *error = QStringLiteral("damaged workbook");
    return nullptr;
  }
  for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(reader->handle_, static_cast<unsigned short>(i), &name) !=
        FREEXL_OK) {
      *error = QStringLiteral("damaged workbook");
      return nullptr;
    }
    reader->names_.append(QString::fromUtf8(name ? name : ""));
  }
  return reader;
}

XlsReader::~XlsReader() {
  if (handle_)
    freexl_close(handle_);
}

bool XlsReader::usedRange(const QString& sheet, SheetCells* cells, QString* error) {
  const int index = names_.indexOf(sheet);
  unsigned int lastRow = 0;
  unsigned short lastColumn = 0;
  if (index < 0 ||
      freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK ||
      freexl_worksheet_dimensions(handle_, &lastRow, &lastColumn) != FREEXL_OK) {
    *error = index < 0 ? QStringLiteral("no such sheet") : QStringLiteral("damaged sheet");
    return false;
  }
  if (qint64(lastRow) * lastColumn > kMaxCells) {
    *error = QStringLiteral("the sheet has too many cells");
    return false;
  }
  UsedRangeBuilder builder;
  // The dimensions may be counts or last indexes: cells past the end answer
  // with an error and are skipped.
  for (unsigned int row = 0; row <= lastRow; ++row) {
    for (unsigned int column = 0; column <= lastColumn; ++column) {
      FreeXL_CellValue cell;
      if (freexl_get_cell_value(handle_, row, static_cast<unsigned short>(column), &cell) !=
          FREEXL_OK)
        continue;
      builder.add(int(row), int(column), valueOf(cell));
    }
  }
  return builder.build(cells, error);
}

}  // namespace ZnPlatform
