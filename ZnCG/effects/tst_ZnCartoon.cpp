/*
 * Checks how a ZnCartoon stores, reads and plays one layer's animation, with Qt Test and no GUI.
 * Effects go in through the setters or JsonToObject, come back out through ObjectToJson, and are
 * played by passing records from recordAt to GetEffect. The stored effect and the working copy
 * fitted to the layer are read separately, because they hold different coordinates. Tests create
 * their own ZnCartoon objects, but the effect library and the page size in ZnCGGlobalSetting are
 * shared, so effect names used in one test can meet those of another. The page size must be set
 * before a preset path is computed.
 */
#include "ZnCartoon.h"

#include "ZnCGGlobalSetting.h"

#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// A 400 x 100 layer at (100, 200), centred at (300, 250), on a 1920 x 1080 template.
const QRectF kLayer(100, 200, 400, 100);
// The expected preset points depend on this size. A layer 400 wide is just off the page when its
// centre is at x = -200 or at 1920 + 200 = 2120; one 100 high, at y = -50 or 1080 + 50 = 1130.
const QSize kTemplate(1920, 1080);

// Builds the input frame for GetEffect with neutral values: full opacity and the layer at its own
// place. A test that moves or resizes the layer must pass the same rect here, or the frame and the
// cartoon disagree about where the layer is. Progress starts at 1, so a result of 0 inside the
// delay shows that GetEffect wrote it.
ZnCG_NS::ZnCGItemImage recordAt(qint64 timeMs, const QRectF& rect = kLayer) {
  ZnCG_NS::ZnCGItemImage r;
  r.time = timeMs;
  r.pageRect = QRectF(QPointF(0, 0), QSizeF(kTemplate));
  r.textureRect = rect;
  r.displayRect = rect;
  r.progress = 1.0;
  r.opacity = 1.0;
  return r;
}

// The effect as it is played, with move points in page coordinates after fitting to the layer. It
// is empty for a new animation.
QJsonObject working(const ZnCartoon& c) {
  return c.ObjectToJson().value("effectargs2").toObject();
}
// The effect as it was chosen or loaded, before fitting. Its move points are offsets from the
// layer's centre, so they differ from those in working() even for the same effect.
QJsonObject stored(const ZnCartoon& c) {
  return c.ObjectToJson().value("effectargs").toObject();
}

// With no move segment this gives an empty object rather than failing, and beginOf and endOf then
// read (0, 0). A test that expects (0, 0) should therefore also check that a move exists.
QJsonObject firstMove(const ZnCartoon& c) {
  return working(c).value("move").toArray().first().toObject();
}

QPointF beginOf(const QJsonObject& k) {
  return {k.value("move_b_pos_x").toDouble(), k.value("move_b_pos_y").toDouble()};
}
QPointF endOf(const QJsonObject& k) {
  return {k.value("move_e_pos_x").toDouble(), k.value("move_e_pos_y").toDouble()};
}

// One straight move lasting the given share of a pass. What the points mean depends on the caller:
// SetEffectArgs plays them as page points, while SetEffectArgsUnformat and JsonToObject treat
// those of a keyframe effect as offsets from the layer's centre.
QJsonObject directMove(double percent, QPointF b, QPointF e) {
  return QJsonObject{{"percent", percent},    {"move_type", "move_direct"},
                     {"move_b_pos_x", b.x()}, {"move_b_pos_y", b.y()},
                     {"move_e_pos_x", e.x()}, {"move_e_pos_y", e.y()}};
}

// Names of the rows of the effect library table.
QStringList libraryNames() {
  QStringList names;
  // A library row is base64 text around Qt's binary JSON, so both layers are undone before the
  // name can be read. A row that does not decode yields an empty name instead of an error.
  for (const QByteArray& content : ZnCGGlobalSetting::instance().GetAllEffectFromDB()) {
    names << QJsonDocument::fromBinaryData(QByteArray::fromBase64(content))
                 .object()
                 .value("name")
                 .toString();
  }
  return names;
}

// A saved animation in the current format: 3 s, no delay, one pass. The cartoonVersion key decides
// the format; without it JsonToObject takes the older path, which can rename presets or turn them
// into keyframe effects.
QJsonObject currentElement(const QJsonObject& effect, const QString& code = "9999") {
  return QJsonObject{{"duration", "3"},     {"delaytime", "0"},     {"repeat", "1"},
                     {"effecttype", code},  {"effectargs", effect}, {"effectargs2", QJsonObject()},
                     {"cartoonVersion", 1}, {"cartoonId", "{id}"},  {"cartoonName", "动画"}};
}

// Returns a QByteArray because that converts to the const char* QVERIFY2 wants, and the temporary
// lives until the check is done. Numbers print with six significant digits, so two nearly equal
// points can look the same in a failure message.
QByteArray show(QPointF p) {
  return QByteArray::number(p.x()) + ", " + QByteArray::number(p.y());
}

}  // namespace

// Qt Test finds the private slots by name: initTestCase runs once before the others, and a slot
// ending in _data fills the table for the slot of the same name without the ending. The test slot
// then runs once per row.
class tst_ZnCartoon : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void newAnimationStoredForm();
  void totalTime_data();
  void totalTime();
  void setters();
  void presetChoice();
  void presetPaths_data();
  void presetPaths();
  void fadePresets();
  void refit();
  void keyframeEffectFitting();
  void readsNumbersOrText();
  void integerKeys_data();
  void integerKeys();
  void nonFiniteDelaysFromFilesReadAsZero_data();
  void nonFiniteDelaysFromFilesReadAsZero();
  void shortDurationsFromFilesAreClamped_data();
  void shortDurationsFromFilesAreClamped();
  void olderFormat();
  void oddStoredValues_data();
  void oddStoredValues();
  void libraryRegistration();
  void timeMapping_data();
  void timeMapping();
  void segmentWalk();
  void segmentsBeyondThePass_data();
  void segmentsBeyondThePass();
  void alphaOnlyTouchesOpacity();
  void sizeMorphAboutCentre();
  void preview_data();
  void preview();
  void framesWhileEditing();
};

void tst_ZnCartoon::initTestCase() {
  // The directory is prepared before this test first uses the settings object. The page size
  // follows, since fly-in and fly-out presets take their off-page points from it.
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kTemplate);
}

