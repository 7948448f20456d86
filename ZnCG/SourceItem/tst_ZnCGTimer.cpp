/*
 * Checks the timer layer on two levels: a bare ZnCGTimerBuilder turns milliseconds into text, and
 * a ZnCGTimer on a recording device shows, signals, loads and saves that text. The data-driven
 * tests feed rows of role, format and time to one check. The layer tests follow the path from a
 * setter, which stores its value and signals, to the next frame, which makes the text and paints
 * it if it differs from the last. The tests share one device, so those that count texture writes
 * clear its log first.
 */
#include "SourceItem/ZnCGTimer.h"
#include "testsupport/ZnCGTestHelpers.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using ZnCG_NS::CG_Update_Level;
using ZnCGTest::frame;
using ZnCGTest::levels;

namespace {

constexpr qint64 kH = ZnCGTimerBuilder::kHourMs;
constexpr qint64 kM = ZnCGTimerBuilder::kMinuteMs;
constexpr qint64 kS = ZnCGTimerBuilder::kSecondMs;
constexpr qint64 kD = ZnCGTimerBuilder::kDayMs;

// One entry of the older TimerInfo array. The rows below use type 0 for days, 1 for hours, 2 for
// minutes, 3 for seconds and 4 for milliseconds; 9 is skipped on loading.
QJsonObject oldUnit(int type, int value) {
  return QJsonObject{{"timerWidgetType", type}, {"value", value}};
}

}  // namespace

class tst_ZnCGTimer : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs the private slots in the order declared, with initTestCase() ahead of the tests,
  // and repeats a test for each row of the slot that has its name plus _data.
  void initTestCase();

  void formats_data();
  void formats();
  void counting_data();
  void counting();
  void maximumFollowsTheRole_data();
  void maximumFollowsTheRole();
  void settersReportContentOnly();
  void beginTickClampedToTheMaximum();
  void narrowerRoleKeepsTheBegin();
  void framesPaintWhenTheTextChanges();
  void drawTextShowsUntilTheTimerChanges();
  void storedForms_data();
  void storedForms();
  void storedFormRoundTrip();

 private:
  ZnRender::RecordingDevice device_;
};

void tst_ZnCGTimer::initTestCase() {
  ZnTest::PrepareAppDir();
  // QSignalSpy stores signal arguments as QVariants, so the enum has to be known to the meta-type
  // system under its qualified name before the first spy is made.
  qRegisterMetaType<CG_Update_Level>("ZnCG_NS::CG_Update_Level");
}

// The role is a bit set: 16 days, 8 hours, 4 minutes, 2 seconds, 1 milliseconds. The largest
// chosen unit takes in what lies above it, so 3,723,004 ms reads 62:03 in role 6 and 3723秒 in role
// 2. What is smaller than the last chosen unit is cut off: 3 days 5 hours reads 3天 in role 16.
void tst_ZnCGTimer::formats_data() {
  QTest::addColumn<int>("role");
  QTest::addColumn<int>("format");
  QTest::addColumn<qint64>("value");
  QTest::addColumn<QString>("text");
  const qint64 v = kH + 2 * kM + 3 * kS + 4;
  QTest::newRow("14 colons") << 14 << 0 << v << "01:02:03";
  QTest::newRow("14 words") << 14 << 1 << v << "1时2分3秒";
  QTest::newRow("14 bare colons") << 14 << 2 << v << "1:2:3";
  QTest::newRow("14 padded words") << 14 << 3 << v << "01时02分03秒";
  QTest::newRow("15 colons") << 15 << 0 << v << "01:02:03:004";
  QTest::newRow("15 padded words") << 15 << 3 << v << "01时02分03秒004毫秒";
  // Format 7 is outside the four known ones: units are padded to two digits, so 4 ms reads 04 and
  // not 004, and a colon follows the last one too.
  QTest::newRow("other format keeps the colon") << 15 << 7 << v << "01:02:03:04:";
  QTest::newRow("minutes carry the hours") << 6 << 0 << v << "62:03";
  QTest::newRow("days and hours") << 24 << 3 << (kD + kH) << "01天01时";
  QTest::newRow("days carry everything") << 16 << 1 << (3 * kD + 5 * kH) << "3天";
  QTest::newRow("milliseconds only") << 1 << 0 << qint64(999) << "999";
  QTest::newRow("no units") << 0 << 0 << v << "";
  QTest::newRow("high bits add nothing") << (0xE0 | 2) << 1 << v << "3723秒";
}

