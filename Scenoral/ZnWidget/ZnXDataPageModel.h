#pragma once

#include <QAbstractTableModel>
#include <QUuid>

struct STRU_XDATA_COLUMN_INFO;
struct STRU_XDATA_WIDGET_INFO;

// A source's page in the data-source panel: the record's table as it stands,
// found in the store by uid whenever a view asks, so that no cell is copied.
// A text cell shows its first characters; a picture cell shows no text (the
// page's delegate draws its picture). The counts a view sees change only
// through this model: edits of the table's shape go through it, and a table
// that a fetch replaced is taken up with reload(). GUI thread only.
class ZnXDataPageModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  ZnXDataPageModel(const QUuid& uid, int shownChars, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Takes up the record's table as it is now.
  void reload();
  // An empty row before row; at the end when row is past it.
  void insertTableRow(int row);
  void removeTableRow(int row);
  void appendTableColumn(const STRU_XDATA_COLUMN_INFO& column);
  // The cells right of the column move one column to the left; a missing
  // cell becomes empty text.
  void removeTableColumn(int column);
  void setCellText(int row, int column, const QString& text);
  void setColumnTitle(int column, const QString& title);

 private:
  STRU_XDATA_WIDGET_INFO* record() const;

  QUuid uid_;
  int shownChars_;
  int rows_ = 0;
  int columns_ = 0;
};
