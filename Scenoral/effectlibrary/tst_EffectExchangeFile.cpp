/*
 * Checks that effects survive a trip through exchange files and that broken or extreme input is
 * refused or corrected. The helpers build an effect, encode it and wrap it in the outer array, so
 * a test can spoil one layer at a time: the outer bytes, an encoded value or a field inside the
 * effect. Reading yields accepted effects and problem lines, and the tests look at both. Only the
 * tests of WriteFile() touch the disk; the others hand bytes straight to the readers.
 */
#include "effectlibrary/BinaryJsonReader.h"
#include "effectlibrary/EffectExchangeFile.h"
#include "effectlibrary/EffectObjectCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

QJsonObject keyframe(double percent, double endX) {
  return QJsonObject{{"percent", percent},
                     {"move_type", "move_direct"},
                     {"move_e_pos_x", endX},
                     {"effect_curve", 38}};
}

// An empty move array counts as not given and is replaced by two keyframes of percent 0.5, so this
// helper cannot build an effect without movement. The id is the same for each effect; tests tell
// them apart by name.
QJsonObject effect(const QString& name, const QJsonArray& move = {}) {
  return QJsonObject{
      {"id", "{00000000-0000-0000-0000-000000000001}"},
      {"name", name},
      {"group", "出场动画"},
      {"move", move.isEmpty() ? QJsonArray{keyframe(0.5, 10), keyframe(0.5, -10)} : move},
      {"alpha", QJsonArray{QJsonObject{
                    {"percent", 1.0}, {"alpha_begin", 0.0}, {"alpha_changevalue", 100.0}}}},
      {"rotation", QJsonArray()},
      {"zero", 1},
      {"shader", QJsonObject{{"shader_type", 6}, {"arg1", 0}, {"arg3", 15}}}};
}

// A file of one-key objects whose values are the given raw strings.
QByteArray fileOf(const QList<QPair<QString, QJsonValue>>& entries) {
  QJsonArray array;
  for (const auto& e : entries)
    array.append(QJsonObject{{e.first, e.second}});
  return QJsonDocument(array).toBinaryData();
}

QByteArray stored(const QJsonObject& o) {
  return EffectExchangeFile::Encode(o);
}

// The value form of ".cgdb", JSON text in base64, as opposed to stored(), which gives what
// Encode() writes for ".cgef".
QByteArray asText(const QJsonObject& o) {
  return QJsonDocument(o).toJson().toBase64();
}

// Binary JSON of arrays nested depth deep, each holding its child fanOut
// times (shared, not copied), written by hand: Qt's own writer recurses too.
QByteArray nestedArrays(int depth, int fanOut = 1) {
  auto word = [](quint32 v) {
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
  };
  QByteArray prefix, suffix;
  // The innermost array is empty and consists of its three header words, 12 bytes. Each turn adds
  // a header and a table of fanOut entries, so with fanOut 1 the sizes run 12, 28, 44.
  quint32 innerSize = 12;
  QList<QByteArray> heads;
  for (int i = 0; i < depth; ++i) {
    const quint32 size = 12 + innerSize + 4 * fanOut;
    // The header words are the size, the element count shifted past the object flag, and the
    // offset of the table, which lies behind the child. The loop works from the inside out while
    // outer headers come first in the bytes, hence prepend; the tables follow in loop order, inner
    // before outer.
    heads.prepend(word(size) + word(quint32(fanOut) << 1) + word(12 + innerSize));
    // Each entry marks an array that starts 12 bytes into its parent, right behind the header. All
    // entries of a table name that same offset, which is how one child is shared.
    for (int v = 0; v < fanOut; ++v)
      suffix += word(4 | (12 << 5));
    innerSize = size;
  }
  for (const QByteArray& h : heads)
    prefix += h;
  return QByteArray("qbjs") + word(1) + prefix + word(12) + word(0) + word(12) + suffix;
}

QStringList names(const EffectExchangeFile::Contents& c) {
  QStringList result;
  for (const auto& e : c.effects)
    result << e.name;
  return result;
}

}  // namespace

class tst_EffectExchangeFile : public QObject {
  Q_OBJECT

 private slots:
  void writeThenReadGivesEqualEffects();
  void cgdbValuesAreJsonText_data();
  void cgdbValuesAreJsonText();
  void damagedFiles_data();
  void damagedFiles();
  void hostileValuesAreClamped();
  void deepNestingIsRefusedWithoutCrash();
  void writeFailureIsReported();
};

