/*
 * Gives a test a clean application directory filled with the data files it names. PrepareAppDir
 * settles the path, empties it, then has copyTree bring in each entry, a file or a whole folder. A
 * path it picks itself is published through ZNCG_APP_DIR, so later lookups in the process find the
 * same directory.
 */
#include "TestAppDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>

namespace ZnTest {
namespace {

const QString kDatabase = QStringLiteral("zncg.db");

void copyTree(const QString& from, const QString& to) {
  QFileInfo info(from);
  if (info.isFile()) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy does not overwrite, so an old target has to go first.
    QFile::remove(to);
    QFile::copy(from, to);
    // A copy takes over the source's permissions; a read-only source would otherwise give a file
    // the test cannot change.
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                             QFile::ReadOther);
    return;
  }
  if (!info.isDir())
    return;
  QDir().mkpath(to);
  const QStringList entries = QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  for (const QString& e : entries)
    copyTree(from + QLatin1Char('/') + e, to + QLatin1Char('/') + e);
}

}  // namespace

QString PrepareAppDir(const QStringList& dataFiles) {
  QString dir = QString::fromLocal8Bit(qgetenv("ZNCG_APP_DIR"));
  if (dir.isEmpty()) {
    dir = QDir::tempPath() + QStringLiteral("/zn_test_") +
          QString::number(QCoreApplication::applicationPid());
    qputenv("ZNCG_APP_DIR", dir.toLocal8Bit());
  }
  // Whatever ZNCG_APP_DIR names is deleted with all its contents, so it must be a disposable
  // directory.
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  const QString dataDir = QString::fromLocal8Bit(qgetenv("ZN_DATA_DIR"));
  // The program folder's database is the one a run of the editor changes:
  // tests take theirs fresh from the schema.
  const QString schemaDb = QString::fromLocal8Bit(qgetenv("ZN_SCHEMA_DB"));
  for (const QString& f : dataFiles) {
    // An unset variable leaves from empty, and the entry is skipped without an error.
    const QString from = f == kDatabase ? schemaDb
                         : dataDir.isEmpty() ? QString()
                                             : dataDir + QLatin1Char('/') + f;
    if (!from.isEmpty())
      copyTree(from, dir + QLatin1Char('/') + f);
  }
  return dir;
}

}  // namespace ZnTest
