#pragma once

#include "ZnXDataSourceInfo.h"

#include <QSqlDatabase>
#include <QString>

#include <vector>

// The rows of table "XData" of "zncg.db": the data-source definitions kept
// between runs. Values go in as bound parameters only. The Url of a source
// that carries an access token (types 4 and 5) is stored protected and given
// back in clear; a clear Url of an earlier version is read as it is.
class ZnXDataStore {
 public:
  // Opens the editor's default connection to the file; a missing file is
  // left missing, and every statement then fails.
  explicit ZnXDataStore(const QString& databasePath);
  ~ZnXDataStore();
  ZnXDataStore(const ZnXDataStore&) = delete;
  ZnXDataStore& operator=(const ZnXDataStore&) = delete;

  bool isOpen() const;

  // Writes the row of the source, replacing a row with the same uid.
  bool writeSource(const STRU_XDATA_WIDGET_INFO& info);
  // Deletes the row of that uid only.
  bool removeSource(const QUuid& uid);
  // Sets name, Url and weiboName of the row with that uid.
  bool renameSource(const QUuid& uid, const QString& newName, const QString& url,
                    const QString& weiboName, int dataType);
  bool deleteByType(int dataType);
  // The stored definitions, in the order the database returns them; empty
  // when the query fails.
  std::vector<STRU_XDATA_WIDGET_INFO> loadAll();

  static bool carriesToken(int dataType);

 private:
  // The Url as it is stored; false when it cannot be protected.
  static bool storedUrl(const QString& url, int dataType, QString* stored);

  QSqlDatabase db_;
  QString connectionName_;
};
