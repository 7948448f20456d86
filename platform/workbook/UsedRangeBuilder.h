#pragma once

#include "WorkbookReader.h"

#include <QVariant>
#include <QVector>

namespace ZnPlatform {

// Collects the cells of a sheet in any order and makes their used range.
class UsedRangeBuilder {
 public:
  // Rows and columns count from 0. Empty values are not cells. False once
  // more than WorkbookReader::kMaxCells cells came.
  bool add(int row, int column, const QVariant& value);
  // The bounding box of the cells; false when it would exceed kMaxCells.
  bool build(SheetCells* cells, QString* error) const;

 private:
  struct Cell {
    int row;
    int column;
    QVariant value;
  };
  QVector<Cell> cells_;
  int firstRow_ = 0;
  int lastRow_ = -1;
  int firstColumn_ = 0;
  int lastColumn_ = -1;
};

}  // namespace ZnPlatform
