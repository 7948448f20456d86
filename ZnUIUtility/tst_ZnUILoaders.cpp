/*
 * Checks two loaders that read files from beside the application: translation catalogues from a
 * language folder and a style sheet from a qss folder. The fixture fills a prepared application
 * directory once, and the tests then call the loaders and look at the effect on the application.
 * Installed translators and the style sheet persist between calls, so the order of calls within
 * each test matters.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include <platform/testsupport/TestAppDir.h>
#include "ZnUILoaders.h"

namespace {
// Returns the source text itself when no installed translator knows it, so an unchanged "Hello"
// means untranslated.
QString translated(const char* source) {
  return QCoreApplication::translate("ctx", source);
}

// QFile::copy() neither creates folders nor overwrites an existing file, so the folder is made
// first and a second copy to the same target returns false.
bool copyFile(const QString& from, const QString& to) {
  QDir().mkpath(QFileInfo(to).absolutePath());
  return QFile::copy(from, to);
}

// Comparing the written size also catches a partial write; the file is closed when it goes out of
// scope.
bool writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
}  // namespace

class tst_ZnUILoaders : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void translatorsReplacePreviousCall();
  void styleSheetFromQssFolder();

 private:
  QString m_appDir;
};

void tst_ZnUILoaders::initTestCase() {
  m_appDir = ZnTest::PrepareAppDir({});
  const QString fixtures = QStringLiteral(ZN_SOURCE_DIR "/testdata/language/");
  const QString language = m_appDir + QStringLiteral("/language/");
  // Zhlang: a.qm and b.qm both translate "Hello"; c_broken.qm is not a catalogue.
  for (const char* file : {"Zhlang/a.qm", "Zhlang/b.qm", "Zhlang/c_broken.qm", "Second/e.qm"}) {
    QVERIFY(copyFile(fixtures + QLatin1String(file), language + QLatin1String(file)));
  }
  // Its name matches a catalogue and sorts after the real ones, so the loader comes across it and
  // has to cope.
  QVERIFY(QDir().mkpath(language + QStringLiteral("Zhlang/d.qm")));  // a folder, not a file
  // The empty language means the system language's English name.
  const QString system = QLocale::languageToString(QLocale::system().language());
  QVERIFY(copyFile(fixtures + QStringLiteral("Zhlang/a.qm"),
                   language + system + QStringLiteral("/a.qm")));
}

void tst_ZnUILoaders::translatorsReplacePreviousCall() {
  // Run before anything is installed, to show that a missing folder adds no translation.
  loadTranslator(QStringLiteral("NoSuchLanguage"));
  QCOMPARE(translated("Hello"), QString("Hello"));

  // Later files in name order win; the broken one is skipped.
  loadTranslator(QStringLiteral("Zhlang"));
  // Both catalogues know "Hello", and Qt asks the translator installed last first, so b.qm wins.
  // "Bye" is only in a.qm and falls through to it.
  QCOMPARE(translated("Hello"), QString("B"));
  QCOMPARE(translated("Bye"), QString("Bye-A"));

  loadTranslator(QStringLiteral("Second"));
  QCOMPARE(translated("Hello"), QString("E"));
  QCOMPARE(translated("Bye"), QString("Bye"));  // the previous call's translators are gone

  // A missing folder leaves the installed translators as they are.
  loadTranslator(QStringLiteral("NoSuchLanguage"));
  QCOMPARE(translated("Hello"), QString("E"));

  // Only a.qm was copied to the system language's folder, so "Hello" gives A and no longer E.
  loadTranslator(QString());
  QCOMPARE(translated("Hello"), QString("A"));
}

void tst_ZnUILoaders::styleSheetFromQssFolder() {
  // The non-ASCII font name shows that the file is read as UTF-8, since the expected value is
  // decoded that way.
  const QByteArray defaultQss = "QLabel { font-family: \"微软雅黑\"; }";
  const QByteArray otherQss = "QPushButton { color: red; }";
  QVERIFY(writeFile(m_appDir + QStringLiteral("/qss/default.qss"), defaultQss));
  QVERIFY(writeFile(m_appDir + QStringLiteral("/qss/other.qss"), otherQss));

  // An empty name selects default.qss.
  loadStyleSheet(QString());
  QCOMPARE(qApp->styleSheet(), QString::fromUtf8(defaultQss));
  loadStyleSheet(QStringLiteral("other.qss"));
  QCOMPARE(qApp->styleSheet(), QString::fromUtf8(otherQss));
  // A missing file leaves the style sheet from the previous call in place and does not clear it.
  loadStyleSheet(QStringLiteral("missing.qss"));
  QCOMPARE(qApp->styleSheet(), QString::fromUtf8(otherQss));
}

QTEST_MAIN(tst_ZnUILoaders)
#include "tst_ZnUILoaders.moc"
