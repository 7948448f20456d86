/*
 * Tests the effect factory table and the five factories that turn a kind's JSON into segments. The
 * rows test checks the table's order, kind numbers and function pointers. The factories test sends
 * each data row through build, which sets up the wrapper, calls the factory and keeps just the
 * names and lengths. The data pin down which keyframes give a segment and how a share of the
 * duration becomes whole milliseconds. The last test runs the whole table over one object that
 * holds all five kinds.
 */
#include "effects/segments/CGEffectBase.h"
#include "EffectArgWrapper.h"
#include "ZnCGTables.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// Segments built by one factory from a working copy, with their names and
// lengths; the segments are deleted here.
struct Built {
  // Parallel lists: the same index in both describes one segment, in the order the factory
  // appended them.
  QStringList names;
  QList<int> lengths;
};

// args is taken by value, so wrapper.args points at a copy that lives until build returns.
Built build(EffectFactoryFunction factory, QJsonObject args, float durationS) {
  EffectArgWrapper wrapper;
  // Seconds become milliseconds in double: 0.7f widens to slightly less than 0.7, so the product
  // is just under 700 and the rows below expect 699.
  wrapper.duration = double(durationS) * 1000.0;
  wrapper.args = &args;
  QVector<CGEffectBase*> segments;
  factory(segments, wrapper);
  Built b;
  for (CGEffectBase* s : segments) {
    b.names << s->GetName();
    b.lengths << s->GetDuration();
  }
  // Names and lengths must be read before this, as the pointers dangle afterwards.
  qDeleteAll(segments);
  return b;
}

// Pass a null selectorKey for a keyframe without a type; selector is then not read.
QJsonObject keyframe(const char* selectorKey, const char* selector, double percent) {
  QJsonObject k{{"percent", percent}};
  if (selectorKey)
    k.insert(selectorKey, selector);
  return k;
}

}  // namespace

// Lets a factory pointer be stored in a QVariant, as the data column and QFETCH need.
Q_DECLARE_METATYPE(EffectFactoryFunction)

class tst_EffectFactoryTable : public QObject {
  Q_OBJECT

 private slots:
  void rows();
  void factories_data();
  void factories();
  void argumentsAreNotChanged();
};

void tst_EffectFactoryTable::rows() {
  // Documented order: shader, move, alpha, rotation, morph; the kind
  // numbers are not the order.
  const QList<QPair<int, QString>> documented{
      {4, "shader"}, {0, "move"}, {1, "alpha"}, {2, "rotation"}, {3, "morph"}};
  // next moves forward only and stays on the matched entry. Shader leaves it at 0 and alpha moves
  // it to 2; a move row after that finds no match from 2 on, runs to 5 and fails.
  int next = 0;
  QStringList keys;
  for (const EffectFactory& row : EffectFactoryTable) {
    const QString key(row.key);
    while (next < documented.size() && documented[next].second != key)
      ++next;
    // Must stay ahead of the next check, which indexes documented with next; a failure here
    // returns from the test.
    QVERIFY2(next < documented.size(), qPrintable("unknown or misplaced row " + key));
    QCOMPARE(row.kind, documented[next].first);
    QVERIFY(row.factory);
    keys << key;
  }
  // The scan above skips documented entries without failing, so an absent row is caught here.
  for (const char* key : {"shader", "move", "alpha", "rotation", "morph"})
    QVERIFY2(keys.contains(key), key);
}

