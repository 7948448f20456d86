/*
 * Exercises the configuration readers and writers against a real INI file, by round trips through
 * the functions themselves and by looking at the raw bytes on disk. Three pieces of state outlast
 * a single test: the file at ConfigFilePath(), the recent-file list held in the process, and
 * XDG_CONFIG_HOME, which decides where the password key is looked for. The first two are reset
 * before each test and each data row. Tests that redirect the variable must point it back to
 * config_ for the tests after them.
 */
#include "ZnConfig.h"

#include <platform/testsupport/TestAppDir.h>
#include <platform/AppDir.h>
#include <platform/secrets/Secrets.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// A failed QVERIFY here records the failure but returns from this helper alone, so the calling
// test goes on. The bytes reach the disk when f is destroyed at the return, so callers can read
// the file at once.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// What the process writes to stderr (where glog goes before it is set up)
// while the object lives.
class StderrCapture {
 public:
  // The flush comes before the swap, so text already buffered goes to the real stderr and not into
  // the capture.
  StderrCapture() {
    file_.open();
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_.handle(), STDERR_FILENO);
  }
  ~StderrCapture() { restore(); }
  // Ends the capture before reading. Writes through the duplicated descriptor moved the file
  // offset they share, hence the seek back to the start.
  QByteArray take() {
    restore();
    file_.seek(0);
    return file_.readAll();
  }

 private:
  // Runs from both take() and the destructor. A saved_ of -1 means stderr is already back, which
  // makes the second call do nothing and keeps the descriptor from being closed twice.
  void restore() {
    if (saved_ < 0)
      return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  QTemporaryFile file_;
  int saved_ = -1;
};

}  // namespace

class tst_ZnConfig : public QObject {
  Q_OBJECT

 private slots:
  // Must come before any password is written, so that keys are made in the temporary folder and
  // not in the user's own configuration.
  void initTestCase() {
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
  }

  void init() {
    ZnTest::PrepareAppDir({});
    // The recent-file list of the run starts again from the (now empty) file.
    QStringList ignored;
    // The list lives in the process and not just in the file, so without this read the entries of
    // one test would show up in the next.
    ReadRecentFiles(ignored);
  }

  // Reading a default must leave no trace: the last check fails if any of these readers writes its
  // fallback to disk. ReadSavePath() is tested separately because it does write.
  void linkDefaultsWithoutFileCreateNothing() {
    QCOMPARE(ReadLinkIp(), QStringLiteral("127.0.0.1"));
    QCOMPARE(ReadLinkPort(), 19999);
    QCOMPARE(ReadLinkPassword(), QString());
    QCOMPARE(ReadAutoLogin(), 0);
    QCOMPARE(ReadRememberPassword(), 0);
    QCOMPARE(ReadWeiboAccount(), QString());
    QVERIFY(!QFile::exists(ConfigFilePath()));
  }

