/*
 * Checks the clock layer's text, signals and stored form against a time the tests control. The
 * clock source is set for the class as a whole and reads now_, so moving now_ moves the time for
 * every clock layer. It is put back to the same UTC instant before each test function and data
 * row, and the source is taken away at the end because it refers to the test object. Setters and
 * loading must refresh the text at once, while frames repaint only when the text differs.
 */
#include "SourceItem/ZnCGClock.h"
#include "testsupport/ZnCGTestHelpers.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using ZnCG_NS::CG_Update_Level;
using ZnCGTest::frame;
using ZnCGTest::levels;

namespace {

// 2016-03-01 00:30:15 UTC: a day before is the end of February of a leap year.
const QDateTime kFixedUtc(QDate(2016, 3, 1), QTime(0, 30, 15), Qt::UTC);

}  // namespace

class tst_ZnCGClock : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();

  void zonesAndFormats_data();
  void zonesAndFormats();
  void constructionRendersTheTime();
  void settersRenderAtOnce();
  void framesRenderOnlyWhenTheTextChanges();
  void storedForm_data();
  void storedForm();

 private:
  QDateTime now_ = kFixedUtc;
  ZnRender::RecordingDevice device_;
};

void tst_ZnCGClock::initTestCase() {
  ZnTest::PrepareAppDir();
  qRegisterMetaType<CG_Update_Level>("ZnCG_NS::CG_Update_Level");
  // The lambda reads now_ at each call, so a test advances the time simply by assigning to it.
  ZnCGClock::SetClockSource([this] { return now_; });
}

void tst_ZnCGClock::init() {
  // Needed because the frame test moves now_ forward; without this a later test would start from
  // the shifted time.
  now_ = kFixedUtc;
}

void tst_ZnCGClock::cleanupTestCase() {
  ZnCGClock::SetClockSource(nullptr);
}

// Zones 1 to 12 lie that many hours ahead of UTC. From 13 to 24 the offset is 12 minus the zone,
// so 13 is -1 and 24 is -12. Values outside 0 to 24 show UTC+8. Type 1 gives the date, 2 the time,
// and 0 and 3 both.
void tst_ZnCGClock::zonesAndFormats_data() {
  QTest::addColumn<int>("zone");
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("text");
  QTest::newRow("zone 8 time") << 8 << 2 << "08:30:15";
  // One hour before 00:30:15 on 1 March is 23:30:15 the day before, which in 2016 is 29 February.
  QTest::newRow("zone 13 full") << 13 << 0 << "2016-02-29 23:30:15";
  QTest::newRow("zone 24 date") << 24 << 1 << "2016-02-29";
  QTest::newRow("zone 0 is UTC") << 0 << 3 << "2016-03-01 00:30:15";
  QTest::newRow("zone 12") << 12 << 2 << "12:30:15";
  QTest::newRow("zone 14 is UTC-2") << 14 << 3 << "2016-02-29 22:30:15";
  QTest::newRow("zone 13 is UTC-1") << 13 << 2 << "23:30:15";
  QTest::newRow("zone 24 is UTC-12") << 24 << 3 << "2016-02-29 12:30:15";
  QTest::newRow("zone 7 is UTC+7") << 7 << 2 << "07:30:15";
  QTest::newRow("zone 25 shows UTC+8") << 25 << 2 << "08:30:15";
  QTest::newRow("zone -1 shows UTC+8") << -1 << 1 << "2016-03-01";
}

void tst_ZnCGClock::zonesAndFormats() {
  QFETCH(int, zone);
  QFETCH(int, type);
  QFETCH(QString, text);
  ZnCGClock clock(&device_, nullptr);
  clock.SetTimeZone(ZnCG_NS::CGTimeZone(zone));
  clock.SetType(ZnCG_NS::CGTimeType(type));
  QCOMPARE(clock.GetWord(), text);
  // The zone is kept as it was given: 25 and -1 read back unchanged although the text is made with
  // UTC+8.
  QCOMPARE(int(clock.GetTimeZone()), zone);
}

void tst_ZnCGClock::constructionRendersTheTime() {
  ZnCGClock clock(&device_, nullptr);
  QCOMPARE(clock.objectName(), QStringLiteral("ZnCGClock"));
  QCOMPARE(int(clock.GetType()), 2);
  QCOMPARE(int(clock.GetTimeZone()), 8);
  QCOMPARE(clock.GetWord(), QStringLiteral("08:30:15"));
  QVERIFY(clock.getTextureSize().width() > 0);
  // A new clock has its natural size, so texture and normal size agree without scaling.
  QCOMPARE(QSizeF(clock.getTextureSize()), clock.GetNormalSize());
  QVERIFY(frame(clock, 0));
}

