#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <Qt>

class QStandardItemModel;

// Roles of the data-source choosers: an item of the data-source model holds
// its source's column model; the placeholder row of a column model holds the
// source's number of rows.
constexpr int kXDataColumnModelRole = Qt::UserRole + 1000;
constexpr int kXDataRowCountRole = Qt::UserRole + 999;
// The first entry of a blank source's column model (UTF-8).
constexpr const char* kXDataColumnPlaceholder = "请选择数据列";

// Data-source types.
enum XDataType {
  XDataBlank = 0,
  XDataExcel = 1,
  XDataCsv = 2,
  XDataRss = 3,
  XDataWeibo = 4,
  XDataLiveComments = 5,
  XDataWeather = 6,
};

// One column of a data source.
struct STRU_XDATA_COLUMN_INFO {
  QString key;    // field name in the fetched data
  QString title;  // header shown; layers and the picture store address the column by it
  int type = 0;   // 0 text, 1 image (the cell holds a picture key)
};

// One data source. The store owns the record and its column model; the
// data-source panel keeps the widgets that show it, by uid.
struct STRU_XDATA_WIDGET_INFO {
  QUuid uid;
  int dataType = XDataBlank;
  QString Url;
  QString Name;
  QString weiboName;
  QList<STRU_XDATA_COLUMN_INFO> columns;
  int rowCount = 0;
  QList<QMap<int, QString>> rows;  // column index to cell text
  QStandardItemModel* columnModel = nullptr;
  int nextColumnNumber = 0;
  int loopBeginRow = 0;
  int loopEndRow = 0;
  bool loopEndSet = false;
  bool loopBeginSet = false;
  // Changes whenever a fetch replaces the table, so that picture downloads
  // still under way for an earlier table leave the new one alone.
  quint64 generation = 0;

  // Index of the first column with exactly that title; -1 when none has it.
  int columnIndex(const QString& title) const {
    for (int i = 0; i < columns.size(); ++i) {
      if (columns.at(i).title == title)
        return i;
    }
    return -1;
  }
};

// Type of the first column titled exactly title (1 picture, 0 text); 0 when
// no column has that title or there is no source.
inline int getXDataFieldType(const STRU_XDATA_WIDGET_INFO* source, const QString& title) {
  const int column = source ? source->columnIndex(title) : -1;
  return column < 0 ? 0 : source->columns.at(column).type;
}