  // The values are ones INI syntax can spoil. An unquoted comma, for example, makes QSettings read
  // a list instead of one string, so "/tmp/a,b.zn" would not come back whole.
  void valuesRoundTrip_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("display") << "config"
                             << "LineColour"
                             << "#00ff00";
    QTest::newRow("chinese") << "RP_SET"
                             << "name_1"
                             << "高清 1080";
    QTest::newRow("comma") << "LAST_OPEN_FILE"
                           << "file_1"
                           << "/tmp/a,b.zn";
    QTest::newRow("spaces and equals") << "config"
                                       << "save_path"
                                       << "/home/u/My Files/x=y";
    QTest::newRow("empty") << "WeiboInfo"
                           << "account"
                           << "";
  }

  void valuesRoundTrip() {
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, value);
    WriteConfigValue(ConfigFilePath(), group, key, value);
    QCOMPARE(ReadConfigValue(ConfigFilePath(), group, key), value);
  }

  // Written under "config", read under "CONFIG": one group.
  void groupSpellingIsOne_data() {
    QTest::addColumn<QString>("writeGroup");
    QTest::addColumn<QString>("readGroup");
    QTest::newRow("lower then upper") << "config"
                                      << "CONFIG";
    QTest::newRow("upper then lower") << "CONFIG"
                                      << "config";
    QTest::newRow("mixed") << "Config"
                           << "cOnFiG";
  }

  void groupSpellingIsOne() {
    QFETCH(QString, writeGroup);
    QFETCH(QString, readGroup);
    WriteConfigValue(ConfigFilePath(), writeGroup, QStringLiteral("ip"),
                     QStringLiteral("192.168.1.20"));
    WriteConfigValue(ConfigFilePath(), writeGroup, QStringLiteral("port"), QStringLiteral("20001"));
    QCOMPARE(ReadConfigValue(ConfigFilePath(), readGroup, QStringLiteral("ip")),
             QStringLiteral("192.168.1.20"));
    QCOMPARE(ReadLinkIp(), QStringLiteral("192.168.1.20"));
    QCOMPARE(ReadLinkPort(), 20001);
    // A write under the other spelling lands in the same group.
    WriteConfigValue(ConfigFilePath(), readGroup, QStringLiteral("ip"), QStringLiteral("10.0.0.1"));
    // A separate QSettings object looks at the file without the case matching of the functions
    // under test. The expected group is lower-case "config" in all three rows, even where the
    // first write said "CONFIG" or "Config".
    QSettings raw(ConfigFilePath(), QSettings::IniFormat);
    QCOMPARE(raw.childGroups(), QStringList{QStringLiteral("config")});
    QCOMPARE(ReadLinkIp(), QStringLiteral("10.0.0.1"));
  }

  // A file from the earlier version with its own spellings is read as it is.
  void handWrittenFileMatchesWithoutCase() {
    // The port is present but unreadable, so it reads as 0; the default 19999 applies when the key
    // is absent.
    writeFile(ConfigFilePath(), "[CONFIG]\nIP=172.16.0.9\nPort=abc\n[weiboinfo]\nAutoLogin=1\n");
    QCOMPARE(ReadLinkIp(), QStringLiteral("172.16.0.9"));
    QCOMPARE(ReadLinkPort(), 0);  // not a number
    QCOMPARE(ReadAutoLogin(), 1);
    WriteConfigValue(ConfigFilePath(), QStringLiteral("config"), QStringLiteral("ip"),
                     QStringLiteral("1.2.3.4"));
    const QByteArray bytes = fileBytes(ConfigFilePath());
    // The write must reuse the existing group and key with their spelling. A second [config] group
    // next to [CONFIG] would leave two values for one setting.
    QVERIFY(bytes.contains("IP=1.2.3.4"));
    QVERIFY(!bytes.contains("[config]"));
  }

  void savePathDefaultsToAppDirAndIsWritten() {
    // This first read stores the default as a side effect, so it has to precede the check of the
    // stored value below.
    QCOMPARE(ReadSavePath(), ZnPlatform::AppDir());
    QCOMPARE(
        ReadConfigValue(ConfigFilePath(), QStringLiteral("CONFIG"), QStringLiteral("save_path")),
        ZnPlatform::AppDir());
    WriteSavePath(QStringLiteral("/srv/projects"));
    QCOMPARE(ReadSavePath(), QStringLiteral("/srv/projects"));
  }

  void passwordsAreStoredProtected_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("password");
    QTest::newRow("link") << "CONFIG"
                          << "link-Secret-1";
    QTest::newRow("cloud") << "WeiboInfo"
                           << "云账号密码";
  }

  // The key name "password" is what brings protection, in either group. The file must hold the
  // marker prefix and not the text, while the ordinary reader gives the text back.
  void passwordsAreStoredProtected() {
    QFETCH(QString, group);
    QFETCH(QString, password);
    WriteConfigValue(ConfigFilePath(), group, QStringLiteral("password"), password);
    const QByteArray bytes = fileBytes(ConfigFilePath());
    QVERIFY(!bytes.isEmpty());
    QVERIFY(!bytes.contains(password.toUtf8()));
    QVERIFY(bytes.contains(ZnPlatform::Secrets::Prefix().toLatin1()));
    QCOMPARE(ReadConfigValue(ConfigFilePath(), group, QStringLiteral("password")), password);
    // An empty password stays empty.
    WriteConfigValue(ConfigFilePath(), group, QStringLiteral("password"), QString());
    QCOMPARE(QSettings(ConfigFilePath(), QSettings::IniFormat)
                 .value(group + QStringLiteral("/password"))
                 .toString(),
             QString());
  }

  void passwordThatCannotBeProtectedIsNotWritten() {
    QFile blocker(config_.path() + QStringLiteral("/not-a-dir"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The variable now names a regular file, under which no folder or key file can be created.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker.fileName()));  // no key can be made
    WriteConfigValue(ConfigFilePath(), QStringLiteral("config"), QStringLiteral("password"),
                     QStringLiteral("in-clear?"));
    // Shows that the refused password does not block later writes of ordinary values to the same
    // file.
    WriteConfigValue(ConfigFilePath(), QStringLiteral("config"), QStringLiteral("ip"),
                     QStringLiteral("10.1.1.1"));
    // Restored ahead of the checks, because a failing check leaves the function and later tests
    // would inherit the unusable path.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    QVERIFY(!fileBytes(ConfigFilePath()).contains("in-clear?"));
    QCOMPARE(ReadLinkIp(), QStringLiteral("10.1.1.1"));
    QCOMPARE(ReadLinkPassword(), QString());
  }

  // A password that cannot be protected, or a protected one whose key is
  // gone: the failure is logged, the password is not.
  void passwordFailuresLogNoSecret_data() {
    QTest::addColumn<bool>("onWrite");
    QTest::newRow("cannot protect") << true;
    QTest::newRow("cannot open") << false;
  }

  void passwordFailuresLogNoSecret() {
    QFETCH(bool, onWrite);
    const QString secret = QStringLiteral("Zq9-log-secret");
    QTemporaryDir otherConfig;
    QVERIFY(otherConfig.isValid());
    // The row that fails on opening needs a password stored while the usual key is still
    // reachable, so this write precedes the change of folder.
    if (!onWrite)
      WriteConfigValue(ConfigFilePath(), QStringLiteral("config"), QStringLiteral("password"),
                       secret);
    // No key can be made under a file; no key exists in a fresh folder.
    QFile blocker(otherConfig.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Two ways to be without a key: a path that is a file, so none can be created, and a folder
    // that does not exist yet, so none can be found.
    const QString keyless =
        onWrite ? blocker.fileName() : otherConfig.filePath(QStringLiteral("empty"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(keyless));
    QByteArray log;
    {
      // The inner scope also covers a failing comparison: the early return destroys the capture,
      // which puts stderr back so the failure can be seen.
      StderrCapture capture;
      if (onWrite) {
        WriteConfigValue(ConfigFilePath(), QStringLiteral("config"), QStringLiteral("password"),
                         secret);
      } else {
        QCOMPARE(ReadLinkPassword(), QString());
      }
      log = capture.take();
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    // Without this check an empty log would pass the next one and prove nothing.
    QVERIFY2(log.contains("password"), log.constData());  // the failure is told
    QVERIFY(!log.contains(secret.toUtf8()));
  }

  // An unmarked password is taken as plain text. Writing the value back is what replaces it with
  // the protected form.
  void clearPasswordOfEarlierVersionIsReadThenProtected() {
    writeFile(ConfigFilePath(), "[config]\npassword=oldclear\n");
    QCOMPARE(ReadLinkPassword(), QStringLiteral("oldclear"));
    WriteConfigValue(ConfigFilePath(), QStringLiteral("CONFIG"), QStringLiteral("password"),
                     ReadLinkPassword());
    QVERIFY(!fileBytes(ConfigFilePath()).contains("oldclear"));
    QCOMPARE(ReadLinkPassword(), QStringLiteral("oldclear"));
  }

  // default_password counts while no password is stored; a stored one takes precedence, although
  // the default stays in the file.
  void linkPasswordFallsBackToInstallationDefault() {
    writeFile(ConfigFilePath(), "[config]\ndefault_password=install-default\n");
    QCOMPARE(ReadLinkPassword(), QStringLiteral("install-default"));
    WriteConfigValue(ConfigFilePath(), QStringLiteral("config"), QStringLiteral("password"),
                     QStringLiteral("mine"));
    QCOMPARE(ReadLinkPassword(), QStringLiteral("mine"));
  }

  void recentFilesMostRecentFirstAtMostTen() {
    // Eleven additions to a list of ten push out /p/1.zn, leaving 11 down to 2.
    for (int i = 1; i <= 11; ++i)
      AddRecentFile(QStringLiteral("/p/%1.zn").arg(i));
    QStringList recent;
    QCOMPARE(ReadRecentFiles(recent), 1);
    QCOMPARE(recent.size(), kMaxRecentFiles);
    QCOMPARE(recent.first(), QStringLiteral("/p/11.zn"));
    QCOMPARE(recent.last(), QStringLiteral("/p/2.zn"));  // the oldest went

    AddRecentFile(QStringLiteral("/p/5.zn"));  // moves to the front, no duplicate
    // The variable still holds ten names from the previous read, so the size check below also
    // shows that reading replaces the list instead of appending to it.
    ReadRecentFiles(recent);
    QCOMPARE(recent.size(), kMaxRecentFiles);
    QCOMPARE(recent.mid(0, 3), (QStringList{"/p/5.zn", "/p/11.zn", "/p/10.zn"}));
    QCOMPARE(recent.count(QStringLiteral("/p/5.zn")), 1);
  }

  void recentFilesReadFromFileOnFirstAdd() {
    writeFile(ConfigFilePath(),
              "[LAST_OPEN_FILE]\ntotal_num=2\nfile_1=/a.zn\nfile_2=/b.zn\nfile_3=/stale.zn\n");
    QStringList recent;
    ReadRecentFiles(recent);
    QCOMPARE(recent, (QStringList{"/a.zn", "/b.zn"}));  // total_num bounds the reading
    AddRecentFile(QStringLiteral("/c.zn"));
    ReadRecentFiles(recent);
    QCOMPARE(recent, (QStringList{"/c.zn", "/a.zn", "/b.zn"}));
  }

  void recentFileCountBeyondEntriesGivesEmptyEntries() {
    writeFile(ConfigFilePath(), "[LAST_OPEN_FILE]\ntotal_num=3\nfile_1=/only.zn\n");
    QStringList recent;
    ReadRecentFiles(recent);
    // Missing entries keep their places as empty strings, so the size follows total_num, here 3,
    // and not the number of names found.
    QCOMPARE(recent, (QStringList{"/only.zn", QString(), QString()}));
  }

  // Looping up to the stated counts would take far too long and fill memory. The test fixes an
  // upper bound of 1000 entries, not the exact limit the readers use.
  void damagedCountDoesNotHang() {
    writeFile(ConfigFilePath(),
              "[LAST_OPEN_FILE]\ntotal_num=2000000000\n[RP_SET]\ntotal_num=999999999\n");
    QElapsedTimer timer;
    timer.start();
    QStringList recent;
    ReadRecentFiles(recent);
    QList<ResolutionPreset> presets;
    ReadResolutionPresets(presets);
    QVERIFY(timer.elapsed() < 10000);
    QVERIFY(recent.size() <= 1000);
    QVERIFY(presets.size() <= 1000);
  }

  void resolutionPresetsFromInstalledFile() {
    writeFile(ConfigFilePath(),
              "[RP_SET]\ntotal_num=2\nname_1=1080P 50\nwidth_1=1920\nheight_1=1080\nfps_1=50\n"
              "name_2=\xe6\xa0\x87\xe6\xb8\x85\nwidth_2=720\nheight_2=x\nfps_2=25\n");
    // Starts with one preset in the list: a result of 2 and not 3 shows that old contents are
    // dropped.
    QList<ResolutionPreset> presets{ResolutionPreset{}};
    QCOMPARE(ReadResolutionPresets(presets), 1);
    QCOMPARE(presets.size(), 2);
    QCOMPARE(presets[0].name, QStringLiteral("1080P 50"));
    QCOMPARE(presets[0].width, 1920);
    QCOMPARE(presets[0].height, 1080);
    QCOMPARE(presets[0].fps, 50);
    QCOMPARE(presets[1].name, QStringLiteral("标清"));
    // A bad number costs the preset that one field; the entry itself stays in the list.
    QCOMPARE(presets[1].height, 0);  // not a number
  }

 private:
  // Lives as long as the test object, so keys made in one test remain usable in the next; the
  // folder is deleted with it.
  QTemporaryDir config_;
};

QTEST_GUILESS_MAIN(tst_ZnConfig)
#include "tst_ZnConfig.moc"