void tst_ZnCartoon::newAnimationStoredForm() {
  ZnCartoon c(kLayer, 0, nullptr);
  // QUuid also parses text without braces, so this check alone would not pin the stored spelling;
  // the next one does.
  QVERIFY(!QUuid(c.GetCartoonId()).isNull());
  QVERIFY(c.GetCartoonId().startsWith('{'));
  // The whole object is compared, so an extra key fails as well as a wrong value. Duration, delay,
  // repeat and effect code are written as text, while layerIndex and cartoonVersion are JSON
  // numbers.
  const QJsonObject expected{{"duration", "3"},
                             {"delaytime", "0"},
                             {"repeat", "1"},
                             {"effecttype", "9999"},
                             {"effectargs", QJsonObject{{"group", "入场动画"}, {"name", "静止"}}},
                             {"effectargs2", QJsonObject()},
                             {"layerIndex", 0},
                             {"cartoonVersion", 1},
                             {"cartoonId", c.GetCartoonId()},
                             {"cartoonName", "未命名动画"}};
  QCOMPARE(c.ObjectToJson(), expected);
  c.SetDuration(2.5f);
  QCOMPARE(c.ObjectToJson().value("duration").toString(), QStringLiteral("2.5"));
  // 0.04 has no exact float form. Widened to double it would print as 0.0399999991..., so this
  // checks that the text is made from the float's own short form.
  c.SetDuration(0.04f);
  QCOMPARE(c.ObjectToJson().value("duration").toString(), QStringLiteral("0.04"));
}

void tst_ZnCartoon::totalTime_data() {
  QTest::addColumn<int>("repeat");
  QTest::addColumn<float>("duration");
  QTest::addColumn<float>("delay");
  QTest::addColumn<float>("total");
  // Total time is repeat x duration + delay, with the delay counted once: 3 x 2 + 0.5 = 6.5. A
  // repeat of 0 means endless and gives a total of 0, even when there is a delay.
  QTest::newRow("three passes and a delay") << 3 << 2.0f << 0.5f << 6.5f;
  QTest::newRow("endless") << 0 << 2.0f << 0.5f << 0.0f;
  QTest::newRow("default") << 1 << 3.0f << 0.0f << 3.0f;
}

void tst_ZnCartoon::totalTime() {
  QFETCH(int, repeat);
  QFETCH(float, duration);
  QFETCH(float, delay);
  QFETCH(float, total);
  ZnCartoon c(kLayer, 0, nullptr);
  c.SetRepeat(repeat);
  c.SetDuration(duration);
  c.SetDelayTime(delay);
  QCOMPARE(c.GetTotalTime(), total);
}

void tst_ZnCartoon::setters() {
  ZnCartoon c(kLayer, 0, nullptr);
  QSignalSpy args(&c, &ZnCartoon::signalArgChanged);
  QSignalSpy ids(&c, &ZnCartoon::SignalIdChanged);

  // The new object starts at 3 s, so the clamp to 0.04 is a change and emits code 1. The call with
  // 0.01 clamps to the value already held and stays silent, and going back to 3 s emits 1 again.
  c.SetDuration(0);
  QCOMPARE(c.GetDuration(), 0.04f);
  c.SetDuration(0.01f);  // clamps to the same value: no change
  c.SetDuration(3.0f);
  c.SetDelayTime(1.5f);
  c.SetDelayTime(1.5f);
  c.SetRepeat(2);
  c.SetRepeat(2);
  c.SetCartoonName("入场");
  c.SetCartoonName("入场");
  QList<int> codes;
  for (const QList<QVariant>& s : args)
    codes << s.at(0).toInt();
  // Codes tell listeners what changed: 1 duration, 2 delay, 4 repeat, 8 name. Each repeated call
  // with an equal value adds nothing, which is why the list has five entries for nine calls.
  QCOMPARE(codes, (QList<int>{1, 1, 2, 4, 8}));

  c.SetCartoonId("{a}");
  c.SetCartoonId("{a}");
  // A new id goes out through its own signal, and setting the same id again is silent.
  QCOMPARE(ids.size(), 1);
  QCOMPARE(ids.at(0).at(0).toString(), QStringLiteral("{a}"));

  args.clear();
  // This setter compares with the stored effect first and does nothing when they are equal.
  // SetEffectArgs makes no such comparison, so the two identical calls below emit code 64 twice.
  c.SetEffectArgsUnformat(stored(c));  // equal to the stored effect
  QCOMPARE(args.size(), 0);
  c.SetEffectArgs(QJsonObject{{"alpha", QJsonArray()}});  // always applies
  c.SetEffectArgs(QJsonObject{{"alpha", QJsonArray()}});
  QCOMPARE(args.size(), 2);
  QCOMPARE(args.at(0).at(0).toInt(), 64);
}

void tst_ZnCartoon::presetChoice() {
  ZnCartoon c(kLayer, 0, nullptr);
  QSignalSpy args(&c, &ZnCartoon::signalArgChanged);
  c.SetOldCartoonType(CG_EFFECT_FLYIN_LEFT, "入场动画");
  QCOMPARE(c.GetEffectName(), QStringLiteral("向右飞入"));
  QCOMPARE(c.GetCartoonGroup(), QStringLiteral("入场动画"));
  // The effect's name comes from the preset, but the animation's own name is separate and keeps
  // its default.
  QCOMPARE(c.GetCartoonName(), QStringLiteral("未命名动画"));
  QCOMPARE(c.GetOldCartoonType(), CG_EFFECT_FLYIN_LEFT);
  QCOMPARE(working(c).value("move").toArray().size(), 1);
  // Choosing the same preset and group again leaves the signal count at one. Code 16 stands for a
  // preset choice.
  c.SetOldCartoonType(CG_EFFECT_FLYIN_LEFT, "入场动画");
  QCOMPARE(args.size(), 1);
  QCOMPARE(args.at(0).at(0).toInt(), 16);

  // A code without a preset row keeps the name; a library effect makes it a keyframe effect again.
  c.SetOldCartoonType(E_CG_EFFECT(111), "入场动画");
  QCOMPARE(c.GetEffectName(), QStringLiteral("向右飞入"));
  c.SetEffectArgsUnformat(QJsonObject{{"name", "库效果"}, {"group", "自定义"}});
  // Setting an effect by its arguments also resets the type code, so the earlier preset code
  // cannot go on steering the path. Code 32 reports this change.
  QCOMPARE(c.GetOldCartoonType(), CG_EFFECT_KEYFRAME);
  QCOMPARE(args.last().at(0).toInt(), 32);
}

