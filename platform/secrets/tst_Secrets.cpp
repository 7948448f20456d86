/*
 * Checks the Secrets calls against a real key file in a throwaway config directory. init runs
 * before each test function, and before each row of those fed by a _data function, so every case
 * starts with no key. Cases that need a missing or different key delete the file at KeyFilePath,
 * and the race test forks real processes. Some out arguments are preset to junk, to show that the
 * call itself clears them.
 */
#include <platform/secrets/Secrets.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ZnPlatform::Secrets;

class tst_Secrets : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Replacing the pointer deletes the previous directory with its key file.
    config_.reset(new QTemporaryDir);
    QVERIFY(config_->isValid());
    // KeyFilePath looks the location up on each call, so the change takes effect at once.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
  }

  void roundTrip_data() {
    QTest::addColumn<QString>("clear");
    QTest::newRow("ascii") << QStringLiteral("s3cret-Passw0rd");
    QTest::newRow("chinese") << QStringLiteral("密码口令");
    QTest::newRow("token url") << QStringLiteral(
        "https://127.0.0.1/api?access_token=2.00abcDEF&uid=42");
    QTest::newRow("long") << QString(5000, QLatin1Char('x'));
    // Clear text that is itself valid Base64 must come back as typed, not decoded.
    QTest::newRow("looks like base64") << QStringLiteral("QUJDRA==");
  }

  void roundTrip() {
    QFETCH(QString, clear);
    QString stored;
    QVERIFY(Secrets::Protect(clear, &stored));
    QVERIFY(Secrets::IsProtected(stored));
    // Neither the text nor its plain Base64 form may show in the stored value, which would mean
    // encoding without encryption.
    QVERIFY(!stored.contains(clear));
    QVERIFY(!stored.contains(QString::fromLatin1(clear.toUtf8().toBase64())));
    QString back;
    QVERIFY(Secrets::Reveal(stored, &back));
    QCOMPARE(back, clear);
  }

  void emptyStaysEmpty() {
    QString stored = QStringLiteral("junk");
    QVERIFY(Secrets::Protect(QString(), &stored));
    QVERIFY(stored.isEmpty());
    QString back = QStringLiteral("junk");
    QVERIFY(Secrets::Reveal(QString(), &back));
    QVERIFY(back.isEmpty());
    QVERIFY(!QFile::exists(Secrets::KeyFilePath()));  // no key needed for nothing
  }

  void sameClearProtectsDifferently() {
    QString a, b;
    QVERIFY(Secrets::Protect(QStringLiteral("same"), &a));
    QVERIFY(Secrets::Protect(QStringLiteral("same"), &b));
    // A fresh nonce per call makes the two differ although key and text are the same.
    QVERIFY(a != b);
  }

  void clearValueOfEarlierVersionReadAsIs_data() {
    QTest::addColumn<QString>("legacy");
    QTest::newRow("password") << QStringLiteral("123456");
    QTest::newRow("url") << QStringLiteral("http://host/feed?token=abc");
    // The prefix marks a protected value only at the very start.
    QTest::newRow("prefix inside") << QStringLiteral("x") + Secrets::Prefix();
  }

  void clearValueOfEarlierVersionReadAsIs() {
    QFETCH(QString, legacy);
    QVERIFY(!Secrets::IsProtected(legacy));
    QString back;
    QVERIFY(Secrets::Reveal(legacy, &back));
    QCOMPARE(back, legacy);
  }

  void keyFileIsPrivateToTheUser() {
    QString stored;
    QVERIFY(Secrets::Protect(QStringLiteral("pw"), &stored));
    const QString path = Secrets::KeyFilePath();
    QVERIFY(path.startsWith(config_->path() + QLatin1Char('/')));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(int(st.st_size), 32);
    const QByteArray key = [&] {
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    }();
    // The key is kept across calls, not remade.
    QVERIFY(Secrets::Protect(QStringLiteral("pw2"), &stored));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), key);
  }

  // Processes racing to make the key all end up with the one key.
  void concurrentFirstUseAgreesOnOneKey() {
    const QString out = config_->path() + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(out));
    QList<pid_t> children;
    for (int i = 0; i < 6; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        // The child leaves through _exit on each path, so it neither runs the rest of the test nor
        // deletes the parent's temporary directory.
        QString stored;
        if (!Secrets::Protect(QStringLiteral("child %1").arg(i), &stored))
          ::_exit(1);
        QFile f(out + QStringLiteral("/%1").arg(i));
        if (!f.open(QIODevice::WriteOnly))
          ::_exit(2);
        f.write(stored.toLatin1());
        f.close();
        ::_exit(0);
      }
      children.append(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The parent opens all six values with the one key on disk; a child that had sealed with a
    // different key would fail here.
    for (int i = 0; i < 6; ++i) {
      QFile f(out + QStringLiteral("/%1").arg(i));
      QVERIFY(f.open(QIODevice::ReadOnly));
      QString clear;
      QVERIFY(Secrets::Reveal(QString::fromLatin1(f.readAll()), &clear));
      QCOMPARE(clear, QStringLiteral("child %1").arg(i));
    }
    QCOMPARE(QDir(QFileInfo(Secrets::KeyFilePath()).absolutePath()).entryList(QDir::Files).size(),
             1);  // no temporaries left
  }

  void noKeyNoProtection() {
    // The config directory cannot be made: nothing is protected, nothing leaks.
    QFile blocker(config_->path() + QStringLiteral("/file"));
    // With a plain file standing where the config directory should be, mkpath fails in loadKey.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker.fileName()));
    QString stored = QStringLiteral("junk");
    QVERIFY(!Secrets::Protect(QStringLiteral("pw"), &stored));
    QVERIFY(stored.isEmpty());
  }

  void damagedOrForeignValuesFail_data() {
    QTest::addColumn<int>("damage");
    QTest::newRow("flipped byte") << 0;
    QTest::newRow("truncated") << 1;
    QTest::newRow("not base64") << 2;
    QTest::newRow("other key") << 3;
    QTest::newRow("key file gone") << 4;
  }

  void damagedOrForeignValuesFail() {
    QFETCH(int, damage);
    QString stored;
    QVERIFY(Secrets::Protect(QStringLiteral("top secret"), &stored));
    const QString prefix = Secrets::Prefix();
    QByteArray raw = QByteArray::fromBase64(stored.mid(prefix.size()).toLatin1());
    switch (damage) {
      case 0:
        // The raw value is 12 + 10 + 16 = 38 bytes, so index 19 falls in the ciphertext and only
        // the tag check can notice the flipped bit.
        raw[raw.size() / 2] = char(raw[raw.size() / 2] ^ 0x01);
        stored = prefix + QString::fromLatin1(raw.toBase64());
        break;
      case 1:
        // 20 bytes are fewer than the 28 of nonce and tag, so decrypt refuses before using the
        // key.
        stored = prefix + QString::fromLatin1(raw.left(20).toBase64());
        break;
      case 2:
        stored = prefix + QStringLiteral("@@not*base64@@");
        break;
      case 3: {
        QVERIFY(QFile::remove(Secrets::KeyFilePath()));
        QString other;
        // Protect finds no key and makes another, so the old value meets a key file of the right
        // form but with other bytes.
        QVERIFY(Secrets::Protect(QStringLiteral("makes a new key"), &other));
        break;
      }
      case 4:
        QVERIFY(QFile::remove(Secrets::KeyFilePath()));
        break;
    }
    QString back = QStringLiteral("junk");
    QVERIFY(!Secrets::Reveal(stored, &back));
    QVERIFY(back.isEmpty());
    if (damage == 4)
      QVERIFY(!QFile::exists(Secrets::KeyFilePath()));  // reading makes no key
  }

 private:
  QScopedPointer<QTemporaryDir> config_;
};

QTEST_GUILESS_MAIN(tst_Secrets)
#include "tst_Secrets.moc"
