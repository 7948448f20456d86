// Every picture and file the code names under ":/" is in the built program:
// the literal paths of the editor, the engine and the widget library, the
// names joined to a folder literal of the same file, and the pictures of the
// style sheet.
#include "ZnEditorResources.h"

#include <ZnUIUtility/ZnUIAppDir.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The repository's top folder: the editor's sources are one below it.
QString sourceRoot() {
  return QFileInfo(QStringLiteral(ZN_SOURCE_DIR "/..")).canonicalFilePath();
}

QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The string literals of a C++ source, with literals that only whitespace
// separates joined as the compiler joins them.
QStringList literalsOf(const QString& source) {
  static const QRegularExpression literal(QString::fromUtf8("\"((?:[^\"\\\\\\n]|\\\\.)*)\"(\\s*)"));
  QStringList literals;
  int joinedUpTo = -1;
  auto it = literal.globalMatch(source);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedStart() == joinedUpTo && !literals.isEmpty())
      literals.last() += m.captured(1);
    else
      literals << m.captured(1);
    joinedUpTo = m.capturedEnd();
  }
  return literals;
}

QStringList urlsIn(const QString& text) {
  static const QRegularExpression url(QString::fromUtf8("url\\(\\s*([^)\\s]+)\\s*\\)"));
  QStringList urls;
  auto it = url.globalMatch(text);
  while (it.hasNext())
    urls << it.next().captured(1);
  return urls;
}

bool isPictureName(const QString& text) {
  static const QRegularExpression picture(
      QString::fromUtf8("^[A-Za-z0-9][\\w /.-]*\\.(png|jpg|jpeg|gif|svg|bmp)$"),
      QRegularExpression::CaseInsensitiveOption);
  return picture.match(text).hasMatch();
}

bool isFolder(const QString& text) {
  static const QRegularExpression folder(QString::fromUtf8("^[A-Za-z]\\w*/$"));
  return folder.match(text).hasMatch();
}

// What one source file names and does not resolve, "file: path" each.
QStringList unresolvedIn(const QString& path) {
  const QStringList literals = literalsOf(readText(path));
  QStringList prefixes, folders{QString()}, named;
  for (const QString& text : literals) {
    if (text.startsWith(QLatin1String(":/")) && text.endsWith(QLatin1Char('/')))
      prefixes << text;
    else if (isFolder(text))
      folders << text;
    else if (text.startsWith(QLatin1String(":/")) || isPictureName(text))
      named << text;
    for (const QString& url : urlsIn(text))
      named << url;
  }
  QStringList missing;
  const QString file = QDir(sourceRoot()).relativeFilePath(path);
  for (const QString& name : qAsConst(named)) {
    // Filled in at run time: the style sheets the windows build are
    // looked at on the windows themselves.
    if (name.contains(QLatin1Char('%')))
      continue;
    if (name.startsWith(QLatin1String(":/"))) {
      if (!QFile::exists(name))
        missing << file + QStringLiteral(": ") + name;
      continue;
    }
    // A bare name counts only in a file that names where such pictures live.
    if (prefixes.isEmpty())
      continue;
    bool found = false;
    for (const QString& prefix : qAsConst(prefixes))
      for (const QString& folder : qAsConst(folders))
        found = found || QFile::exists(prefix + folder + name);
    if (!found)
      missing << file + QStringLiteral(": ") + name;
  }
  return missing;
}

bool isProgramSource(const QString& path) {
  static const QRegularExpression left(
      QString::fromUtf8("/(tst_|fuzz_|bench_)[^/]*$|/testsupport/|/testdata/|/fuzz_corpus/"));
  return !left.match(path).hasMatch();
}

}  // namespace

// The resources the program registers itself as it starts, and those of the
// widget library, loaded with it.
static void registerProgramResources() {
  EnsureEditorResources();
  ZnUI::appDir();
  Q_INIT_RESOURCE(ZnSplashScreen);
  Q_INIT_RESOURCE(XDataResources);
}

class tst_ZnEditorResources : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { registerProgramResources(); }

  void everyPathTheCodeNamesResolves_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("editor") << QStringLiteral("Scenoral");
    QTest::newRow("engine") << QStringLiteral("ZnCG");
    QTest::newRow("widget library") << QStringLiteral("ZnUIUtility");
  }

  void everyPathTheCodeNamesResolves() {
    QFETCH(QString, folder);
    QStringList missing;
    int sources = 0;
    QDirIterator it(sourceRoot() + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (!isProgramSource(path))
        continue;
      ++sources;
      missing << unresolvedIn(path);
    }
    QVERIFY(sources > 10);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
  }

  void everyPictureOfTheStyleSheetResolves() {
    const QString sheet = readText(sourceRoot() + QStringLiteral("/data/qss/default.qss"));
    QVERIFY(!sheet.isEmpty());
    QStringList missing;
    for (const QString& url : urlsIn(sheet))
      if (!QFile::exists(url))
        missing << url;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
  }

  // The scan itself: a name it cannot resolve is reported, in each way a
  // file may name a picture.
  void aMissingPictureIsFound_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("missing");
    QTest::newRow("whole path") << "QPixmap(\":/ZnOnair_Studio/Resources/nothing.png\");"
                                << ":/ZnOnair_Studio/Resources/nothing.png";
    QTest::newRow("style url") << "setStyleSheet(\"a{image:url(:/ZnOnair_Studio/\"\n"
                                  "    \"Resources/common/nothing.png);}\");"
                               << ":/ZnOnair_Studio/Resources/common/nothing.png";
    QTest::newRow("name under a prefix")
        << "const char* k = \":/ZnOnair_Studio/Resources/\"; icon(\"common/\" \"nothing.png\");"
        << "common/nothing.png";
    QTest::newRow("found under prefix and folder")
        << "const char* k = \":/ZnOnair_Studio/Resources/\"; x(\"common/\"); y(\"Close_1.png\");"
        << "";
  }

  void aMissingPictureIsFound() {
    QFETCH(QString, source);
    QFETCH(QString, missing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("Sample.cpp")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(source.toUtf8());
    file.close();
    const QStringList found = unresolvedIn(file.fileName());
    if (missing.isEmpty()) {
      QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    } else {
      QCOMPARE(found.size(), 1);
      QVERIFY2(found.first().endsWith(QStringLiteral(": ") + missing), qPrintable(found.first()));
    }
  }
};

QTEST_MAIN(tst_ZnEditorResources)
#include "tst_ZnEditorResources.moc"