void tst_ZnCartoon::presetPaths_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QPointF>("begin");
  QTest::addColumn<QPointF>("end");
  // Entrances end at the layer's centre (300, 250), exits start there, and the last four moving
  // rows cross the page without stopping at it. Only one coordinate changes in a moving row; the
  // other stays at the layer's centre.
  QTest::newRow("101") << 101 << QPointF(-200, 250) << QPointF(300, 250);
  QTest::newRow("102") << 102 << QPointF(2120, 250) << QPointF(300, 250);
  QTest::newRow("103") << 103 << QPointF(300, -50) << QPointF(300, 250);
  QTest::newRow("104") << 104 << QPointF(300, 1130) << QPointF(300, 250);
  QTest::newRow("105") << 105 << QPointF(300, 250) << QPointF(2120, 250);
  QTest::newRow("106") << 106 << QPointF(300, 250) << QPointF(-200, 250);
  QTest::newRow("107") << 107 << QPointF(300, 250) << QPointF(300, 1130);
  QTest::newRow("108") << 108 << QPointF(300, 250) << QPointF(300, -50);
  QTest::newRow("114") << 114 << QPointF(-200, 250) << QPointF(2120, 250);
  QTest::newRow("115") << 115 << QPointF(2120, 250) << QPointF(-200, 250);
  QTest::newRow("116") << 116 << QPointF(300, -50) << QPointF(300, 1130);
  QTest::newRow("117") << 117 << QPointF(300, 1130) << QPointF(300, -50);
  QTest::newRow("0 stands still") << 0 << QPointF(300, 250) << QPointF(300, 250);
  QTest::newRow("111 stands still") << 111 << QPointF(300, 250) << QPointF(300, 250);
}

void tst_ZnCartoon::presetPaths() {
  QFETCH(int, code);
  QFETCH(QPointF, begin);
  QFETCH(QPointF, end);
  ZnCartoon c(kLayer, 0, nullptr);
  // The same group name is passed for every row, entrances and exits alike, so the path has to
  // follow from the code alone.
  c.SetOldCartoonType(E_CG_EFFECT(code), "强调动画");
  const QJsonObject k = firstMove(c);
  QCOMPARE(beginOf(k), begin);
  QCOMPARE(endOf(k), end);
  QCOMPARE(k.value("move_type").toString(), QStringLiteral("move_direct"));
  QCOMPARE(k.value("percent").toDouble(), 1.0);
  // The whole working object is not compared here, so these two checks rule out a curve key on the
  // move and a fade added beside it.
  QVERIFY(!k.contains("effect_curve"));
  QVERIFY(!working(c).contains("alpha"));

  // Played: the layer's centre runs from begin to end over the duration.
  QCOMPARE(c.GetEffect(recordAt(0)).displayRect.center(), begin);
  // 3000 ms is exactly one pass. The end of a pass still belongs to it, so the layer is at the end
  // point and has not jumped back to the start.
  QCOMPARE(c.GetEffect(recordAt(3000)).displayRect.center(), end);
  QCOMPARE(c.GetEffect(recordAt(3000)).displayRect.size(), kLayer.size());
}

void tst_ZnCartoon::fadePresets() {
  ZnCartoon c(kLayer, 0, nullptr);
  c.SetOldCartoonType(CG_EFFECT_FADEIN, "入场动画");
  // The stored alpha runs opposite to opacity: alpha_begin 100 gives opacity 0 at the first frame.
  // The comparison is of the whole working object, so a fade preset must not carry a move segment.
  const QJsonObject fadeIn{{"alpha", QJsonArray{QJsonObject{{"percent", 1.0},
                                                            {"alpha_type", "alpha_0"},
                                                            {"alpha_changesmooth", true},
                                                            {"alpha_begin", 100},
                                                            {"alpha_changevalue", 100},
                                                            {"alpha_max", 100},
                                                            {"alpha_min", 0}}}}};
  QCOMPARE(working(c), fadeIn);
  QCOMPARE(c.GetEffect(recordAt(0)).opacity, 0.0);
  // Halfway through the 3 s default the change is also halfway, which shows that the fade is
  // gradual and not a switch at one end.
  QCOMPARE(c.GetEffect(recordAt(1500)).opacity, 0.5);
  QCOMPARE(c.GetEffect(recordAt(3000)).opacity, 1.0);

  c.SetOldCartoonType(CG_EFFECT_FADEOUT, "出场动画");
  QCOMPARE(c.GetEffectName(), QStringLiteral("淡出"));
  QCOMPARE(c.GetEffect(recordAt(0)).opacity, 1.0);
  QCOMPARE(c.GetEffect(recordAt(3000)).opacity, 0.0);
}

void tst_ZnCartoon::refit() {
  ZnCartoon c(QRectF(100, 100, 200, 50), 0, nullptr);
  c.SetOldCartoonType(CG_EFFECT_FLYIN_LEFT, "入场动画");
  const QJsonObject before = working(c);
  // The difference of 1e-11 on a coordinate of 100 is about 1e-13 in relative terms, so the rect
  // counts as unchanged. The JSON comparison is much stricter, so even a tiny refit of the end
  // point would show.
  c.ChangeSubItemRect(QRectF(100.00000000001, 100, 200, 50));  // equal within 1e-12
  QCOMPARE(working(c), before);

  ZnCartoon moved(kLayer, 0, nullptr);
  moved.SetOldCartoonType(CG_EFFECT_FLYIN_LEFT, "入场动画");
  QSignalSpy args(&moved, &ZnCartoon::signalArgChanged);
  // The new centre is (500 + 200, 200 + 50) = (700, 250). The off-page start stays at -200 because
  // the width has not changed; only the end follows the layer.
  moved.ChangeSubItemRect(QRectF(500, 200, 400, 100));
  QCOMPARE(beginOf(firstMove(moved)), QPointF(-200, 250));
  QCOMPARE(endOf(firstMove(moved)), QPointF(700, 250));
  QCOMPARE(moved.GetEffect(recordAt(3000, QRectF(500, 200, 400, 100))).displayRect.center(),
           QPointF(700, 250));
  // Following the layer is not an edit of the animation, so listeners of signalArgChanged hear
  // nothing.
  QCOMPARE(args.size(), 0);
}

