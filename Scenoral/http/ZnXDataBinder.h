#pragma once

#include <ZnCG/ZnCGNamespace.h>

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class ZnXData;

// The one way a data layer takes its source's content: the source's column
// titles from the data-source registry, the cells of the columns the layer
// shows, and the stored pictures those cells name from the picture store.
// GUI thread only.
class ZnXDataBinder {
 public:
  struct Content {
    QStringList columns;                             // every column title of the source
    QStringList headers;                             // the titles the layer shows
    std::vector<QStringList> cells;                  // per header, its cells over all rows
    std::map<QString, ZnCG_NS::ImageInfo> pictures;  // cell text to picture
  };

  // The source named table as a layer showing headers takes it. A source of
  // no such name gives no columns, cells or pictures; a header the source
  // lacks gives a column of empty cells.
  static Content read(const QString& table, const QStringList& headers);

  // The layer takes the content of its table for the headers it shows.
  // False, and the layer left as it is, when the registry or the picture
  // store is gone (at exit): what it shows is not wiped.
  static bool fill(ZnXData* layer);
};