void tst_EffectExchangeFile::writeThenReadGivesEqualEffects() {
  QTemporaryDir dir;
  const QString path = dir.filePath("two.cgef");
  const QJsonObject a = effect("甲"), b = effect("乙", QJsonArray{keyframe(1.0, 40)});
  QString error;
  QVERIFY(EffectExchangeFile::WriteFile(path, {{"甲", stored(a)}, {"乙", stored(b)}}, &error));
  const EffectExchangeFile::Contents read = EffectExchangeFile::ReadFile(path);
  QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join('\n')));
  // The extra parentheses keep the macro from taking the comma between the braces as an argument
  // separator.
  QCOMPARE(names(read), (QStringList{"甲", "乙"}));
  QCOMPARE(read.effects.at(0).effect, a);
  QCOMPARE(read.effects.at(1).effect, b);
  // The outer layout: a binary JSON array of one-key objects.
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QJsonArray outer = QJsonDocument::fromBinaryData(file.readAll()).array();
  QCOMPARE(outer.size(), 2);
  QCOMPARE(outer.at(1).toObject().keys(), QStringList{"乙"});
  QCOMPARE(outer.at(1).toObject().value("乙").toString(), QString::fromLatin1(stored(b)));
}

// The ".cgdb" extension must select the text form in lower and upper case alike, and an unknown
// extension must not select it.
void tst_EffectExchangeFile::cgdbValuesAreJsonText_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("readsAsText");
  QTest::newRow("lower") << "a.cgdb" << true;
  QTest::newRow("upper") << "A.CGDB" << true;
  QTest::newRow("cgef") << "a.cgef" << false;
  QTest::newRow("other") << "a.txt" << false;
}

// The bytes are the same for each row and only the path changes, so a different outcome can come
// only from the format that FormatOf() picks.
void tst_EffectExchangeFile::cgdbValuesAreJsonText() {
  QFETCH(QString, path);
  QFETCH(bool, readsAsText);
  const QJsonObject o = effect("文");
  const QByteArray bytes = fileOf({{"文", QString::fromLatin1(asText(o))}});
  const auto read = EffectExchangeFile::Read(bytes, EffectExchangeFile::FormatOf(path));
  QCOMPARE(read.effects.size(), readsAsText ? 1 : 0);
  if (readsAsText)
    QCOMPARE(read.effects.first().effect, o);
  else
    QVERIFY(!read.problems.isEmpty());
}

void tst_EffectExchangeFile::damagedFiles_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("accepted");
  QTest::addColumn<QString>("problem");  // part of a problem line; empty: none expected

  const QByteArray good = fileOf({{"好", QString::fromLatin1(stored(effect("好")))}});
  QJsonObject nan = effect("坏");
  QJsonArray nanMove{keyframe(0.5, std::numeric_limits<double>::quiet_NaN())};
  nan.insert("move", nanMove);
  QJsonArray many;
  // The <= makes one keyframe more than the limit.
  for (int i = 0; i <= EffectObjectCheck::kMaxKeyframesPerTrack; ++i)
    many.append(keyframe(0.001, 1));
  QJsonObject tooMany = effect("多");
  tooMany.insert("move", many);

  // Rows with neither an accepted name nor a problem text fail in the outer layout, and
  // damagedFiles() runs them under both formats.
  QTest::newRow("empty") << QByteArray() << QStringList() << QString();
  QTest::newRow("text") << QByteArray("not an exchange file") << QStringList() << QString();
  QTest::newRow("truncated") << good.left(good.size() / 2) << QStringList() << QString();
  QTest::newRow("json text outside")
      << QJsonDocument(QJsonArray{QJsonObject{{"好", QString::fromLatin1(stored(effect("好")))}}})
             .toJson()
      << QStringList() << QString();
  QTest::newRow("root is an object")
      << QJsonDocument(QJsonObject{{"好", QString::fromLatin1(stored(effect("好")))}})
             .toBinaryData()
      << QStringList() << QString();
  QTest::newRow("value of other format")
      << fileOf({{"文", QString::fromLatin1(asText(effect("文")))}}) << QStringList() << "文";
  QTest::newRow("value not text") << fileOf({{"数", 12}}) << QStringList() << "数";
  // One bad entry must not take its neighbours with it: the good effect is still expected, while a
  // problem line has to name the bad one.
  QTest::newRow("value not base64")
      << fileOf({{"乱", "@@@@"}, {"好", QString::fromLatin1(stored(effect("好")))}})
      << QStringList{"好"} << "乱";
  QTest::newRow("element not an object")
      << QJsonDocument(
             QJsonArray{1, QJsonObject{{"好", QString::fromLatin1(stored(effect("好")))}}})
             .toBinaryData()
      << QStringList{"好"} << QString();
  QTest::newRow("NaN keyframe beside a good one")
      << fileOf({{"坏", QString::fromLatin1(stored(nan))},
                 {"好", QString::fromLatin1(stored(effect("好")))}})
      << QStringList{"好"} << "坏";
  QTest::newRow("too many keyframes")
      << fileOf({{"多", QString::fromLatin1(stored(tooMany))}}) << QStringList() << "关键帧过多";
  QTest::newRow("keyframe not an object")
      << fileOf({{"怪", QString::fromLatin1(stored(effect("怪", QJsonArray{"x"})))}})
      << QStringList() << "怪";
}

