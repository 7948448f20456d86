/*
 * Checks the store in its two situations, with the database file absent and with it present. Each
 * test opens its own store in the prepared application folder, and rows are told apart by uid
 * alone.
 */
#include "ZnXDataStore.h"

#include <platform/testsupport/TestAppDir.h>
#include <platform/AppDir.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_ZnXDataStore : public QObject {
  Q_OBJECT

 private slots:
  // The configuration folder is redirected before any store is opened, so nothing is written to
  // the user's own.
  void initTestCase() {
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    ZnTest::PrepareAppDir();
  }

  // Without the shipped file every statement fails and no file is made.
  void missingDatabaseFailsEveryStatement() {
    const QString path = ZnPlatform::AppFilePath(QStringLiteral("absent.db"));
    // Opening must not create the file, as SQLite would by default; the last check of this test
    // confirms it.
    ZnXDataStore store(path);
    QVERIFY(!store.isOpen());
    STRU_XDATA_WIDGET_INFO info;
    info.uid = QUuid::createUuid();
    info.Name = QStringLiteral("n");
    QVERIFY(!store.writeSource(info));
    QVERIFY(!store.renameSource(info.uid, QStringLiteral("m"), QString(), QString(), XDataRss));
    QVERIFY(!store.removeSource(info.uid));
    QVERIFY(!store.deleteByType(XDataRss));
    QVERIFY(store.loadAll().empty());
    QVERIFY(!QFile::exists(path));
  }

  void writeRenameRemoveByUid() {
    ZnXDataStore store(ZnPlatform::AppFilePath(QStringLiteral("zncg.db")));
    QVERIFY(store.isOpen());
    STRU_XDATA_WIDGET_INFO a;
    a.uid = QUuid::createUuid();
    a.Name = QStringLiteral("same");
    a.Url = QStringLiteral("https://127.0.0.1/c?token=t1");
    a.dataType = XDataLiveComments;
    // The copy shares name and address with a, so a rename or removal that matched on either would
    // hit both rows. With matching by uid, a alone is renamed and b alone is removed.
    STRU_XDATA_WIDGET_INFO b = a;
    b.uid = QUuid::createUuid();
    b.dataType = XDataRss;
    QVERIFY(store.writeSource(a));
    QVERIFY(store.writeSource(b));
    QVERIFY(store.renameSource(a.uid, QStringLiteral("renamed"), a.Url, QStringLiteral("acct"),
                               a.dataType));
    QVERIFY(store.removeSource(b.uid));
    const std::vector<STRU_XDATA_WIDGET_INFO> rows = store.loadAll();
    // One row left also means that the database held none before this test.
    QCOMPARE(int(rows.size()), 1);
    QCOMPARE(rows[0].uid, a.uid);
    QCOMPARE(rows[0].Name, QStringLiteral("renamed"));
    QCOMPARE(rows[0].weiboName, QStringLiteral("acct"));
    QCOMPARE(rows[0].Url, a.Url);
  }

 private:
  // Must outlive the tests, since the environment variable keeps pointing at it.
  QTemporaryDir config_;
};

QTEST_GUILESS_MAIN(tst_ZnXDataStore)
#include "tst_ZnXDataStore.moc"
