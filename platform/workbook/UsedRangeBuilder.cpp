#include "UsedRangeBuilder.h"

#include <QString>

namespace ZnPlatform {

bool UsedRangeBuilder::add(int row, int column, const QVariant& value) {
  if (!value.isValid() || (value.type() == QVariant::String && value.toString().isEmpty()))
    return true;
  if (row < 0 || column < 0)
    return true;
  if (cells_.size() >= WorkbookReader::kMaxCells)
    return false;
  if (cells_.isEmpty()) {
    firstRow_ = lastRow_ = row;
    firstColumn_ = lastColumn_ = column;
  } else {
    firstRow_ = qMin(firstRow_, row);
    lastRow_ = qMax(lastRow_, row);
    firstColumn_ = qMin(firstColumn_, column);
    lastColumn_ = qMax(lastColumn_, column);
  }
  cells_.append({row, column, value});
  return true;
}

bool UsedRangeBuilder::build(SheetCells* cells, QString* error) const {
  cells->clear();
  if (cells_.isEmpty())
    return true;
  const qint64 height = qint64(lastRow_) - firstRow_ + 1;
  const qint64 width = qint64(lastColumn_) - firstColumn_ + 1;
  if (height * width > WorkbookReader::kMaxCells) {
    *error = QStringLiteral("the used range is too large");
    return false;
  }
  cells->fill(QVector<QVariant>(int(width)), int(height));
  // A later cell at the same place wins, as the file would show it.
  for (const Cell& cell : cells_)
    (*cells)[cell.row - firstRow_][cell.column - firstColumn_] = cell.value;
  return true;
}

}  // namespace ZnPlatform