void tst_ZnCartoon::keyframeEffectFitting() {
  ZnCartoon c(kLayer, 0, nullptr);
  const QJsonObject effect{{"id", "{e}"},
                           {"name", "左右"},
                           {"group", "自定义"},
                           {"move", QJsonArray{directMove(1.0, {-50, 0}, {50, 0})}},
                           {"rotation", QJsonArray()}};
  c.SetEffectArgsUnformat(effect);
  // Fitting must leave the stored effect alone. Its offsets -50 and 50 become 300 - 50 = 250 and
  // 300 + 50 = 350 in the working copy only, so a later refit can start again from the offsets.
  QCOMPARE(stored(c), effect);
  QCOMPARE(beginOf(firstMove(c)), QPointF(250, 250));
  QCOMPARE(endOf(firstMove(c)), QPointF(350, 250));
  // Kinds other than move, and keys such as the name, are carried over into the working copy, even
  // when the kind's array is empty.
  QCOMPARE(working(c).value("rotation"), QJsonValue(QJsonArray()));
  QCOMPARE(working(c).value("name").toString(), QStringLiteral("左右"));
  QCOMPARE(c.GetEffect(recordAt(1500)).displayRect.center(), QPointF(300, 250));

  c.SetEffectArgsUnformat(QJsonObject{{"name", "只有透明"}, {"alpha", QJsonArray()}});
  // An effect without a move key gets an empty move array here, so the moves of the effect set
  // before it cannot linger.
  QCOMPARE(working(c).value("move"), QJsonValue(QJsonArray()));
}

void tst_ZnCartoon::readsNumbersOrText() {
  ZnCartoon c(kLayer, 0, nullptr);
  QSignalSpy args(&c, &ZnCartoon::signalArgChanged);
  // Numbers are accepted as JSON numbers or as text. A code that is not a number falls back to the
  // keyframe type.
  c.JsonToObject(QJsonObject{{"duration", 2},
                             {"repeat", "3"},
                             {"effecttype", "abc"},
                             {"delaytime", "0.5"},
                             {"layerIndex", "7"}});
  QCOMPARE(c.GetDuration(), 2.0f);
  QCOMPARE(c.GetRepeat(), 3);
  QCOMPARE(c.GetDelayTime(), 0.5f);
  QCOMPARE(c.GetOldCartoonType(), CG_EFFECT_KEYFRAME);
  QCOMPARE(c.ObjectToJson().value("layerIndex").toInt(), 7);
  // The constructor made an id, but loading replaces it with what the element holds, and an absent
  // id becomes empty text.
  QCOMPARE(c.GetCartoonId(), QString());
  QCOMPARE(args.size(), 1);
  // Loading reports once, with -1 for everything, instead of one code per key.
  QCOMPARE(args.at(0).at(0).toInt(), -1);
}

void tst_ZnCartoon::integerKeys_data() {
  QTest::addColumn<QJsonObject>("element");
  QTest::addColumn<int>("repeat");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("effectName");
  // An older-format fly-out is renamed after its preset; one of the current
  // format keeps the name it was stored with.
  const QJsonObject oldFlyOut{{"name", "旧名"}, {"move_b_pos_x", 0}};
  // A repeat that is not whole reads as 0, the same as an absent one, and 0 means endless. The
  // other rows leave repeat out and so expect 0 too.
  QTest::newRow("repeat 2.5 is not whole")
      << QJsonObject{{"repeat", 2.5}, {"cartoonVersion", 1}} << 0 << 9999 << "";
  // The two ways of writing 101.5 end differently. As a JSON number it is not whole and gives 0;
  // as text it does not convert and gives 9999, as empty text, null and an absent key do.
  QTest::newRow("code 101.5 is a number, not whole")
      << QJsonObject{{"effecttype", 101.5}, {"cartoonVersion", 1}} << 0 << 0 << "";
  QTest::newRow("code text 101.5 does not convert")
      << QJsonObject{{"effecttype", "101.5"}, {"cartoonVersion", 1}} << 0 << 9999 << "";
  QTest::newRow("code empty text")
      << QJsonObject{{"effecttype", ""}, {"cartoonVersion", 1}} << 0 << 9999 << "";
  QTest::newRow("code null") << QJsonObject{{"effecttype", QJsonValue()}, {"cartoonVersion", 1}}
                             << 0 << 9999 << "";
  // Versions from 1 upwards, whole or not, count as current, so the stored name survives. Text
  // that is no number falls to the older format, where code 105 takes the preset's name.
  QTest::newRow("version 1.5 is the current format")
      << QJsonObject{{"effecttype", "105"}, {"effectargs", oldFlyOut}, {"cartoonVersion", 1.5}} << 0
      << 105 << "旧名";
  QTest::newRow("version text 2 is the current format")
      << QJsonObject{{"effecttype", "105"}, {"effectargs", oldFlyOut}, {"cartoonVersion", "2"}} << 0
      << 105 << "旧名";
  QTest::newRow("version text that is no number is the older format")
      << QJsonObject{{"effecttype", "105"}, {"effectargs", oldFlyOut}, {"cartoonVersion", "v1"}}
      << 0 << 105 << "向右飞出";
}

void tst_ZnCartoon::integerKeys() {
  QFETCH(QJsonObject, element);
  QFETCH(int, repeat);
  QFETCH(int, code);
  QFETCH(QString, effectName);
  ZnCartoon c(kLayer, 0, nullptr);
  c.JsonToObject(element);
  QCOMPARE(c.GetRepeat(), repeat);
  QCOMPARE(int(c.GetOldCartoonType()), code);
  QCOMPARE(c.GetEffectName(), effectName);
}

void tst_ZnCartoon::nonFiniteDelaysFromFilesReadAsZero_data() {
  QTest::addColumn<QJsonValue>("delay");
  QTest::newRow("not a number") << QJsonValue("nan");
  // 1e40 is a valid double but exceeds the largest float, about 3.4e38, so narrowing it would give
  // infinity. The delay is therefore judged as a float and not as the double in the file.
  QTest::newRow("beyond a float") << QJsonValue(1e40);
  QTest::newRow("below a float") << QJsonValue("-1e40");
}

void tst_ZnCartoon::nonFiniteDelaysFromFilesReadAsZero() {
  QFETCH(QJsonValue, delay);
  ZnCartoon c(kLayer, 0, nullptr);
  QJsonObject element = currentElement(QJsonObject{{"name", "延迟"}});
  element.insert("delaytime", delay);
  c.JsonToObject(element);
  QCOMPARE(c.GetDelayTime(), 0.0f);
  QCOMPARE(c.GetTotalTime(), 3.0f);
  // A delay that was not finite would spoil the time mapping. With 0 in its place, 1500 ms stays
  // 1500 ms.
  QCOMPARE(c.GetEffect(recordAt(1500)).time, qint64(1500));
}