void tst_ZnCGTimer::formats() {
  QFETCH(int, role);
  QFETCH(int, format);
  QFETCH(qint64, value);
  QFETCH(QString, text);
  ZnCGTimerBuilder builder;
  builder.setDisplayRole(quint8(role));
  builder.setFormatType(format);
  QCOMPARE(builder.formatTime(value), text);
}

void tst_ZnCGTimer::counting_data() {
  QTest::addColumn<int>("rise");
  QTest::addColumn<int>("role");
  QTest::addColumn<int>("format");
  QTest::addColumn<qint64>("begin");
  QTest::addColumn<qint64>("layerMs");
  QTest::addColumn<QString>("text");
  // 359,999,999 ms is 100 hours less 1 ms, the maximum of role 14, so counting up stops at
  // 99:59:59.
  QTest::newRow("up at the end") << 0 << 14 << 0 << qint64(0) << qint64(359999999) << "99:59:59";
  QTest::newRow("up beyond the end")
      << 0 << 14 << 0 << qint64(0) << qint64(500000000) << "99:59:59";
  QTest::newRow("up from a begin") << 0 << 6 << 0 << qint64(10 * kS) << qint64(5 * kS) << "00:15";
  // Counting up has no lower limit: a begin of -5 s plus 2 s of layer time gives -3 s.
  QTest::newRow("up from below 0") << 0 << 2 << 1 << qint64(-5 * kS) << qint64(2 * kS) << "-3秒";
  QTest::newRow("down at 0") << 1 << 2 << 1 << qint64(10000) << qint64(0) << "10秒";
  QTest::newRow("down at the end") << 1 << 2 << 1 << qint64(10000) << qint64(10000) << "0秒";
  QTest::newRow("down never negative") << 1 << 2 << 1 << qint64(10000) << qint64(99999) << "0秒";
  // Rise type 2 shows the layer time itself: the begin of 5 s is not added, and 123 hours pass the
  // 100-hour limit of role 14.
  QTest::newRow("layer time unclamped")
      << 2 << 14 << 0 << qint64(5 * kS) << qint64(123 * kH) << "123:00:00";
}

void tst_ZnCGTimer::counting() {
  QFETCH(int, rise);
  QFETCH(int, role);
  QFETCH(int, format);
  QFETCH(qint64, begin);
  QFETCH(qint64, layerMs);
  QFETCH(QString, text);
  ZnCGTimerBuilder builder;
  builder.setRiseType(rise);
  builder.setDisplayRole(quint8(role));
  builder.setFormatType(format);
  builder.setBeginTick(begin);
  QCOMPARE(builder.textForTime(layerMs), text);
}

void tst_ZnCGTimer::maximumFollowsTheRole_data() {
  QTest::addColumn<int>("role");
  QTest::addColumn<qint64>("maximum");
  // The largest unit in the role sets the maximum, 1 ms short of 100 such units: 100 * 60,000 - 1
  // = 5,999,999 for minutes. Milliseconds alone end at 999.
  QTest::newRow("days") << 31 << (100 * kD - 1);
  QTest::newRow("hours") << 14 << qint64(359999999);
  QTest::newRow("minutes") << 6 << qint64(5999999);
  QTest::newRow("seconds") << 3 << qint64(99999);
  QTest::newRow("milliseconds") << 1 << qint64(999);
  QTest::newRow("none keeps it") << 0x40 << qint64(99999);  // after the seconds row's role
}

void tst_ZnCGTimer::maximumFollowsTheRole() {
  QFETCH(int, role);
  QFETCH(qint64, maximum);
  ZnCGTimerBuilder builder;
  // Role 2 first sets the maximum to 99,999, so the row without any unit can show that it is kept.
  builder.setDisplayRole(2);
  builder.setDisplayRole(quint8(role));
  QCOMPARE(builder.maxTick(), maximum);
}

void tst_ZnCGTimer::settersReportContentOnly() {
  ZnCGTimer timer(&device_, nullptr);
  device_.ClearLog();
  QSignalSpy spy(&timer, &ZnCGSubItem::signalDataChanged);
  timer.SetRiseType(0);
  timer.SetTimerFormatType(0);
  timer.SetBeginTick(0);
  timer.SetDisplayRole(14);
  QVERIFY(spy.isEmpty());
  // Each value differs from the stored one and signals once. The text is left to the next frame,
  // hence the empty word and the absence of texture writes.
  timer.SetRiseType(1);
  timer.SetTimerFormatType(3);
  timer.SetDisplayRole(15);
  timer.SetBeginTick(5000);
  QCOMPARE(levels(spy), (QList<int>{256, 256, 256, 256}));
  QCOMPARE(timer.GetRiseType(), 1);
  QCOMPARE(timer.GetTimerFormatType(), 3);
  QCOMPARE(int(timer.GetDisplayRole()), 15);
  QCOMPARE(timer.GetBeginTick(), qint64(5000));
  QVERIFY(timer.GetWord().isEmpty());  // shown on the next frame
  QCOMPARE(device_.CountCalls(QStringLiteral("WriteTexture")), 0);
}

