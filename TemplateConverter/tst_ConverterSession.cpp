/*
 * Drives a ConverterSession through real files: ReadJsonFile loads a source, ConvertTemplate
 * writes the stored form of what was loaded, and the tests compare the returned status with what
 * is then on disk. The tests share one directory whose files are removed before each test, so a
 * missing out.zn shows that nothing was written. A source that cannot be opened is reported by the
 * read itself, while unusable content is reported only when a conversion is asked for.
 */
#include "ConverterSession.h"

#include <platform/testsupport/TestAppDir.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString kGoldenSource = QStringLiteral(ZN_SOURCE_DIR "/testdata/two_pages.old.json");
const QString kGoldenExpected = QStringLiteral(ZN_SOURCE_DIR "/testdata/two_pages.expected.json");

// A file that cannot be opened gives the same empty array as an empty file, so a caller that
// compares two results must first check that they hold something.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure too, so a test does not go on with a half-written source.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class tst_ConverterSession : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void goldenFileConversion();
  void sameBytesFromTwoRuns();
  void replacesExistingTarget();
  void nothingReadYet();
  void damagedSource_data();
  void damagedSource();
  void unopenableSourceKeepsDocument();
  void unopenableTarget_data();
  void unopenableTarget();

 private:
  QString Path(const QString& name) const { return m_dir.filePath(name); }

  QDir m_dir;
};

void tst_ConverterSession::initTestCase() {
  m_dir.setPath(ZnTest::PrepareAppDir({}));
}

void tst_ConverterSession::init() {
  // entryList returns a finished list, so removing files inside the loop does not disturb it.
  // Subfolders are left alone.
  for (const QString& name : m_dir.entryList(QDir::Files))
    m_dir.remove(name);
}

void tst_ConverterSession::goldenFileConversion() {
  ConverterSession session;
  QCOMPARE(session.ReadJsonFile(kGoldenSource), ConverterStatus::Done);
  QCOMPARE(session.ConvertTemplate(Path("out.zn")), ConverterStatus::Done);

  // Both sides are compared as compact JSON text. QJsonObject keeps its keys sorted, so the key
  // order in the expected file does not matter.
  const QJsonDocument written = QJsonDocument::fromBinaryData(ReadBytes(Path("out.zn")));
  QVERIFY(written.isObject());
  const QJsonObject expected = QJsonDocument::fromJson(ReadBytes(kGoldenExpected)).object();
  QCOMPARE(written.toJson(QJsonDocument::Compact),
           QJsonDocument(expected).toJson(QJsonDocument::Compact));

  // The picture of the first page comes back byte for byte, NULs included.
  const QJsonObject image =
      written.object()["CGS"].toArray()[0].toObject()["LayerS"].toArray()[2].toObject();
  const QString data =
      image["AdvancedSet"].toObject()["ImageArray"].toArray()[0].toObject()["imagedata"].toString();
  // The string holds one character per byte, so toLatin1 restores the 13 bytes, among them four
  // NULs in a row.
  QCOMPARE(data.toLatin1(), QByteArray::fromHex("89504e470d0a1a0a00000000ff"));
}

void tst_ConverterSession::sameBytesFromTwoRuns() {
  ConverterSession first;
  QCOMPARE(first.ReadJsonFile(kGoldenSource), ConverterStatus::Done);
  QCOMPARE(first.ConvertTemplate(Path("a.zn")), ConverterStatus::Done);
  ConverterSession second;
  QCOMPARE(second.ReadJsonFile(kGoldenSource), ConverterStatus::Done);
  QCOMPARE(second.ConvertTemplate(Path("b.zn")), ConverterStatus::Done);
  // A conversion leaves the session's document in place, so the same session can write a further
  // target without reading again. This call also overwrites a file that already exists.
  QCOMPARE(second.ConvertTemplate(Path("a.zn")), ConverterStatus::Done);

  const QByteArray bytes = ReadBytes(Path("b.zn"));
  // Two files that could not be read would both give empty arrays and compare as equal.
  QVERIFY(!bytes.isEmpty());
  QCOMPARE(ReadBytes(Path("a.zn")), bytes);
}