void tst_ZnCartoon::shortDurationsFromFilesAreClamped_data() {
  QTest::addColumn<QJsonValue>("duration");
  QTest::newRow("negative") << QJsonValue(-1.0);
  // 0.0001 s is a tenth of a millisecond. It is above zero, yet its whole milliseconds are 0, so
  // testing for a positive duration would not be enough.
  QTest::newRow("below a millisecond") << QJsonValue(0.0001);
  QTest::newRow("zero text") << QJsonValue("0");
  QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
  QTest::newRow("not a number") << QJsonValue("nan");
}

void tst_ZnCartoon::shortDurationsFromFilesAreClamped() {
  QFETCH(QJsonValue, duration);
  ZnCartoon c(kLayer, 0, nullptr);
  QJsonObject element = currentElement(
      QJsonObject{{"name", "短"}, {"alpha", QJsonArray{QJsonObject{{"percent", 1.0}}}}});
  if (duration.isUndefined()) {
    element.remove("duration");
  } else {
    element.insert("duration", duration);
  }
  c.JsonToObject(element);
  QCOMPARE(c.GetDuration(), ZnCartoon::kMinDurationS);
  // The per-pass wrap divides by the pass's whole milliseconds (40).
  QCOMPARE(c.GetEffect(recordAt(1000)).progress, 1.0);
  // 1010 ms is 10 ms into a pass, so progress is 10 / 40 = 0.25. The expected value repeats the
  // divisions in float, because QCOMPARE on doubles is tighter than float rounding.
  QCOMPARE(c.GetEffect(recordAt(1010)).progress, double(10.0f / 0.04f / 1000.0f));
}

void tst_ZnCartoon::olderFormat() {
  // Straight moves between page points: never fitted to the layer.
  ZnCartoon straight(kLayer, 0, nullptr);
  // No cartoonVersion key, so this is read as the older format. Its single move sits directly in
  // effectargs as four numbers, without a move array.
  straight.JsonToObject(QJsonObject{{"duration", "2"},
                                    {"repeat", "1"},
                                    {"effecttype", "112"},
                                    {"effectargs", QJsonObject{{"name", "直线"},
                                                               {"move_b_pos_x", 10},
                                                               {"move_b_pos_y", 20},
                                                               {"move_e_pos_x", 300},
                                                               {"move_e_pos_y", 20}}}});
  QCOMPARE(straight.GetOldCartoonType(), CG_EFFECT_MOVE_OLD1);
  QCOMPARE(straight.GetEffectName(), QStringLiteral("直线"));
  QCOMPARE(straight.GetEffect(recordAt(0)).displayRect.center(), QPointF(10, 20));
  QCOMPARE(straight.GetEffect(recordAt(2000)).displayRect.center(), QPointF(300, 20));
  const QJsonObject before = working(straight);
  // A refit here would shift the path to the new centre (25, 25). The working copy and the played
  // end point both have to stay as they were.
  straight.ChangeSubItemRect(QRectF(0, 0, 50, 50));
  QCOMPARE(working(straight), before);
  QCOMPARE(straight.GetEffect(recordAt(2000, QRectF(0, 0, 50, 50))).displayRect.center(),
           QPointF(300, 20));

  ZnCartoon noPosition(kLayer, 0, nullptr);
  noPosition.JsonToObject(
      QJsonObject{{"effecttype", "105"}, {"effectargs", QJsonObject{{"name", "旧名"}}}});
  // Without stored position keys an older element is not taken as a preset, whatever its code. It
  // becomes a keyframe effect and keeps its name.
  QCOMPARE(noPosition.GetOldCartoonType(), CG_EFFECT_KEYFRAME);
  QCOMPARE(noPosition.GetEffectName(), QStringLiteral("旧名"));

  ZnCartoon flyOut(kLayer, 0, nullptr);
  flyOut.JsonToObject(QJsonObject{
      {"effecttype", "105"}, {"effectargs", QJsonObject{{"name", "旧名"}, {"move_b_pos_x", 0}}}});
  QCOMPARE(flyOut.GetOldCartoonType(), CG_EFFECT_FLYOUT_RIGHT);
  QCOMPARE(flyOut.GetEffectName(), QStringLiteral("向右飞出"));
  // The stored begin x of 0 only marks the element as a preset. The path is computed afresh, so
  // the layer leaves at 1920 + 200 = 2120.
  QCOMPARE(endOf(firstMove(flyOut)), QPointF(2120, 250));

  // Older animations of one name each keep their own points, although the
  // library already holds that name with the same (absent) kind arrays.
  ZnCartoon sameName(kLayer, 0, nullptr);
  sameName.JsonToObject(QJsonObject{{"duration", "2"},
                                    {"effecttype", "112"},
                                    {"effectargs", QJsonObject{{"name", "直线"},
                                                               {"move_b_pos_x", 40},
                                                               {"move_b_pos_y", 50},
                                                               {"move_e_pos_x", 60},
                                                               {"move_e_pos_y", 70}}}});
  QCOMPARE(sameName.GetEffect(recordAt(0)).displayRect.center(), QPointF(40, 50));
  QCOMPARE(sameName.GetEffect(recordAt(2000)).displayRect.center(), QPointF(60, 70));

  ZnCartoon fade(kLayer, 0, nullptr);
  fade.JsonToObject(
      QJsonObject{{"effecttype", "109"}, {"effectargs", QJsonObject{{"move_b_pos_x", 0}}}});
  QCOMPARE(fade.GetEffectName(), QStringLiteral("淡入"));
  QCOMPARE(
      working(fade).value("alpha").toArray().first().toObject().value("alpha_begin").toDouble(),
      100.0);

  ZnCartoon notWhole(kLayer, 0, nullptr);
  notWhole.JsonToObject(
      QJsonObject{{"effecttype", "113"}, {"effectargs", QJsonObject{{"move_b_pos_x", 12.5}}}});
  // A begin position of 12.5 is not whole and does not count as a position, so code 113 becomes a
  // keyframe effect just as an absent position would make it.
  QCOMPARE(notWhole.GetOldCartoonType(), CG_EFFECT_KEYFRAME);

  // The current format fits a preset afresh, whatever working copy it carried.
  ZnCartoon current(kLayer, 0, nullptr);
  QJsonObject element =
      currentElement(QJsonObject{{"group", "入场动画"}, {"name", "向右飞入"}}, "101");
  // The points (1, 1) and (2, 2) match no preset, so their survival would show at once in the
  // begin point.
  element.insert("effectargs2", QJsonObject{{"move", QJsonArray{directMove(1, {1, 1}, {2, 2})}}});
  current.JsonToObject(element);
  QCOMPARE(beginOf(firstMove(current)), QPointF(-200, 250));
  QCOMPARE(current.GetCartoonId(), QStringLiteral("{id}"));
  QCOMPARE(current.GetCartoonName(), QStringLiteral("动画"));
}