// Compared with the stored, clamped value: the same too-large value is
// stored and reported again.
void tst_ZnCGTimer::beginTickClampedToTheMaximum() {
  ZnCGTimer timer(&device_, nullptr);
  QSignalSpy spy(&timer, &ZnCGSubItem::signalDataChanged);
  timer.SetBeginTick(400000000);
  QCOMPARE(timer.GetBeginTick(), qint64(359999999));
  timer.SetBeginTick(400000000);
  QCOMPARE(spy.size(), 2);
  // The limit works on the upper end alone; a begin below zero is stored as given.
  timer.SetBeginTick(-7);
  QCOMPARE(timer.GetBeginTick(), qint64(-7));
}

void tst_ZnCGTimer::narrowerRoleKeepsTheBegin() {
  ZnCGTimer timer(&device_, nullptr);
  // The role comes first because 5 days are 432,000,000 ms, more than the 359,999,999 a new timer
  // allows; set the other way round, the begin would be cut.
  timer.SetDisplayRole(30);
  timer.SetBeginTick(5 * kD);
  timer.SetDisplayRole(6);
  QCOMPARE(timer.GetBeginTick(), 5 * kD);
  // The stored 5 days now exceed the maximum of role 6, 5,999,999 ms. That limit is applied while
  // the text is made, which gives 99:59.
  QVERIFY(frame(timer, 0));
  QCOMPARE(timer.GetWord(), QStringLiteral("99:59"));
}

void tst_ZnCGTimer::framesPaintWhenTheTextChanges() {
  ZnCGTimer timer(&device_, nullptr);
  timer.SetDelayTime(2000);
  QSignalSpy spy(&timer, &ZnCGSubItem::signalDataChanged);
  device_.ClearLog();
  QVERIFY(!frame(timer, 1000));  // before the delay: nothing
  QVERIFY(frame(timer, 2000));
  QCOMPARE(timer.GetWord(), QStringLiteral("00:00:00"));
  // Less the delay of 2,000 this is tick 999, still 00:00:00, so the frame is drawn from the
  // existing texture. The frame at 3,000 + 3 * kH is tick 1,000 + 3 * kH, a new text and the
  // second write.
  QVERIFY(frame(timer, 2999));
  QCOMPARE(device_.CountCalls(QStringLiteral("WriteTexture")), 1);
  QVERIFY(frame(timer, 3000 + 3 * kH));
  QCOMPARE(timer.GetWord(), QStringLiteral("03:00:01"));
  QCOMPARE(device_.CountCalls(QStringLiteral("WriteTexture")), 2);
  QCOMPARE(levels(spy), (QList<int>{0, 0}));
  QVERIFY(frame(timer, 2000));  // the same tick shows the same text
  QCOMPARE(timer.GetWord(), QStringLiteral("00:00:00"));
}

void tst_ZnCGTimer::drawTextShowsUntilTheTimerChanges() {
  ZnCGTimer timer(&device_, nullptr);
  QVERIFY(frame(timer, 0));
  QSignalSpy spy(&timer, &ZnCGSubItem::signalDataChanged);
  timer.drawText(QStringLiteral("自定义"), true);
  QCOMPARE(timer.GetWord(), QStringLiteral("自定义"));
  QCOMPARE(spy.size(), 1);
  // A frame compares with the last text the timer made, not with the word on show. Tick 500 gives
  // 00:00:00 again, so the drawn text stays; tick 1,000 gives 00:00:01 and replaces it.
  QVERIFY(frame(timer, 500));  // same timer text: the drawn text stays
  QCOMPARE(timer.GetWord(), QStringLiteral("自定义"));
  QVERIFY(frame(timer, 1000));
  QCOMPARE(timer.GetWord(), QStringLiteral("00:00:01"));
}

