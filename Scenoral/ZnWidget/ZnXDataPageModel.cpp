/*
 * Serves one record's table to views and edits it in place. Each call looks the record up again by
 * uid_, while rows_ and columns_ hold the counts the views were last told. An edit changes the
 * record and the matching count between the begin and end calls, so a view never sees them apart
 * from its own state. When the record's table was replaced from outside, the two can differ until
 * reload(), and the methods check against both.
 */
#include "ZnXDataPageModel.h"

#include "core/ZnXDataRegistry.h"

ZnXDataPageModel::ZnXDataPageModel(const QUuid& uid, int shownChars, QObject* parent)
    : QAbstractTableModel(parent), uid_(uid), shownChars_(shownChars) {
  if (const STRU_XDATA_WIDGET_INFO* source = record()) {
    rows_ = source->rows.size();
    columns_ = source->columns.size();
  }
}

// May be null, when there is no registry or it has no such uid. The pointer is used within a
// single call and not kept, since the record can go or change between calls.
STRU_XDATA_WIDGET_INFO* ZnXDataPageModel::record() const {
  ZnXDataRegistry* sources = ZnXDataRegistry::instance();
  return sources ? sources->GetXDataTable(uid_) : nullptr;
}

// A table has no children: a valid parent must give 0, or views would take cells for branches.
int ZnXDataPageModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int ZnXDataPageModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant ZnXDataPageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
    return QVariant();
  const STRU_XDATA_WIDGET_INFO* source = record();
  // The record may have changed ahead of reload(): ask it, not the counts.
  if (!source || index.row() >= source->rows.size() || index.column() >= source->columns.size())
    return QVariant();
  const auto& row = source->rows.at(index.row());
  const auto cell = row.constFind(index.column());
  if (cell == row.constEnd())
    return QVariant();
  // A picture cell holds a key, not text.
  if (source->columns.at(index.column()).type == 1)
    return QString();
  // Both roles return the shortened text, so code that needs the whole cell has to read it from
  // the record.
  return cell.value().left(shownChars_);
}

QVariant ZnXDataPageModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Row headers and other roles are left to the base class, which numbers the rows from 1.
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
    return QAbstractTableModel::headerData(section, orientation, role);
  const STRU_XDATA_WIDGET_INFO* source = record();
  if (!source || section < 0 || section >= source->columns.size())
    return QVariant();
  const STRU_XDATA_COLUMN_INFO& column = source->columns.at(section);
  return column.title.isEmpty() ? column.key : column.title;
}

Qt::ItemFlags ZnXDataPageModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void ZnXDataPageModel::reload() {
  beginResetModel();
  const STRU_XDATA_WIDGET_INFO* source = record();
  rows_ = source ? source->rows.size() : 0;
  columns_ = source ? source->columns.size() : 0;
  endResetModel();
}

void ZnXDataPageModel::insertTableRow(int row) {
  STRU_XDATA_WIDGET_INFO* source = record();
  if (!source)
    return;
  // The position is limited twice: by the count the views know, then by the record's real size.
  // With rows_ at 5 and 3 rows in the record, row 9 is announced as 5 and inserted at 3.
  row = qBound(0, row, rows_);
  beginInsertRows(QModelIndex(), row, row);
  source->rows.insert(qMin(row, int(source->rows.size())), QMap<int, QString>());
  ++rows_;
  endInsertRows();
}

// The row leaves the views' count even when the record has already become shorter than that.
void ZnXDataPageModel::removeTableRow(int row) {
  STRU_XDATA_WIDGET_INFO* source = record();
  if (!source || row < 0 || row >= rows_)
    return;
  beginRemoveRows(QModelIndex(), row, row);
  if (row < source->rows.size())
    source->rows.removeAt(row);
  --rows_;
  endRemoveRows();
}

// Existing rows get no cell for the new column; data() returns an empty variant until
// setCellText() creates one.
void ZnXDataPageModel::appendTableColumn(const STRU_XDATA_COLUMN_INFO& column) {
  STRU_XDATA_WIDGET_INFO* source = record();
  if (!source)
    return;
  beginInsertColumns(QModelIndex(), columns_, columns_);
  source->columns.append(column);
  ++columns_;
  endInsertColumns();
}

void ZnXDataPageModel::removeTableColumn(int column) {
  STRU_XDATA_WIDGET_INFO* source = record();
  if (!source || column < 0 || column >= columns_ || column >= source->columns.size())
    return;
  const int columnsBefore = source->columns.size();
  beginRemoveColumns(QModelIndex(), column, column);
  // Cells are keyed by column number, so the keys have to close up. Removing column 0 of three
  // from {0: "A", 2: "C"} gives {0: "", 1: "C"}.
  for (auto& row : source->rows) {
    QMap<int, QString> renumbered;
    for (int old = 0, now = 0; old < columnsBefore; ++old) {
      if (old != column)
        renumbered.insert(now++, row.value(old));
    }
    row = renumbered;
  }
  source->columns.removeAt(column);
  --columns_;
  endRemoveColumns();
}

void ZnXDataPageModel::setCellText(int row, int column, const QString& text) {
  STRU_XDATA_WIDGET_INFO* source = record();
  if (!source || row < 0 || column < 0 || row >= source->rows.size() ||
      column >= source->columns.size())
    return;
  // Creates the cell if the row had none. The signal below is sent only for cells the views
  // already count.
  source->rows[row][column] = text;
  if (row < rows_ && column < columns_)
    emit dataChanged(index(row, column), index(row, column));
}

void ZnXDataPageModel::setColumnTitle(int column, const QString& title) {
  STRU_XDATA_WIDGET_INFO* source = record();
  if (!source || column < 0 || column >= source->columns.size())
    return;
  source->columns[column].title = title;
  if (column < columns_)
    emit headerDataChanged(Qt::Horizontal, column, column);
}