void tst_ZnCartoon::oddStoredValues_data() {
  QTest::addColumn<QJsonObject>("element");
  QJsonObject wrongTypes = currentElement(QJsonObject{{"name", "怪"}});
  wrongTypes.insert("duration", QJsonArray{1, 2});
  wrongTypes.insert("delaytime", QJsonObject{{"a", 1}});
  wrongTypes.insert("effectargs", QJsonArray{1});
  QTest::newRow("wrong JSON types") << wrongTypes;
  // Each entry breaks a different assumption: array items that are no objects, a negative radius,
  // shares and changes far out of range, and text where an array is expected.
  QTest::newRow("junk keyframes") << currentElement(QJsonObject{
      {"name", "杂"},
      {"move",
       QJsonArray{
           1, "x",
           QJsonObject{{"move_type", "move_arc"}, {"percent", 1e300}, {"move_arc_radius", -5}}}},
      {"alpha",
       QJsonArray{QJsonObject{{"percent", -2}, {"alpha_changevalue", 1e300}, {"alpha_max", 1}}}},
      {"morph", QJsonArray{QJsonObject{
                    {"morph_type", "morph_size"}, {"percent", 0.5}, {"morph_other_end", 1e300}}}},
      {"rotation", "none"}});
  QJsonObject huge = currentElement(
      QJsonObject{{"name", "长"}, {"move", QJsonArray{directMove(1, {0, 0}, {1e300, 0})}}});
  // 1e30 still fits a float, so these two values get past a check for infinity and reach the time
  // arithmetic.
  huge.insert("duration", "1e30");
  huge.insert("delaytime", "-1e30");
  QTest::newRow("huge numbers") << huge;
}

void tst_ZnCartoon::oddStoredValues() {
  QFETCH(QJsonObject, element);
  ZnCartoon c(kLayer, 0, nullptr);
  c.JsonToObject(element);
  // The times cover the start, an early frame, the middle and end of a 3 s pass, and 2^40 ms,
  // about 35 years. They run on one object, so segment state left by one frame is carried to the
  // next.
  for (qint64 t : {qint64(0), qint64(17), qint64(1500), qint64(3000), qint64(1) << 40}) {
    const ZnCG_NS::ZnCGItemImage r = c.GetEffect(recordAt(t));
    QVERIFY(r.time >= 0);
    // NaN fails both comparisons, so this also catches a progress that is not a number.
    QVERIFY(r.progress >= 0.0 && r.progress <= 1.0);
  }
  QVERIFY(std::isfinite(c.GetDuration()) && c.GetDuration() >= ZnCartoon::kMinDurationS);
}

void tst_ZnCartoon::libraryRegistration() {
  // Ids are treated as plain text here; this one is not a UUID and is still kept.
  const QJsonObject effect{{"id", "{lib-a}"},
                           {"name", "登记效果"},
                           {"group", "自定义"},
                           {"move", QJsonArray{directMove(1.0, {0, 0}, {10, 0})}}};
  ZnCartoon first(kLayer, 0, nullptr);
  first.JsonToObject(currentElement(effect));
  QCOMPARE(libraryNames().count("登记效果"), 1);

  // The same kinds under the same name: nothing is added, the library's id is taken.
  QJsonObject sameContent = effect;
  sameContent.insert("id", "{lib-b}");
  ZnCartoon second(kLayer, 0, nullptr);
  second.JsonToObject(currentElement(sameContent));
  QCOMPARE(libraryNames().count("登记效果"), 1);
  // Adopting the library's id lets both animations refer to the same row, although the second one
  // arrived with its own.
  QCOMPARE(stored(second).value("id").toString(), QStringLiteral("{lib-a}"));

  // Different kinds under the same name: added under a free name.
  QJsonObject different = effect;
  different.insert("id", "{lib-c}");
  // Only the end point differs, 99 instead of 10. That is enough to count as another effect, so
  // the name gets a suffix and the existing row is left as it was.
  different.insert("move", QJsonArray{directMove(1.0, {0, 0}, {99, 0})});
  ZnCartoon third(kLayer, 0, nullptr);
  third.JsonToObject(currentElement(different));
  QCOMPARE(third.GetEffectName(), QStringLiteral("登记效果(1)"));
  QCOMPARE(libraryNames().count("登记效果(1)"), 1);

  // A preset's {group, name} is no stored effect: a row of it would carry no
  // id and could never be deleted.
  const QJsonObject preset{{"group", "入场动画"}, {"name", "向左飞入"}};
  ZnCartoon fly(kLayer, 0, nullptr);
  fly.JsonToObject(currentElement(preset, "102"));
  QCOMPARE(libraryNames().count("向左飞入"), 0);
  // The stored effect must also stay as just these two keys: a preset is identified by its code,
  // so no id is added.
  QCOMPARE(stored(fly), preset);

  // A keyframe effect without an id is stored under a fresh one, once.
  QJsonObject anonymous = effect;
  anonymous.remove("id");
  anonymous.insert("name", "无名效果");
  ZnCartoon bare(kLayer, 0, nullptr);
  bare.JsonToObject(currentElement(anonymous));
  const QString id = stored(bare).value("id").toString();
  QVERIFY2(!QUuid::fromString(id).isNull(), qPrintable(id));
  ZnCartoon again(kLayer, 0, nullptr);
  again.JsonToObject(currentElement(anonymous));
  // The second load finds the row by name and content and takes its id. A fresh id on each load
  // would add a row every time a file is opened.
  QCOMPARE(stored(again).value("id").toString(), id);
  QCOMPARE(libraryNames().count("无名效果"), 1);
  // The row must contain the generated id as well, or the animation and its library entry would
  // differ.
  QCOMPARE(QJsonDocument::fromBinaryData(
               QByteArray::fromBase64(ZnCGGlobalSetting::instance().GetEffectbyId(id)))
               .object(),
           stored(bare));
  // Deleting by id works only because the anonymous effect was given one. The lookup above has to
  // come first, as the row is gone afterwards.
  QVERIFY(ZnCGGlobalSetting::instance().DelEffectbyId(id));
  QCOMPARE(libraryNames().count("无名效果"), 0);
}

