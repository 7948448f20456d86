/*
 * Maps data-source records to rows of one SQLite table and back. The constructor sets up the
 * connection and opens it; each statement method checks isOpen first, builds its query on db_ and
 * passes it to run, which logs a failure and returns false. On the way in, storedUrl replaces a
 * token-bearing Url by its protected form, or stops the write; on the way out, loadAll reverses
 * that for each row. The records passed in keep their clear Url.
 */
#include "ZnXDataStore.h"

#include "Dump/ZnLog.h"

#include <platform/secrets/Secrets.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const char* const kReplaceSql =
    "REPLACE INTO XData (uid, Name, Url,weiboName, dataType) VALUES (:uid, :Name, :Url,:weiboName, "
    ":dataType)";
const char* const kDeleteByUidSql = "DELETE FROM XData WHERE uid = :uid";
const char* const kRenameSql =
    "UPDATE XData SET Name = :Name,Url = :Url, weiboName = :weiboName WHERE uid = :uid";
const char* const kDeleteByTypeSql = "DELETE FROM XData WHERE dataType = :dataType";
const char* const kLoadSql = "SELECT uid, Name ,Url, dataType, weiboName FROM XData";

// A row is matched by the text bound for its uid, so writing and lookup must use the same braced
// form.
QString uidText(const QUuid& uid) {
  return uid.toString(QUuid::WithBraces);
}

bool run(QSqlQuery& query) {
  if (query.exec())
    return true;
  ZN_LOG("XData statement failed: %s", qPrintable(query.lastError().text()));
  return false;
}

}  // namespace

ZnXDataStore::ZnXDataStore(const QString& databasePath)
    : connectionName_(QString::fromLatin1(QSqlDatabase::defaultConnection)) {
  // Reuses a registered default connection without opening it (the false), so that the file name
  // is set before open().
  db_ = QSqlDatabase::contains(connectionName_)
            ? QSqlDatabase::database(connectionName_, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
  db_.setDatabaseName(databasePath);
  // SQLite would make an empty file where the shipped one is missing.
  if (!QFile::exists(databasePath)) {
    ZN_LOG("data-source database missing: %s", qPrintable(databasePath));
    return;
  }
  if (!db_.open()) {
    ZN_LOG("cannot open the data-source database: %s", qPrintable(db_.lastError().text()));
    return;
  }
  // A clear Url of an earlier version, replaced by its protected form, must
  // not stay behind in freed pages of the file.
  QSqlQuery(db_).exec(QStringLiteral("PRAGMA secure_delete = ON"));
}

ZnXDataStore::~ZnXDataStore() {
  db_.close();
  // db_ has to let go of the connection before removeDatabase, or Qt warns that it is still in use
  // and its queries stop working.
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connectionName_);
}

bool ZnXDataStore::isOpen() const {
  return db_.isOpen();
}

bool ZnXDataStore::carriesToken(int dataType) {
  return dataType == XDataWeibo || dataType == XDataLiveComments;
}

bool ZnXDataStore::storedUrl(const QString& url, int dataType, QString* stored) {
  if (!carriesToken(dataType)) {
    *stored = url;
    return true;
  }
  if (ZnPlatform::Secrets::Protect(url, stored))
    return true;
  ZN_LOG("cannot protect the Url of a data source; its row is not written");
  return false;
}

bool ZnXDataStore::writeSource(const STRU_XDATA_WIDGET_INFO& info) {
  QString url;
  if (!isOpen() || !storedUrl(info.Url, info.dataType, &url))
    return false;
  QSqlQuery query(db_);
  query.prepare(QString::fromLatin1(kReplaceSql));
  query.bindValue(QStringLiteral(":uid"), uidText(info.uid));
  query.bindValue(QStringLiteral(":Name"), info.Name);
  query.bindValue(QStringLiteral(":Url"), url);
  query.bindValue(QStringLiteral(":weiboName"), info.weiboName);
  query.bindValue(QStringLiteral(":dataType"), info.dataType);
  return run(query);
}

bool ZnXDataStore::removeSource(const QUuid& uid) {
  if (!isOpen())
    return false;
  QSqlQuery query(db_);
  query.prepare(QString::fromLatin1(kDeleteByUidSql));
  query.bindValue(QStringLiteral(":uid"), uidText(uid));
  // True means the statement ran, even when no row had this uid.
  return run(query);
}

bool ZnXDataStore::renameSource(const QUuid& uid, const QString& newName, const QString& url,
                                const QString& weiboName, int dataType) {
  QString stored;
  // dataType is not written; it only decides whether the Url is stored protected.
  if (!isOpen() || !storedUrl(url, dataType, &stored))
    return false;
  QSqlQuery query(db_);
  query.prepare(QString::fromLatin1(kRenameSql));
  query.bindValue(QStringLiteral(":Name"), newName);
  query.bindValue(QStringLiteral(":Url"), stored);
  query.bindValue(QStringLiteral(":weiboName"), weiboName);
  query.bindValue(QStringLiteral(":uid"), uidText(uid));
  return run(query);
}

bool ZnXDataStore::deleteByType(int dataType) {
  if (!isOpen())
    return false;
  QSqlQuery query(db_);
  query.prepare(QString::fromLatin1(kDeleteByTypeSql));
  query.bindValue(QStringLiteral(":dataType"), dataType);
  return run(query);
}

std::vector<STRU_XDATA_WIDGET_INFO> ZnXDataStore::loadAll() {
  std::vector<STRU_XDATA_WIDGET_INFO> result;
  if (!isOpen())
    return result;
  QSqlQuery query(db_);
  query.prepare(QString::fromLatin1(kLoadSql));
  if (!run(query))
    return result;
  while (query.next()) {
    STRU_XDATA_WIDGET_INFO info;
    // The indexes follow the column order of kLoadSql, where Url is 2, dataType 3 and weiboName 4;
    // changing the SELECT means changing them.
    info.uid = QUuid(query.value(0).toString());
    info.Name = query.value(1).toString();
    info.dataType = query.value(3).toInt();
    info.weiboName = query.value(4).toString();
    // Reveal runs whatever the type. When it fails, the row is still returned, so one unreadable
    // Url does not hide the source or those after it.
    if (!ZnPlatform::Secrets::Reveal(query.value(2).toString(), &info.Url)) {
      ZN_LOG("cannot open the protected Url of data source %s", qPrintable(uidText(info.uid)));
    }
    result.push_back(info);
  }
  return result;
}