void tst_ZnCGClock::settersRenderAtOnce() {
  ZnCGClock clock(&device_, nullptr);
  QSignalSpy spy(&clock, &ZnCGSubItem::signalDataChanged);
  clock.SetType(ZnCG_NS::CGTimeTime);  // the current type: nothing
  QVERIFY(spy.isEmpty());
  clock.SetTimeZone(ZnCG_NS::CGTimeZone(8));  // the current zone still renders
  QCOMPARE(levels(spy), QList<int>{256});
  clock.SetType(ZnCG_NS::CGTimeType(0));  // wider picture
  // The spy keeps the earlier entry. The second one is 258 and not 256 because the full date and
  // time needs a wider picture than the time alone.
  QCOMPARE(levels(spy), (QList<int>{256, 258}));
  QCOMPARE(clock.GetWord(), QStringLiteral("2016-03-01 08:30:15"));
}

// The text follows the wall clock, never the page's tick or the delay; a
// frame paints only when the shown text changed.
void tst_ZnCGClock::framesRenderOnlyWhenTheTextChanges() {
  ZnCGClock clock(&device_, nullptr);
  clock.SetDelayTime(1000);
  QSignalSpy spy(&clock, &ZnCGSubItem::signalDataChanged);
  device_.ClearLog();
  // The tick equals the delay of 1000, which is the first moment at which the layer is drawn.
  QVERIFY(frame(clock, 1000));
  // 15.0 s plus 0.9 s is still second 15, so the text stays the same although the tick jumps from
  // 1000 to 50000.
  now_ = now_.addMSecs(900);
  QVERIFY(frame(clock, 50000));
  QCOMPARE(device_.CountCalls(QStringLiteral("WriteTexture")), 0);
  QVERIFY(spy.isEmpty());
  QVERIFY(!frame(clock, 999));  // inside the delay: not drawn, not rebuilt
  // Together 1.1 s have passed since 00:30:15, so the shown second becomes 16 and the next drawn
  // frame uploads one new picture.
  now_ = now_.addMSecs(200);
  QVERIFY(frame(clock, 1200));
  QCOMPARE(clock.GetWord(), QStringLiteral("08:30:16"));
  QCOMPARE(device_.CountCalls(QStringLiteral("WriteTexture")), 1);
  // A repaint made by a frame signals level 0, one made by a setter 256.
  QCOMPARE(levels(spy), QList<int>{0});
  clock.SetTimeZone(ZnCG_NS::CGTimeZone(0));
  QCOMPARE(clock.GetWord(), QStringLiteral("00:30:16"));
  QCOMPARE(levels(spy), (QList<int>{0, 256}));
}

void tst_ZnCGClock::storedForm_data() {
  QTest::addColumn<QJsonObject>("advanced");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("zone");
  QTest::addColumn<QString>("text");
  // The stored word is stale on purpose: loading must replace it with the current time but keep
  // the size and colour beside it.
  const QJsonObject word{{"version", 1}, {"Word", "old"}, {"bondsize", 20}, {"colour", "#00ff00"}};
  QTest::newRow("both keys") << QJsonObject{{"clocktype", 1}, {"timeZone", 13}, {"wordset", word}}
                             << 1 << 13 << "2016-02-29";
  // Without a zone the clock falls back to zone 8.
  QTest::newRow("no zone") << QJsonObject{{"clocktype", 2}, {"wordset", word}} << 2 << 8
                           << "08:30:15";
  // Without a type the loaded value is 0, not the 2 that a new clock starts with.
  QTest::newRow("no type") << QJsonObject{{"timeZone", 0}, {"wordset", word}} << 0 << 0
                           << "2016-03-01 00:30:15";
}

void tst_ZnCGClock::storedForm() {
  QFETCH(QJsonObject, advanced);
  QFETCH(int, type);
  QFETCH(int, zone);
  QFETCH(QString, text);
  ZnCGClock clock(&device_, nullptr);
  QSignalSpy spy(&clock, &ZnCGSubItem::signalDataChanged);
  clock.JsonToObjectImpl(advanced);
  QCOMPARE(int(clock.GetType()), type);
  QCOMPARE(int(clock.GetTimeZone()), zone);
  QCOMPARE(clock.GetWord(), text);  // rebuilt at once, over the stored text
  QCOMPARE(clock.GetBondSize(), 20);
  QCOMPARE(clock.GetColor(), QColor(0, 255, 0));
  QVERIFY(!spy.isEmpty());

  // Saving writes the refreshed text and the loaded style, so the stale word does not survive a
  // round trip.
  const QJsonObject saved = clock.ObjectToJsonImpl();
  QCOMPARE(saved.value("clocktype").toInt(), type);
  QCOMPARE(saved.value("timeZone").toInt(), zone);
  const QJsonObject wordset = saved.value("wordset").toObject();
  QCOMPARE(wordset.value("Word").toString(), text);
  QCOMPARE(wordset.value("bondsize").toInt(), 20);
  QCOMPARE(wordset.value("version").toInt(), 1);
}

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  tst_ZnCGClock test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGClock.moc"