void tst_ConverterSession::replacesExistingTarget() {
  const QString target = Path("old.zn");
  // This filler is not a stored document. If the target were left as it is, it would read back as
  // an empty object and both value checks below would fail.
  QVERIFY(WriteBytes(target, QByteArray(100000, 'x')));
  QVERIFY(WriteBytes(Path("src.json"), R"({"cgsize":3})"));

  ConverterSession session;
  QCOMPARE(session.ReadJsonFile(Path("src.json")), ConverterStatus::Done);
  QCOMPARE(session.ConvertTemplate(target), ConverterStatus::Done);

  const QJsonObject written = QJsonDocument::fromBinaryData(ReadBytes(target)).object();
  QCOMPARE(written.value("CG_Size"), QJsonValue(3));
  // The key must be present and hold an empty array; a missing key would give an undefined value,
  // which is not equal to it.
  QCOMPARE(written.value("CGS"), QJsonValue(QJsonArray()));
}

void tst_ConverterSession::nothingReadYet() {
  ConverterSession session;
  QCOMPARE(session.ConvertTemplate(Path("out.zn")), ConverterStatus::NothingToConvert);
  QVERIFY(!QFile::exists(Path("out.zn")));
  QCOMPARE(ConverterSession::MessageText(ConverterStatus::NothingToConvert),
           QStringLiteral("没有打开文件或者打开的文件已经损坏"));
}

// The array row is valid JSON but has no object at its top level, so it counts as damaged just
// like text that does not parse.
void tst_ConverterSession::damagedSource_data() {
  QTest::addColumn<QByteArray>("content");

  QTest::newRow("empty file") << QByteArray();
  QTest::newRow("array") << QByteArray("[{\"cgsize\":1}]");
  QTest::newRow("cut short") << QByteArray("{\"cgsize\":1,\"cgarr\":[");
  QTest::newRow("not json") << QByteArray("\x89PNG\r\n\x1a\n", 8);
}

// A damaged read replaces an earlier good document: nothing is written.
void tst_ConverterSession::damagedSource() {
  QFETCH(QByteArray, content);
  QVERIFY(WriteBytes(Path("src.json"), content));

  ConverterSession session;
  QCOMPARE(session.ReadJsonFile(kGoldenSource), ConverterStatus::Done);
  // The read still reports Done because the file could be opened; the damage shows only in the
  // status of the conversion.
  QCOMPARE(session.ReadJsonFile(Path("src.json")), ConverterStatus::Done);
  QCOMPARE(session.ConvertTemplate(Path("out.zn")), ConverterStatus::NothingToConvert);
  QVERIFY(!QFile::exists(Path("out.zn")));
}

// The opposite of a damaged read: when the source cannot be opened at all, the earlier document
// stays and could still be converted. A caller that must not convert it has to stop on
// SourceNotOpened.
void tst_ConverterSession::unopenableSourceKeepsDocument() {
  ConverterSession session;
  QCOMPARE(session.ReadJsonFile(kGoldenSource), ConverterStatus::Done);
  const QJsonDocument before = session.Document();

  // An empty path, a missing file and a folder fail for different reasons but must give the same
  // status.
  for (const QString& path : {QString(), Path("missing.json"), m_dir.path()}) {
    QCOMPARE(session.ReadJsonFile(path), ConverterStatus::SourceNotOpened);
    QCOMPARE(session.Document(), before);
  }
  QCOMPARE(ConverterSession::MessageText(ConverterStatus::SourceNotOpened),
           QStringLiteral("打开文件失败"));
  QCOMPARE(ConverterSession::MessageTitle(), QStringLiteral("警告"));
}

// Path and m_dir can be used here because Qt Test runs initTestCase before it asks for the rows.
void tst_ConverterSession::unopenableTarget_data() {
  QTest::addColumn<QString>("target");

  QTest::newRow("empty path") << QString();
  QTest::newRow("missing folder") << Path("no/such/folder/out.zn");
  QTest::newRow("folder") << m_dir.path();
}

void tst_ConverterSession::unopenableTarget() {
  QFETCH(QString, target);

  ConverterSession session;
  QCOMPARE(session.ReadJsonFile(kGoldenSource), ConverterStatus::Done);
  QCOMPARE(session.ConvertTemplate(target), ConverterStatus::TargetNotOpened);
  // The source lies outside the test directory, so a file found here could only come from the
  // failed conversion.
  QVERIFY(m_dir.entryList(QDir::Files).isEmpty());
  QVERIFY(!ConverterSession::MessageText(ConverterStatus::TargetNotOpened).isEmpty());
}

QTEST_GUILESS_MAIN(tst_ConverterSession)
#include "tst_ConverterSession.moc"