void tst_EffectFactoryTable::factories_data() {
  QTest::addColumn<EffectFactoryFunction>("factory");
  QTest::addColumn<QJsonObject>("args");
  QTest::addColumn<float>("durationS");
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QList<int>>("lengths");

  // Constants of the exact column type: Qt Test checks each streamed value against its column's
  // type, which is also why the durations carry an f suffix.
  const EffectFactoryFunction alpha = &CGEffectAlphaFactory::CreatAlpha;
  const EffectFactoryFunction move = &CGEffectMoveFactory::CreatMove;
  const EffectFactoryFunction rotation = &CGEffectRotationFactory::CreatRotation;
  const EffectFactoryFunction morph = &CGEffectMorphFactory::CreatMorph;
  const EffectFactoryFunction shader = &CGEffectShaderFactory::CreatShader;

  // The type does not matter for alpha: one keyframe has none, the other alpha_9, and both count.
  // 2000 ms x 0.5 is 1000, and x 0.25 is 500.
  QTest::newRow("alpha of any type")
      << alpha
      << QJsonObject{{"alpha", QJsonArray{keyframe(nullptr, nullptr, 0.5),
                                          keyframe("alpha_type", "alpha_9", 0.25)}}}
      << 2.0f << QStringList{"alpha", "alpha"} << QList<int>{1000, 500};
  // The number 42 is not skipped; it still gives a segment, of length 0.
  QTest::newRow("alpha element that is no object")
      << alpha << QJsonObject{{"alpha", QJsonArray{42}}} << 2.0f << QStringList{"alpha"}
      << QList<int>{0};
  // The rotation_1 keyframe is dropped and its share is not passed on: the other stays at 2000 x
  // 0.5 = 1000.
  QTest::newRow("rotation_0 only")
      << rotation
      << QJsonObject{{"rotation", QJsonArray{keyframe("rotation_type", "rotation_1", 0.5),
                                             keyframe("rotation_type", "rotation_0", 0.5)}}}
      << 2.0f << QStringList{"rotation"} << QList<int>{1000};
  QTest::newRow("morph sizes, shakes skipped")
      << morph
      << QJsonObject{{"morph", QJsonArray{keyframe("morph_type", "morph_shake", 0.5),
                                          keyframe("morph_type", "morph_size", 1.0)}}}
      << 3.0f << QStringList{"morph_size"} << QList<int>{3000};
  // An unknown move type gives no segment, and the arc keeps its own share: 2000 x 0.4 = 800.
  QTest::newRow("move arc then an unknown move")
      << move
      << QJsonObject{{"move", QJsonArray{keyframe("move_type", "move_arc", 0.4),
                                         keyframe("move_type", "move_zigzag", 0.6)}}}
      << 2.0f << QStringList{"move_arc"} << QList<int>{800};
  // Shares are not scaled to add up to 1: 0.5 and 0.7 of 2500 ms give 1250 and 1750.
  QTest::newRow("move direct and arc in order")
      << move
      << QJsonObject{{"move", QJsonArray{keyframe("move_type", "move_direct", 0.5),
                                         keyframe("move_type", "move_arc", 0.7)}}}
      << 2.5f << QStringList{"move_direct", "move_arc"} << QList<int>{1250, 1750};
  // A bare object in place of the array gives nothing here, while shader expects just that form.
  QTest::newRow("kind that is an object")
      << move << QJsonObject{{"move", QJsonObject{{"move_type", "move_direct"}}}} << 2.0f
      << QStringList{} << QList<int>{};
  QTest::newRow("kind that is absent")
      << alpha << QJsonObject{{"move", QJsonArray{}}} << 2.0f << QStringList{} << QList<int>{};
  QTest::newRow("kind that is null") << rotation << QJsonObject{{"rotation", QJsonValue()}} << 2.0f
                                     << QStringList{} << QList<int>{};
  // Whole milliseconds of a float duration, then the share truncated.
  QTest::newRow("0.7 s is 699 ms")
      << alpha << QJsonObject{{"alpha", QJsonArray{keyframe(nullptr, nullptr, 1.0)}}} << 0.7f
      << QStringList{"alpha"} << QList<int>{699};
  QTest::newRow("0.04 s is 39 ms")
      << alpha << QJsonObject{{"alpha", QJsonArray{keyframe(nullptr, nullptr, 1.0)}}} << 0.04f
      << QStringList{"alpha"} << QList<int>{39};
  // In double, 3000 x 0.29 lands just below 870 and is cut to 869, while 3000 x 0.35 in the next
  // row comes out as exactly 1050.
  QTest::newRow("3 s x 0.29 is 869 ms")
      << alpha << QJsonObject{{"alpha", QJsonArray{keyframe(nullptr, nullptr, 0.29)}}} << 3.0f
      << QStringList{"alpha"} << QList<int>{869};
  QTest::newRow("3 s x 0.35 is 1050 ms")
      << alpha << QJsonObject{{"alpha", QJsonArray{keyframe(nullptr, nullptr, 0.35)}}} << 3.0f
      << QStringList{"alpha"} << QList<int>{1050};
  // One shader segment over the whole animation, whatever its share.
  QTest::newRow("shader object spans the animation")
      << shader << QJsonObject{{"shader", QJsonObject{{"shader_type", 3}, {"percent", 0.25}}}}
      << 2.0f << QStringList{"shader"} << QList<int>{2000};
  QTest::newRow("shader over 0.7 s is 699 ms")
      << shader << QJsonObject{{"shader", QJsonObject{{"shader_type", 6}}}} << 0.7f
      << QStringList{"shader"} << QList<int>{699};
  QTest::newRow("shader array gives none")
      << shader << QJsonObject{{"shader", QJsonArray{QJsonObject{{"shader_type", 3}}}}} << 2.0f
      << QStringList{} << QList<int>{};
  // 3000 x 1e300 is far outside int, and a plain cast of such a double is undefined, so the length
  // has to be clamped first.
  QTest::newRow("huge share saturates")
      << alpha << QJsonObject{{"alpha", QJsonArray{keyframe(nullptr, nullptr, 1e300)}}} << 3.0f
      << QStringList{"alpha"} << QList<int>{INT_MAX};
}

// Comparing whole lists checks the number and order of the segments too.
void tst_EffectFactoryTable::factories() {
  QFETCH(EffectFactoryFunction, factory);
  QFETCH(QJsonObject, args);
  QFETCH(float, durationS);
  QFETCH(QStringList, names);
  QFETCH(QList<int>, lengths);
  const Built b = build(factory, args, durationS);
  QCOMPARE(b.names, names);
  QCOMPARE(b.lengths, lengths);
}

// Each kind has exactly one usable entry, so each factory must yield one segment and pass over the
// other four kinds.
void tst_EffectFactoryTable::argumentsAreNotChanged() {
  QJsonObject args{{"move", QJsonArray{keyframe("move_type", "move_direct", 0.5)}},
                   {"alpha", QJsonArray{keyframe(nullptr, nullptr, 0.5)}},
                   {"rotation", QJsonArray{keyframe("rotation_type", "rotation_0", 0.5)}},
                   {"morph", QJsonArray{keyframe("morph_type", "morph_size", 0.5)}},
                   {"shader", QJsonObject{{"shader_type", 5}, {"arg2", -1}}}};
  const QJsonObject before = args;
  // Without a device the shader segment is made all the same, without particles.
  for (const EffectFactory& row : EffectFactoryTable)
    QCOMPARE(build(row.factory, args, 2.0f).names.size(), 1);
  QCOMPARE(args, before);
}

// Runs without an application object. The moc include has to follow because the Q_OBJECT class is
// defined in this source file.
QTEST_APPLESS_MAIN(tst_EffectFactoryTable)
#include "tst_EffectFactoryTable.moc"
