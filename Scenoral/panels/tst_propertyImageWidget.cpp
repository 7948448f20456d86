/*
 * Checks the fields that choose which stretch of an image sequence is played. Typing an in point,
 * out point or duration sets the layer's movie delay and movie duration in one undo step, with the
 * out point equal to their sum. Times are counted in frames at the layer's own rate.
 */
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "panels/propertyImageWidget.h"
#include "panels/testsupport/PanelTyping.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QUndoStack>
#include <QtTest>

using namespace CanvasFixture;
using ZnTest::CellsOf;
using ZnTest::TypeIntoCell;

class tst_propertyImageWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(1280, 720));
  }
  // Runs after the test function has returned, so its local panel is destroyed before the page.
  void cleanup() { ZnCGManager::instance()->removeAll(); }

  // Three pictures at 25 a second: 120 ms of source. The fields are source
  // times, whatever the layer's delay on the page.
  void playedStretch_data() {
    QTest::addColumn<int>("field");  // 0 in point, 1 out point, 2 duration
    QTest::addColumn<QString>("frames");
    QTest::addColumn<qint64>("inPoint");
    QTest::addColumn<qint64>("duration");
    // One frame is 1000 / 25 = 40 ms. Moving the in point to frame 1 keeps the out point at 120
    // ms, which leaves 80 ms.
    QTest::newRow("in point") << 0 << "1" << qint64(40) << qint64(80);
    QTest::newRow("out point") << 1 << "2" << qint64(0) << qint64(80);
    QTest::newRow("duration") << 2 << "1" << qint64(0) << qint64(40);
    // An empty stretch is not accepted: out point 0 on in point 0 is raised to one frame, 40 ms.
    QTest::newRow("out point on the in point is one frame") << 1 << "0" << qint64(0) << qint64(40);
  }
  void playedStretch() {
    QFETCH(int, field);
    QFETCH(QString, frames);
    QFETCH(qint64, inPoint);
    QFETCH(qint64, duration);
    ZnCG* page = AddPage(QStringLiteral("p"));
    auto* layer = qobject_cast<ZnCGImageSerise*>(
        AddLayer(page, ZnCG_NS::CSoureType_ImageSerise, QRectF(0, 0, 40, 30)));
    layer->SetFrameRate(25);
    // The delay on the page must not leak into the fields: the out point stays at frame 3, not one
    // second later.
    layer->SetDelayTime(1000);
    Select(page, {layer});
    propertyImageWidget panel;
    panel.setCG(page);
    panel.attachModel(layer);
    QCOMPARE(CellsOf(panel.durationField()), QStringLiteral("0:0:0:3"));
    // In the order of the field column, which is used as the index.
    time_display_widget* fields[] = {panel.inPointField(), panel.outPointField(),
                                     panel.durationField()};
    // Cell 3 holds the frames.
    TypeIntoCell(fields[field], 3, frames);
    QCOMPARE(StackOf(page)->count(), 1);
    QCOMPARE(layer->GetMovieDelay(), inPoint);
    QCOMPARE(layer->GetMovieDuration(), duration);
    QCOMPARE(panel.outPointField()->value(), inPoint + duration);
    StackOf(page)->undo();
    QCOMPARE(CellsOf(panel.inPointField()), QStringLiteral("0:0:0:0"));
    QCOMPARE(CellsOf(panel.outPointField()), QStringLiteral("0:0:0:3"));
  }

  // At 50 a second a frame is 20 ms, so the same three pictures last 60 ms but still show as 3
  // frames.
  void fieldsTakeTheLayersFrameRate() {
    ZnCG* page = AddPage(QStringLiteral("p"));
    auto* layer = qobject_cast<ZnCGImageSerise*>(
        AddLayer(page, ZnCG_NS::CSoureType_ImageSerise, QRectF(0, 0, 40, 30)));
    layer->SetFrameRate(50);
    propertyImageWidget panel;
    // Without an attached layer there is nothing to edit, so the field starts disabled.
    QVERIFY(!panel.inPointField()->isEnabled());
    panel.setCG(page);
    panel.attachModel(layer);
    QCOMPARE(panel.durationField()->frameRate(), 50);
    QCOMPARE(CellsOf(panel.durationField()), QStringLiteral("0:0:0:3"));
  }
};

// The application object comes before the test, whose functions create widgets.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_propertyImageWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_propertyImageWidget.moc"
