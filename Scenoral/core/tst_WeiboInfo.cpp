/*
 * Checks that a WeiboInfo record survives a save and a reload, and that its password does not
 * stand in clear in the config file. One object is filled and saved, and a second one, constructed
 * later, reads the values back. The raw file bytes and the free Read functions give a second view
 * of what was written. QtTest calls init before each test, so each one begins with a call to
 * PrepareAppDir.
 */
#include "WeiboInfo.h"
#include "ZnConfig.h"

#include <platform/testsupport/TestAppDir.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray configBytes() {
  QFile f(ConfigFilePath());
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

}  // namespace

class tst_WeiboInfo : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(config_.isValid());
    // Qt's standard config location follows this variable on Linux, so lookups through it land in
    // the temporary directory.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
  }

  void init() { ZnTest::PrepareAppDir({}); }

  void emptyFileGivesEmptyRecord() {
    WeiboInfo info;
    QCOMPARE(info.account(), QString());
    QCOMPARE(info.password(), QString());
    QVERIFY(!info.isRememberPassword());
    QVERIFY(!info.isAutoLogin());
  }

  void rememberedAccountComesBackWithPasswordProtected() {
    WeiboInfo info;
    info.setAccount(QStringLiteral("editor01"));
    info.setPassword(QStringLiteral("pa55-云"));
    info.setRememberPassword(true);
    info.setAutoLogin(true);
    info.save();
    QVERIFY(!configBytes().contains(QStringLiteral("pa55-云").toUtf8()));

    WeiboInfo next;  // as the next run loads it
    QCOMPARE(next.account(), QStringLiteral("editor01"));
    QCOMPARE(next.password(), QStringLiteral("pa55-云"));
    QVERIFY(next.isRememberPassword());
    QVERIFY(next.isAutoLogin());
  }

  void notRememberedEmptiesPasswordAndKeepsAccount() {
    WeiboInfo first;
    first.setAccount(QStringLiteral("kept"));
    first.setPassword(QStringLiteral("pw"));
    first.setRememberPassword(true);
    first.save();

    WeiboInfo second;
    second.setAccount(QStringLiteral("other"));
    second.setPassword(QStringLiteral("pw2"));
    // With remembering off, the save blanks the stored password but does not write the new
    // account: "kept" stays and "other" is dropped.
    second.setRememberPassword(false);
    second.setAutoLogin(false);
    second.save();

    QCOMPARE(ReadWeiboAccount(), QStringLiteral("kept"));
    QCOMPARE(ReadWeiboPassword(), QString());
    QCOMPARE(ReadRememberPassword(), 0);
    QCOMPARE(ReadAutoLogin(), 0);
  }

  void clearPasswordOfEarlierVersionIsProtectedOnNextSave() {
    QFile f(ConfigFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[WeiboInfo]\naccount=old\npassword=clear-old\nremember_password=1\nautologin=0\n");
    f.close();
    WeiboInfo info;
    QCOMPARE(info.password(), QStringLiteral("clear-old"));
    info.save();
    QVERIFY(!configBytes().contains("clear-old"));
    // A new object reads the file again, which shows that the protected form turns back into the
    // same text.
    QCOMPARE(WeiboInfo().password(), QStringLiteral("clear-old"));
  }

  void instanceIsOneRecord() {
    QCOMPARE(WeiboInfo::instance(), WeiboInfo::instance());
    QVERIFY(WeiboInfo::instance() != nullptr);
  }

 private:
  QTemporaryDir config_;
};

QTEST_GUILESS_MAIN(tst_WeiboInfo)
#include "tst_WeiboInfo.moc"