void tst_ZnCartoon::timeMapping_data() {
  QTest::addColumn<qint64>("time");
  QTest::addColumn<qint64>("mapped");
  QTest::addColumn<double>("progress");
  // Duration 3 s, delay 1 s.
  QTest::newRow("inside the delay") << qint64(500) << qint64(0) << 0.0;
  // The delay is taken off first: 4000 - 1000 = 3000, which is the end of the pass and not the
  // start of the next. Likewise 7000 gives 6000 and maps to 3000, while 7001 gives 6001 and maps
  // to 1.
  QTest::newRow("end of the first pass") << qint64(4000) << qint64(3000) << 1.0;
  QTest::newRow("second pass") << qint64(5500) << qint64(1500) << 0.5;
  QTest::newRow("end of the second pass") << qint64(7000) << qint64(3000) << 1.0;
  QTest::newRow("a millisecond into the third")
      << qint64(7001) << qint64(1) << double(1.0f / 3.0f / 1000.0f);
}

void tst_ZnCartoon::timeMapping() {
  QFETCH(qint64, time);
  QFETCH(qint64, mapped);
  QFETCH(double, progress);
  ZnCartoon c(kLayer, 0, nullptr);
  // Repeat stays at its default of 1, yet the rows reach a third pass. GetEffect wraps by duration
  // without looking at the repeat count, so a caller who wants an end has to use GetTotalTime.
  c.SetDelayTime(1.0f);
  ZnCG_NS::ZnCGItemImage in = recordAt(time);
  // Values other than the defaults, so that a kind without segments resetting its field to 0 would
  // be noticed.
  in.angle = 33;
  in.shaderArgs[5] = 9;
  // Without segments only the time and the progress change.
  const ZnCG_NS::ZnCGItemImage out = c.GetEffect(in);
  QCOMPARE(out.time, mapped);
  QCOMPARE(out.progress, progress);
  QCOMPARE(out.displayRect, in.displayRect);
  QCOMPARE(out.opacity, in.opacity);
  QCOMPARE(out.angle, in.angle);
  QCOMPARE(out.shaderArgs[5], 9);
}

void tst_ZnCartoon::segmentWalk() {
  ZnCartoon c(kLayer, 0, nullptr);
  c.SetDuration(4.0f);
  // In a 4 s pass the shares 0.25 and 0.5 give segments of 1000 and 2000 ms, so nothing covers the
  // last 1000 ms. The y values 0 and 100 show which segment is playing.
  c.SetEffectArgs(QJsonObject{{"move", QJsonArray{directMove(0.25, {0, 0}, {1000, 0}),
                                                  directMove(0.5, {0, 100}, {2000, 100})}}});
  struct Step {
    qint64 time;
    qint64 segmentTime;
    QPointF centre;
  };
  // The order of the steps matters, because GetEffect remembers the segment reached by the
  // previous frame. After 3500, asking for 2500 shows the start of the first segment; only the
  // next frame, 2600, walks on to 2600 - 1000 = 1600 in the second.
  const Step steps[] = {
      {1000, 1000, {1000, 0}},                               // a segment's end belongs to it
      {1001, 1, {1, 100}},       {3500, 2000, {2000, 100}},  // segments ran out: the last one's end
                                                             // holds
      {2500, 0, {0, 0}},  // time went back: start over for this frame
      {2600, 1600, {1600, 100}}, {500, 0, {0, 0}},          {517, 517, {517, 0}},
  };
  // Each move runs one pixel per millisecond, so the centre shows the time
  // inside its segment; the record leaves with the animation's time, which
  // the (empty) shader kind, evaluated last, sets again.
  for (const Step& s : steps) {
    const ZnCG_NS::ZnCGItemImage r = c.GetEffect(recordAt(s.time));
    // The x value is checked first and with ==, so a slip of one millisecond is reported together
    // with its frame time. The second check then adds y, and with it the segment.
    QVERIFY2(r.displayRect.center().x() == double(s.segmentTime),
             qPrintable(QString("at %1: %2").arg(s.time).arg(r.displayRect.center().x())));
    QVERIFY2(r.displayRect.center() == s.centre, show(r.displayRect.center()));
    QCOMPARE(r.time, s.time);
  }
}

void tst_ZnCartoon::segmentsBeyondThePass_data() {
  // Duration 2.5 s; rotation segments of 1250 ms (holding 10 degrees) and
  // 1750 ms (0 to 350 degrees), the second cut off where the pass ends.
  QTest::addColumn<qint64>("time");
  QTest::addColumn<double>("angle");
  QTest::newRow("end of the first") << qint64(1250) << 10.0;
  // The second segment turns 350 degrees in 1750 ms, or 0.2 per millisecond. One millisecond in
  // gives 0.2, and the pass ends after 1250 ms of it at 250 degrees.
  QTest::newRow("start of the second") << qint64(1251) << 0.2;
  QTest::newRow("end of the pass") << qint64(2500) << 250.0;
  // 2501 wraps to 1 ms and falls in the first segment again; the 500 ms of the second that did not
  // fit are dropped, not carried over.
  QTest::newRow("next pass") << qint64(2501) << 10.0;
}

void tst_ZnCartoon::segmentsBeyondThePass() {
  QFETCH(qint64, time);
  QFETCH(double, angle);
  // A new object for each row means the walk starts at the first segment, so a late time has to
  // pass over it within a single call.
  ZnCartoon c(kLayer, 0, nullptr);
  c.SetDuration(2.5f);
  const auto turn = [](double percent, int begin, int change) {
    return QJsonObject{{"percent", percent},
                       {"rotation_type", "rotation_0"},
                       {"rotation_begin", begin},
                       {"rotation_changevalue", change}};
  };
  // The shares add up to 1.2 and are not scaled down to 1: each segment's length is its own share
  // of the 2500 ms pass.
  c.SetEffectArgs(QJsonObject{{"rotation", QJsonArray{turn(0.5, 10, 0), turn(0.7, 0, 350)}}});
  const double got = c.GetEffect(recordAt(time)).angle;
  QVERIFY2(std::fabs(got - angle) < 1e-9, qPrintable(QString::number(got)));
}