void tst_ZnCGTimer::storedForms_data() {
  QTest::addColumn<QJsonObject>("advanced");
  QTest::addColumn<int>("role");
  QTest::addColumn<qint64>("begin");
  QTest::addColumn<int>("rise");
  QTest::addColumn<int>("format");
  QTest::newRow("current layout") << QJsonObject{{"timerVersion", 2},
                                                 {"timertype", 1},
                                                 {"timerFormateType", 3},
                                                 {"DisplayFormat", 30},
                                                 {"BeginTick", double(5 * kD + 7)}}
                                  << 30 << (5 * kD + 7) << 1 << 3;
  QTest::newRow("current layout, begin above the maximum")
      << QJsonObject{{"timerVersion", 2}, {"DisplayFormat", 6}, {"BeginTick", double(kD)}} << 6
      << qint64(5999999) << 0 << 0;
  QTest::newRow("old units hours to seconds")
      << QJsonObject{{"timerVersion", 1},
                     {"timertype", 0},
                     {"TimerInfo", QJsonArray{oldUnit(1, 1), oldUnit(2, 2), oldUnit(3, 3)}}}
      << 14 << (kH + 2 * kM + 3 * kS) << 0 << 0;
  // Milliseconds and days are given, and the units between them are switched on with the value 0:
  // role 31, begin 2 days and 5 ms.
  QTest::newRow("old units fill the run between")
      << QJsonObject{{"timerVersion", 1}, {"TimerInfo", QJsonArray{oldUnit(4, 5), oldUnit(0, 2)}}}
      << 31 << (2 * kD + 5) << 0 << 0;
  QTest::newRow("old units, unknown type skipped")
      << QJsonObject{{"timerVersion", 1}, {"TimerInfo", QJsonArray{oldUnit(3, 9), oldUnit(9, 1)}}}
      << 2 << (9 * kS) << 0 << 0;
  // -1e300 does not fit a 64-bit integer. It is held to -2^53, the end of the range in which a
  // double represents each whole number exactly.
  QTest::newRow("begin out of any range") << QJsonObject{{"timerVersion", 2},
                                                         {"timertype", 1},
                                                         {"DisplayFormat", 14},
                                                         {"BeginTick", -1e300}}
                                          << 14 << qint64(-9007199254740992LL) << 1 << 0;
  // Without timerVersion the role and begin in the object are passed over, while the rise type and
  // format are still read.
  QTest::newRow("no version keeps the defaults") << QJsonObject{{"timertype", 2},
                                                                {"timerFormateType", 1},
                                                                {"DisplayFormat", 1},
                                                                {"BeginTick", 5}}
                                                 << 14 << qint64(0) << 2 << 1;
}

void tst_ZnCGTimer::storedForms() {
  QFETCH(QJsonObject, advanced);
  QFETCH(int, role);
  QFETCH(qint64, begin);
  QFETCH(int, rise);
  QFETCH(int, format);
  // The text layer's own keys lie nested under wordset; the size 18 checked below shows that they
  // are handed on.
  advanced.insert("wordset", QJsonObject{{"version", 1}, {"Word", "x"}, {"bondsize", 18}});
  ZnCGTimer timer(&device_, nullptr);
  device_.ClearLog();
  timer.JsonToObjectImpl(advanced);
  QCOMPARE(int(timer.GetDisplayRole()), role);
  QCOMPARE(timer.GetBeginTick(), begin);
  QCOMPARE(timer.GetRiseType(), rise);
  QCOMPARE(timer.GetTimerFormatType(), format);
  QCOMPARE(timer.GetBondSize(), 18);
  QCOMPARE(device_.CountCalls(QStringLiteral("WriteTexture")), 0);  // the next frame paints
  QVERIFY(frame(timer, 1000000));
}

void tst_ZnCGTimer::storedFormRoundTrip() {
  ZnCGTimer a(&device_, nullptr);
  // The role must be set before the begin: 442,800,001 ms would be cut to the 359,999,999 of the
  // default role.
  a.SetDisplayRole(31);
  a.SetBeginTick(5 * kD + 3 * kH + 1);
  a.SetRiseType(1);
  a.SetTimerFormatType(2);
  a.SetColor(QColor(0, 0, 255));
  const QJsonObject saved = a.ObjectToJsonImpl();
  QCOMPARE(saved.value("timerVersion").toInt(), 2);
  QCOMPARE(saved.value("DisplayFormat").toInt(), 31);
  QCOMPARE(saved.value("wordset").toObject().value("colour").toString(), QStringLiteral("#0000ff"));
  ZnCGTimer b(&device_, nullptr);
  b.JsonToObjectImpl(saved);
  QCOMPARE(b.GetBeginTick(), 5 * kD + 3 * kH + 1);
  QCOMPARE(int(b.GetDisplayRole()), 31);
  QCOMPARE(b.GetRiseType(), 1);
  QCOMPARE(b.GetTimerFormatType(), 2);
  QCOMPARE(b.GetColor(), QColor(0, 0, 255));
}

int main(int argc, char* argv[]) {
  // Painting text needs fonts, and so a GUI application object. The number of failed tests
  // returned by qExec() becomes the exit code.
  QApplication app(argc, argv);
  tst_ZnCGTimer test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGTimer.moc"
