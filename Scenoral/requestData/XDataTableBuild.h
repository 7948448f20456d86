#pragma once

#include "XDataFieldInfo.h"
#include "core/ZnXDataSourceInfo.h"

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class HttpRequest;

// A table read by a fetcher. It replaces the source's table only when the
// whole read succeeded, so a failed refresh keeps the rows that were there.
class XDataTableBuild {
 public:
  using Row = QMap<int, QString>;

  const QList<STRU_XDATA_COLUMN_INFO>& columns() const { return columns_; }
  const QList<Row>& rows() const { return rows_; }
  int columnCount() const { return columns_.size(); }

  // Index of the first column of that title; -1 when none.
  int columnIndex(const QString& title) const;
  // Whether a column has that key and type.
  bool hasColumn(const QString& key, int type) const;
  // Appends a column and returns its index.
  int addColumn(const QString& key, const QString& title, int type);
  void appendRow(const Row& row) { rows_.append(row); }
  // Appends a row of the fields, adding a column for each title not seen
  // yet (a picture column for the picture keys). Text cells take value(key);
  // a picture cell stays empty and gets a download of its address.
  void appendFieldRow(const QList<STRU_XDATA_FIELD_INFO>& fields, const QStringList& pictureKeys,
                      const std::function<QString(const QString& key)>& value);

  // A picture for the cell of that row and column title, put into the image
  // store when the table is committed. Null pictures are left out.
  void addPicture(int row, const QString& title, const QPixmap& pixmap);
  // A picture download for that cell, started when the table is committed;
  // cells that name the same address share one download.
  void addDownload(int row, const QString& title, const QString& url);
  int downloadCount() const { return downloads_.size(); }

  // Replaces the record's table: the pictures its cells named leave the
  // image store, columns, rows and the column model are rebuilt (the first
  // item of the model carrying the row count), the new pictures are stored
  // and the downloads started on downloader.
  void commit(STRU_XDATA_WIDGET_INFO* record, HttpRequest* downloader) const;

  // Cell text without markup.
  static QString withoutTags(const QString& text);

  // Empties the record's table as the start of a rebuild.
  static void resetTable(STRU_XDATA_WIDGET_INFO* record);

 private:
  struct Picture {
    int row;
    QString title;
    QPixmap pixmap;
  };
  struct Download {
    int row;
    QString title;
    QString url;
  };

  QList<STRU_XDATA_COLUMN_INFO> columns_;
  QList<Row> rows_;
  QList<Picture> pictures_;
  QList<Download> downloads_;
};