void tst_ZnCartoon::alphaOnlyTouchesOpacity() {
  ZnCartoon c(kLayer, 0, nullptr);
  c.SetEffectArgs(QJsonObject{{"alpha", QJsonArray{QJsonObject{{"percent", 1.0},
                                                               {"alpha_begin", 0},
                                                               {"alpha_changevalue", 100},
                                                               {"alpha_changesmooth", true},
                                                               {"alpha_max", 100}}}}});
  ZnCG_NS::ZnCGItemImage in = recordAt(1500);
  in.angle = 20;
  in.shaderType = 3;
  // The fade multiplies the opacity the record came with: halfway it is 0.5, and 0.8 x 0.5 = 0.4.
  // Setting it outright would give 0.5.
  in.opacity = 0.8;
  const ZnCG_NS::ZnCGItemImage out = c.GetEffect(in);
  QCOMPARE(out.opacity, 0.4);
  QCOMPARE(out.displayRect, in.displayRect);
  QCOMPARE(out.angle, 20.0);
  QCOMPARE(out.shaderType, 3);
}

void tst_ZnCartoon::sizeMorphAboutCentre() {
  // The odd width makes the half-way size fractional, which brings the rounding into play.
  const QRectF layer(10, 20, 101, 40);
  ZnCartoon c(layer, 0, nullptr);
  c.SetEffectArgs(QJsonObject{{"morph", QJsonArray{QJsonObject{{"percent", 1.0},
                                                               {"morph_type", "morph_size"},
                                                               {"morph_size_begin", 100},
                                                               {"morph_other_end", 100}}}}});
  const ZnCG_NS::ZnCGItemImage half = c.GetEffect(recordAt(1500, layer));
  // The end value is added to the begin value, so the scale runs from 100 to 200 percent. Halfway,
  // 101 x 1.5 = 151.5 is rounded to 152 and 40 x 1.5 is 60.
  QCOMPARE(half.displayRect.size(), QSizeF(152, 60));
  // The size is rounded but the centre is not: it stays at (60.5, 40), which puts the left edge at
  // 60.5 - 76 = -15.5.
  QCOMPARE(half.displayRect.center(), layer.center());
  QCOMPARE(c.GetEffect(recordAt(3000, layer)).displayRect.size(), QSizeF(202, 80));
}

void tst_ZnCartoon::preview_data() {
  QTest::addColumn<bool>("on");
  QTest::addColumn<bool>("global");
  QTest::addColumn<bool>("mark");
  QTest::addColumn<int>("status");
  QTest::addColumn<bool>("onPreview");
  // Status 0 is off, 1 the whole page and 2 the selection. The mark matters only for a selection;
  // with preview off, the global flag is ignored.
  QTest::newRow("whole page") << true << true << false << 1 << true;
  QTest::newRow("selected, marked") << true << false << true << 2 << true;
  QTest::newRow("selected, not marked") << true << false << false << 2 << false;
  QTest::newRow("off clears the mark") << false << true << true << 0 << false;
}

void tst_ZnCartoon::preview() {
  QFETCH(bool, on);
  QFETCH(bool, global);
  QFETCH(bool, mark);
  QFETCH(int, status);
  QFETCH(bool, onPreview);
  ZnCartoon c(kLayer, 0, nullptr);
  QSignalSpy running(&c, &ZnCartoon::SignalRunningStatus);
  // The mark is set before the preview starts, so in the last row there is one to clear.
  c.SetPreviewMark(mark);
  c.slotParentPreView(on, global);
  QCOMPARE(c.GetPreviewStatus(), status);
  QCOMPARE(c.IsOnPreView(), onPreview);
  if (!on)
    QVERIFY(!c.GetPreviewMark());
  // Setting a mark that is already false emits nothing, so unmarked rows count only the preview
  // call. Clearing the mark in the last row adds no further signal beyond the two.
  QCOMPARE(running.size(), mark ? 2 : 1);
}

void tst_ZnCartoon::framesWhileEditing() {
  // The compositor evaluates frames while the editor rebuilds the segments.
  ZnCartoon c(kLayer, 0, nullptr);
  const QJsonObject effect{
      {"name", "编辑中"},
      {"move", QJsonArray{directMove(0.5, {0, 0}, {10, 0}), directMove(0.5, {10, 0}, {0, 0})}},
      {"alpha",
       QJsonArray{QJsonObject{{"percent", 1.0}, {"alpha_changevalue", 50}, {"alpha_max", 100}}}}};
  std::atomic<bool> stop{false};
  std::atomic<long> frames{0};
  std::thread compositor([&] {
    qint64 t = 0;
    while (!stop.load()) {
      const ZnCG_NS::ZnCGItemImage r = c.GetEffect(recordAt(t));
      // Written as a negated range so that NaN is caught too. qFatal ends the process, whereas a
      // failing QVERIFY would only return from this lambda and let the edits go on.
      if (!(r.opacity >= 0.0 && r.opacity <= 1.0))
        qFatal("opacity out of range");
      // Steps of 17 ms up to 5000 run past the end of both durations, so the thread also wraps
      // passes and sends time backwards.
      t = (t + 17) % 5000;
      frames.fetch_add(1);
    }
  });
  // Waits for the first finished frame; otherwise the edits could be over before the thread has
  // started, and nothing would overlap.
  while (frames.load() == 0)
    std::this_thread::yield();
  // No QVERIFY or QCOMPARE may stand between starting the thread and joining it. They return on
  // failure, and destroying a thread that has not been joined ends the program.
  for (int i = 0; i < 300; ++i) {
    c.SetDuration(i % 2 ? 2.0f : 3.0f);
    c.SetDelayTime(float(i % 3) * 0.1f);
    // Alternates between an effect with two moves and a fade and one with no segments, so the
    // compositor can find its current segment gone at the next frame.
    c.SetEffectArgsUnformat(i % 2 ? effect : QJsonObject{{"name", "空"}});
    // The offset grows by one pixel each time, so from the second round on the rect really differs
    // and the moves are fitted again.
    c.ChangeSubItemRect(kLayer.translated(i, 0));
  }
  stop.store(true);
  // The thread uses c and both atomics by reference, so it has to finish before they go out of
  // scope. Reaching this point without an abort is what the test checks.
  compositor.join();
}

// Supplies main with a QCoreApplication and no window system. The moc include after it is needed
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(tst_ZnCartoon)
#include "tst_ZnCartoon.moc"