void tst_EffectExchangeFile::damagedFiles() {
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, accepted);
  QFETCH(QString, problem);
  // What fails in the outer layout fails in both formats; entries are
  // written in the ".cgef" form.
  const bool outerOnly = accepted.isEmpty() && problem.isEmpty();
  for (auto format : {EffectExchangeFile::Cgef, EffectExchangeFile::Cgdb}) {
    // Entry values follow other rules under ".cgdb". The row "value of other format", for one,
    // holds a value that is valid there.
    if (format == EffectExchangeFile::Cgdb && !outerOnly)
      continue;
    const auto read = EffectExchangeFile::Read(bytes, format);
    QCOMPARE(names(read), accepted);
    // With an empty problem column the problem lines are not looked at, as for the element that is
    // not an object.
    if (!problem.isEmpty() && format == EffectExchangeFile::Cgef)
      QVERIFY2(read.problems.join('\n').contains(problem), qPrintable(read.problems.join('\n')));
  }
}

// An effect with values out of range is kept, corrected and mentioned in a problem line. Percent
// moves to the nearer end of 0 to 1, so -0.5 becomes 0 and 7 becomes 1; zero goes from 99 to 2,
// whereas shader type 400 falls back to 0.
void tst_EffectExchangeFile::hostileValuesAreClamped() {
  QJsonObject o = effect("限", QJsonArray{keyframe(-0.5, 1e300), keyframe(7.0, 5)});
  o.insert("zero", 99);
  QJsonObject shader{{"shader_type", 400}, {"arg1", 1}};
  o.insert("shader", shader);
  const auto read = EffectExchangeFile::Read(fileOf({{"限", QString::fromLatin1(stored(o))}}),
                                             EffectExchangeFile::Cgef);
  QCOMPARE(read.effects.size(), 1);
  QVERIFY(read.problems.join('\n').contains("限"));
  const QJsonObject got = read.effects.first().effect;
  const QJsonArray move = got.value("move").toArray();
  QCOMPARE(move.at(0).toObject().value("percent").toDouble(), 0.0);
  QCOMPARE(move.at(0).toObject().value("move_e_pos_x").toDouble(),
           EffectObjectCheck::kMaxMagnitude);
  QCOMPARE(move.at(1).toObject().value("percent").toDouble(), 1.0);
  QCOMPARE(got.value("zero").toInt(), 2);
  QCOMPARE(got.value("shader").toObject().value("shader_type").toInt(), 0);
  // What needs no change stays as it was.
  QCOMPARE(got.value("alpha"), o.value("alpha"));
  QCOMPARE(move.at(1).toObject().value("effect_curve").toInt(), 38);
}

void tst_EffectExchangeFile::deepNestingIsRefusedWithoutCrash() {
  // Qt's validation alone recurses once per level and overflows the stack.
  const QByteArray deep = nestedArrays(200000);
  // The shape check has to reach its answer without one stack frame per level, and Read() has to
  // refuse these bytes before Qt validates them.
  QVERIFY(!BinaryJsonReader::ShapeIsSafe(deep));
  QVERIFY(EffectExchangeFile::Read(deep, EffectExchangeFile::Cgef).effects.isEmpty());
  // nestedArrays(n) holds n + 1 containers.
  QVERIFY(BinaryJsonReader::Read(nestedArrays(BinaryJsonReader::kMaxDepth - 1)).isArray());
  QVERIFY(BinaryJsonReader::Read(nestedArrays(BinaryJsonReader::kMaxDepth)).isNull());
  // Containers shared level by level would be visited 2^40 times.
  QVERIFY(!BinaryJsonReader::ShapeIsSafe(nestedArrays(40, 2)));
  // Deep values inside one effect are refused just the same.
  const QByteArray inner = nestedArrays(5000).toBase64();
  const auto read = EffectExchangeFile::Read(fileOf({{"深", QString::fromLatin1(inner)}}),
                                             EffectExchangeFile::Cgef);
  QVERIFY(read.effects.isEmpty());
  QVERIFY(read.problems.join('\n').contains("深"));
}

// The parent folders do not exist, and WriteFile() is expected to fail with a message rather than
// create them.
void tst_EffectExchangeFile::writeFailureIsReported() {
  QTemporaryDir dir;
  QString error;
  QVERIFY(
      !EffectExchangeFile::WriteFile(dir.filePath("missing/folder/x.cgef"), {{"a", "b"}}, &error));
  QVERIFY(!error.isEmpty());
}

// These tests need no widgets, so an application object without a GUI is enough. The moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_EffectExchangeFile)
#include "tst_EffectExchangeFile.moc"
