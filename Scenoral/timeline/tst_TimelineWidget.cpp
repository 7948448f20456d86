#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "timeline/testsupport/TimelineFixture.h"
#include "timeline/Storyboard.h"
#include "timeline/StoryBoardTitle.h"
#include "timeline/TimelineWidget.h"
#include "timeline/ZnCGUi.h"
#include "timeline/ZnTimeLineDrawScrollArea.h"
#include "timeline/ZnTimeLineDrawWidget.h"
#include "timeline/ZnTimelineWidgetScaleDraw.h"
#include "timeline/previewWidget.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace TimelineFixture;
using ZnScenoral::TimelineWidget;

namespace {

// The page reports its tick as the compositor would on its next pass.
void Report(ZnCG* page, qint64 tickMs) {
  page->SetCurTick(tickMs);
  page->ProcessCore(0);
}

QList<double> MajorTicks(const TimelineWidget* timeline) {
  return timeline->ruler()->scaleDiv().ticks(QwtScaleDiv::MajorTick);
}

}  // namespace

class tst_TimelineWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(64, 36));
  }

  void init() {
    page_ = CanvasFixture::AddPage(QStringLiteral("T"));
    QVERIFY(page_);
    storyboard_ = ZnCGManager::instance()->GetCGUi(page_)->getStoryboard();
    storyboard_->resize(900, 300);
    storyboard_->show();
    timeline_ = storyboard_->getTimelineWidget();
    QTRY_VERIFY(timeline_->rowsView()->width() > 100);
  }

  void cleanup() { ZnCGManager::instance()->removeAll(); }

  void newTimeline() {
    QCOMPARE(timeline_->firstFrame(), qint64(0));
    QCOMPARE(timeline_->visibleFrames(), qint64(200));
    QCOMPARE(timeline_->totalFrames(), qint64(350));
    QCOMPARE(timeline_->scrollBar()->maximum(), 150);
    QCOMPARE(timeline_->scrollBar()->pageStep(), 200);
    QCOMPARE(timeline_->fps(), 25);
    QCOMPARE(timeline_->ruler()->rulerWidth(), timeline_->rowsView()->width());
  }

  // '=' widens the window (zooming out, raising the total), '-' narrows it,
  // typed on the timeline or on its rows.
  void zoomKeys_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("onRows");
    QTest::addColumn<qint64>("visible");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("scrollMax");

    QTest::newRow("= widens to 400") << "=" << false << qint64(400) << qint64(400) << 0;
    QTest::newRow("== stops at the total") << "==" << false << qint64(400) << qint64(400) << 0;
    QTest::newRow("- narrows to 100") << "-" << false << qint64(100) << qint64(350) << 250;
    QTest::newRow("--- stops at 50") << "---" << false << qint64(50) << qint64(350) << 300;
    QTest::newRow("= on the rows") << "=" << true << qint64(400) << qint64(400) << 0;
    QTest::newRow("- on the rows") << "-" << true << qint64(100) << qint64(350) << 250;
  }
  void zoomKeys() {
    QFETCH(QString, keys);
    QFETCH(bool, onRows);
    QFETCH(qint64, visible);
    QFETCH(qint64, total);
    QFETCH(int, scrollMax);
    QWidget* target = onRows ? static_cast<QWidget*>(timeline_->rowsArea()) : timeline_;
    for (QChar key : keys)
      QTest::keyClick(target, key.toLatin1());
    QCOMPARE(timeline_->visibleFrames(), visible);
    QCOMPARE(timeline_->totalFrames(), total);
    QCOMPARE(timeline_->scrollBar()->maximum(), scrollMax);
  }

  // The ruler divides the visible window in steps of 1, 2 or 5 times a
  // power of ten, at most 70 of them.
  void rulerTicks_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("first");
    QTest::addColumn<double>("firstTick");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("lastTick");

    QTest::newRow("0 to 200") << "" << 0 << 0.0 << 5.0 << 200.0;
    QTest::newRow("100 to 300") << "" << 100 << 100.0 << 5.0 << 300.0;
    QTest::newRow("0 to 50") << "--" << 0 << 0.0 << 1.0 << 50.0;
    QTest::newRow("0 to 100") << "-" << 0 << 0.0 << 2.0 << 100.0;
    QTest::newRow("0 to 400") << "=" << 0 << 0.0 << 10.0 << 400.0;
    QTest::newRow("33 to 83") << "--" << 33 << 33.0 << 1.0 << 83.0;
  }
  void rulerTicks() {
    QFETCH(QString, keys);
    QFETCH(int, first);
    QFETCH(double, firstTick);
    QFETCH(double, step);
    QFETCH(double, lastTick);
    for (QChar key : keys)
      QTest::keyClick(timeline_, key.toLatin1());
    timeline_->scrollBar()->setValue(first);
    const QList<double> ticks = MajorTicks(timeline_);
    QVERIFY(ticks.size() >= 2);
    QCOMPARE(ticks.first(), firstTick);
    QCOMPARE(ticks[1] - ticks[0], step);
    QCOMPARE(ticks.last(), lastTick);
    QCOMPARE(timeline_->ruler()->scaleDiv().lowerBound(), double(first));
  }

  // Fewer than 400 frames: every major tick in frames; from 400 on at 25
  // fps: timecodes on multiples of 30 frames only.
  void rulerLabels_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("frame");
    QTest::addColumn<QString>("label");

    QTest::newRow("frames") << "" << 25.0 << "25f";
    QTest::newRow("frame 0") << "" << 0.0 << "0f";
    QTest::newRow("timecode of 30") << "=" << 30.0 << "00:00:01:05";
    QTest::newRow("timecode of 60") << "=" << 60.0 << "00:00:02:10";
    QTest::newRow("no label on 40") << "=" << 40.0 << "";
    QTest::newRow("an hour") << "=" << 90000.0 << "01:00:00:00";
  }
  void rulerLabels() {
    QFETCH(QString, keys);
    QFETCH(double, frame);
    QFETCH(QString, label);
    for (QChar key : keys)
      QTest::keyClick(timeline_, key.toLatin1());
    QCOMPARE(timeline_->ruler()->labelText(frame), label);
  }

  // Labels never print over each other, also where the frame numbers have
  // three digits and more: on the ruler as shown, each run of label ink is
  // no wider than one label.
  void rulerLabelsStayApart_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("first");
    QTest::newRow("default window") << "" << 0;
    QTest::newRow("past 100f") << "" << 120;
    QTest::newRow("narrow window past 100f") << "-" << 150;
    QTest::newRow("narrowest window past 200f") << "---" << 280;
    QTest::newRow("wide window") << "=" << 0;
  }
  void rulerLabelsStayApart() {
    QFETCH(QString, keys);
    QFETCH(int, first);
    storyboard_->resize(700, 300);
    for (QChar key : keys)
      QTest::keyClick(timeline_, key.toLatin1());
    timeline_->scrollBar()->setValue(first);
    ZnScenoral::ZnTimelineWidgetScaleDraw* ruler = timeline_->ruler();
    QTRY_COMPARE(ruler->scaleDiv().lowerBound(), double(first));
    int widest = 0;
    for (double tick : ruler->scaleDiv().ticks(QwtScaleDiv::MajorTick))
      widest = std::max(widest, ruler->fontMetrics().horizontalAdvance(ruler->labelText(tick)));
    QVERIFY(widest > 0);
    const QImage face = ruler->grab().toImage();
    // The labels' band lies above the longest ticks (from y 24 down).
    const QRgb background = face.pixel(face.width() - 1, 2);
    int run = 0, gap = 0, longest = 0;
    for (int x = 0; x < std::min(face.width(), ruler->rulerWidth()); ++x) {
      bool ink = false;
      for (int y = 0; y < 23 && !ink; ++y)
        ink = qAbs(qGray(face.pixel(x, y)) - qGray(background)) > 60;
      if (ink) {
        run += gap + 1;
        gap = 0;
      } else if (run > 0 && ++gap > 1) {
        run = 0;
        gap = 0;
      }
      longest = std::max(longest, run);
    }
    QVERIFY2(longest <= widest + 1, qPrintable(QStringLiteral("%1 > %2").arg(longest).arg(widest)));
  }

  // The label of the first tick stands whole at the ruler's left edge, in
  // frames and in timecodes, and shows there on the ruler as drawn.
  void rulerFirstLabelWhole_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("label");
    QTest::newRow("frames") << "" << "0f";
    QTest::newRow("timecodes") << "=" << "00:00:00:00";
  }
  void rulerFirstLabelWhole() {
    QFETCH(QString, keys);
    QFETCH(QString, label);
    for (QChar key : keys)
      QTest::keyClick(timeline_, key.toLatin1());
    ZnScenoral::ZnTimelineWidgetScaleDraw* ruler = timeline_->ruler();
    QTRY_COMPARE(ruler->scaleDiv().lowerBound(), 0.0);
    QCOMPARE(ruler->labelText(0), label);
    const QRect place = ruler->labelRect(0).toAlignedRect();
    QVERIFY2(ruler->rect().contains(place),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y())
                            .arg(place.width()).arg(place.height())));
    // Ink of its first character in the first quarter of its place.
    const QImage face = ruler->grab().toImage();
    const QRgb background = face.pixel(face.width() - 1, 2);
    bool ink = false;
    for (int x = place.left(); x < place.left() + place.width() / 4 && !ink; ++x)
      for (int y = place.top(); y <= place.bottom() && !ink; ++y)
        ink = qAbs(qGray(face.pixel(x, y)) - qGray(background)) > 60;
    QVERIFY(ink);
  }

  // The cursor follows the tick the page reports: inside the window it
  // moves, past the window the view scrolls, past the total it stays.
  void cursorFollowsThePageTick_data() {
    QTest::addColumn<qint64>("tickMs");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<bool>("cursorMoves");

    QTest::newRow("frame 10") << qint64(400) << qint64(0) << qint64(10) << true;
    QTest::newRow("one frame past the window") << qint64(8040) << qint64(1) << qint64(201) << true;
    QTest::newRow("past the total") << qint64(16000) << qint64(0) << qint64(350) << false;
  }
  void cursorFollowsThePageTick() {
    QFETCH(qint64, tickMs);
    QFETCH(qint64, first);
    QFETCH(qint64, current);
    QFETCH(bool, cursorMoves);
    const QPoint before = timeline_->cursorWidget()->pos();
    Report(page_, tickMs);
    QTRY_COMPARE(timeline_->currentFrame(), current);
    QCOMPARE(timeline_->firstFrame(), first);
    QCOMPARE(timeline_->scrollBar()->value(), int(first));
    if (!cursorMoves) {
      QCOMPARE(timeline_->cursorWidget()->pos(), before);
      return;
    }
    const double fpp = timeline_->rowsView()->framesPerPixel();
    QCOMPARE(timeline_->cursorWidget()->x(), int((current - first) / fpp - 7.0));
  }

  // Play asks for the preview; the running preview moves the page's tick
  // and the cursor; reset asks to stop and puts the tick back to 0.
  void previewPlayAndReset() {
    StoryBoardTitle* title = storyboard_->titleWidget();
    QSignalSpy start(storyboard_, &ZnScenoral::Storyboard::signalPreViewStart);
    QSignalSpy stop(storyboard_, &ZnScenoral::Storyboard::signalPreViewStop);
    connect(storyboard_, &ZnScenoral::Storyboard::signalPreViewStart, page_,
            [this] { page_->SetPreView(true, true); });
    connect(storyboard_, &ZnScenoral::Storyboard::signalPreViewStop, page_,
            [this] { page_->SetPreView(false, true); });

    QTest::mouseClick(title->playButton(), Qt::LeftButton);
    QCOMPARE(start.count(), 1);
    QVERIFY(title->playButton()->isChecked());
    page_->ProcessCore(1000);
    page_->ProcessCore(1800);
    QCOMPARE(page_->GetCurTick(), qint64(800));
    QTRY_COMPARE(timeline_->currentFrame(), qint64(20));
    const double fpp = timeline_->rowsView()->framesPerPixel();
    QCOMPARE(timeline_->cursorWidget()->x(), int(20 / fpp - 7.0));

    QTest::mouseClick(title->resetButton(), Qt::LeftButton);
    QCOMPARE(stop.count(), 1);
    QVERIFY(!title->playButton()->isChecked());
    QCOMPARE(page_->GetCurTick(), qint64(0));
    page_->ProcessCore(2000);
    QTRY_COMPARE(timeline_->currentFrame(), qint64(0));
    QCOMPARE(timeline_->cursorWidget()->x(), -7);
  }

  // The play button shows any preview of the page and starts none itself.
  void playButtonFollowsThePage() {
    StoryBoardTitle* title = storyboard_->titleWidget();
    QSignalSpy start(storyboard_, &ZnScenoral::Storyboard::signalPreViewStart);
    page_->SetPreView(true, false);
    QVERIFY(title->playButton()->isChecked());
    page_->SetPreView(false, false);
    QVERIFY(!title->playButton()->isChecked());
    QCOMPARE(start.count(), 0);
  }

  // Left and Right step the page's tick by a frame, never below 0.
  void frameKeys() {
    QTest::keyClick(timeline_, Qt::Key_Left);
    QCOMPARE(page_->GetCurTick(), qint64(0));
    QTest::keyClick(timeline_, Qt::Key_Right);
    QCOMPARE(page_->GetCurTick(), qint64(40));
    page_->ProcessCore(0);
    QTRY_COMPARE(timeline_->currentFrame(), qint64(1));
    QTest::keyClick(timeline_->rowsArea(), Qt::Key_Right);
    QCOMPARE(page_->GetCurTick(), qint64(80));
  }

  // A press on the ruler stops the preview and puts the tick under the
  // pointer; below the ruler it only stops the preview; dragged out to the
  // left the position runs to frame 0 and no further.
  void rulerScrub() {
    QSignalSpy stop(timeline_, &TimelineWidget::SignalStopPreview);
    Mouse(timeline_, QEvent::MouseButtonPress, QPoint(100, 40));
    Mouse(timeline_, QEvent::MouseButtonRelease, QPoint(100, 40));
    QCOMPARE(stop.count(), 1);
    QCOMPARE(page_->GetCurTick(), qint64(0));

    const double fpp = timeline_->rowsView()->framesPerPixel();
    Mouse(timeline_, QEvent::MouseButtonPress, QPoint(100, 10));
    QCOMPARE(stop.count(), 2);
    QCOMPARE(page_->GetCurTick(), qint64(qRound(100 * fpp * 40.0)));
    Mouse(timeline_, QEvent::MouseMove, QPoint(-20, 10));
    QTRY_COMPARE(page_->GetCurTick(), qint64(0));
    Mouse(timeline_, QEvent::MouseButtonRelease, QPoint(-20, 10));
  }

 private:
  ZnCG* page_ = nullptr;
  ZnScenoral::Storyboard* storyboard_ = nullptr;
  TimelineWidget* timeline_ = nullptr;
};

QTEST_MAIN(tst_TimelineWidget)
#include "tst_TimelineWidget.moc"
