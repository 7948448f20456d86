/*
 * Exercises a panel made of a frame ruler, a label and buttons for signs and playback, mostly
 * through mouse clicks on the real child widgets. Each test builds its own shown panel and finds
 * the children by type, property or object name. Signs are frame numbers set through updateData(),
 * and the label shows the distance between the first and the last. Playback moves the ruler's head
 * one frame per startPlay() call, driven by a timer that the tests either step past by hand or let
 * run.
 */
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "ZnButton.h"
#include "ZnLabel.h"
#include "ZnScaleWidget.h"
#include "ZnTrackSettingWidget.h"

namespace {
// The height of the play head's tip, and also where the painted trace between signs is looked for.
const int kTipY = 36;

// The panel owns the ruler and the label; these pointers stay valid only as long as the widget
// member lives.
struct Panel {
  ZnTrackSettingWidget widget;
  ZnScaleWidget* ruler;
  ZnLabel* frameLabel = nullptr;

  Panel() {
    widget.resize(600, 120);
    // Showing the panel lets its layout place the ruler, which the pixel positions used by the
    // tests depend on.
    widget.show();
    ruler = widget.findChild<ZnScaleWidget*>();
    for (ZnLabel* label : widget.findChildren<ZnLabel*>()) {
      // The label is recognised by its "type" property and not by its object name. If none
      // matches, frameLabel stays null, which newPanelShowsFrameZero() checks.
      if (label->property("type").toString() == QLatin1String("frameLabel"))
        frameLabel = label;
    }
  }
  // Button object names are the panel's name, an underscore and the short name, so renaming a
  // button in the panel breaks the lookup and gives null.
  ZnButton* button(const char* name) const {
    return widget.findChild<ZnButton*>(QStringLiteral("ZnTrackSettingWidget_") +
                                       QLatin1String(name));
  }
  QTimer* timer() const { return ruler->findChild<QTimer*>(); }
  // A complete click, press and release, at the pixel the ruler itself gives for the frame. This
  // keeps the tests independent of the ruler's width.
  void pressAt(int frame) const {
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier,
                      QPoint(ruler->frameToPixel(frame), 20));
  }
};

// Wide limits, so that blended line edges still count: (200, 50, 50) passes, while a grey such as
// (160, 160, 160) fails on green.
bool isReddish(QRgb c) {
  return qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120;
}
}  // namespace

class tst_ZnTrackSettingWidget : public QObject {
  Q_OBJECT
 private slots:
  void newPanelShowsFrameZero();
  void signsShowTheirSpan_data();
  void signsShowTheirSpan();
  void pressPlacesTheHead();
  void dragToHundredWrapsToZero();
  void removeButtonsSpareFrameZero();
  void playSteps_data();
  void playSteps();
  void playRunsOnItsTimer();
  void traceSwitchGreysOnlySignButtons();
  void paintsTraceBetweenSigns();
};

void tst_ZnTrackSettingWidget::newPanelShowsFrameZero() {
  Panel p;
  QVERIFY(p.ruler);
  QVERIFY(p.frameLabel);
  QCOMPARE(p.widget.objectName(), QString("ZnTrackSettingWidget"));
  QCOMPARE(p.ruler->objectName(), QString("ZnScaleWidget"));
  QCOMPARE(p.frameLabel->text(), QString("0"));
  QCOMPARE(p.ruler->currentFrame(), 0);
  QVERIFY(p.ruler->signs().isEmpty());
  // addSign() returns the frame under the head, 0 on a new panel; pressPlacesTheHead() sees 37
  // after a press there.
  QCOMPARE(p.widget.addSign(), 0);
  for (const char* name : {"m_addSign", "m_removeSign", "m_removeAllSign", "stopPlay", "backPlay",
                           "normalPlay", "forwardPlay", "loopPlay"}) {
    QVERIFY2(p.button(name), name);
  }
}

void tst_ZnTrackSettingWidget::signsShowTheirSpan_data() {
  QTest::addColumn<QList<int>>("frames");
  QTest::addColumn<QList<int>>("signs");
  QTest::addColumn<QString>("label");
  // Unsorted input comes back sorted, and the label shows 40 - 10 = 30.
  QTest::newRow("three") << QList<int>{10, 40, 25} << QList<int>{10, 25, 40} << "30";
  QTest::newRow("none") << QList<int>{} << QList<int>{} << "0";
  // A single sign spans nothing, so the label reads 0 and not 7.
  QTest::newRow("one") << QList<int>{7} << QList<int>{7} << "0";
  QTest::newRow("duplicates once") << QList<int>{5, 5, 60} << QList<int>{5, 60} << "55";
}

void tst_ZnTrackSettingWidget::signsShowTheirSpan() {
  QFETCH(QList<int>, frames);
  QFETCH(QList<int>, signs);
  QFETCH(QString, label);
  Panel p;
  // Were the second call to add to the first, 1 and 99 would remain in the list and stretch the
  // label's span.
  p.widget.updateData({1, 99});  // replaced, not added to
  p.widget.updateData(frames);
  QCOMPARE(p.ruler->signs(), signs);
  QCOMPARE(p.frameLabel->text(), label);
}

void tst_ZnTrackSettingWidget::pressPlacesTheHead() {
  Panel p;
  QSignalSpy reported(&p.widget, &ZnTrackSettingWidget::updateSignProperty);
  p.pressAt(37);
  QCOMPARE(p.ruler->currentFrame(), 37);
  QCOMPARE(reported.count(), 2);  // on placing and on release
  QCOMPARE(reported.at(0).first().toInt(), 37);
  QCOMPARE(reported.at(1).first().toInt(), 37);
  QCOMPARE(p.widget.addSign(), 37);
  const QPolygon head = p.ruler->playHead();
  // Point 0 is the tip and sits exactly on the frame's pixel; points 1 and 3 are 12 pixels apart
  // in x.
  QCOMPARE(head.point(0), QPoint(p.ruler->frameToPixel(37), kTipY));
  QCOMPARE(head.point(3).x() - head.point(1).x(), 12);
}

void tst_ZnTrackSettingWidget::dragToHundredWrapsToZero() {
  Panel p;
  QSignalSpy reported(&p.widget, &ZnTrackSettingWidget::updateSignProperty);
  const int y = 20;
  QTest::mousePress(p.ruler, Qt::LeftButton, Qt::NoModifier, QPoint(p.ruler->frameToPixel(50), y));
  // The ruler has a pixel for 100, but dragging there sets frame 0, the same wrap that normal and
  // loop playback make after 99.
  const QPoint end(p.ruler->frameToPixel(100), y);
  QMouseEvent move(QEvent::MouseMove, end, p.ruler->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(p.ruler, &move);
  QCOMPARE(p.ruler->currentFrame(), 0);
  QCOMPARE(reported.last().first().toInt(), 0);
  QTest::mouseRelease(p.ruler, Qt::LeftButton, Qt::NoModifier, end);
  // The release happens at the same pixel and has to report the wrapped 0 as well, not 100.
  QCOMPARE(reported.last().first().toInt(), 0);

  // Moves without a pressed button change nothing.
  const QPoint elsewhere(p.ruler->frameToPixel(70), y);
  QMouseEvent hover(QEvent::MouseMove, elsewhere, p.ruler->mapToGlobal(elsewhere), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(p.ruler, &hover);
  QCOMPARE(p.ruler->currentFrame(), 0);
}

void tst_ZnTrackSettingWidget::removeButtonsSpareFrameZero() {
  Panel p;
  p.widget.updateData({0, 20, 50});
  p.button("m_removeSign")->click();  // head at 0: nothing happens
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  QCOMPARE(p.ruler->signs(), (QList<int>{0, 20, 50}));

  p.pressAt(20);
  p.button("m_removeSign")->click();
  QCOMPARE(p.ruler->signs(), (QList<int>{0, 50}));
  // With 20 gone the signs are 0 and 50, so the span is 50 - 0.
  QCOMPARE(p.frameLabel->text(), QString("50"));

  p.widget.updateData({0, 20, 50});
  p.button("m_removeAllSign")->click();
  // Removing all signs keeps the one at frame 0, which also brings the label back to 0.
  QCOMPARE(p.ruler->signs(), QList<int>{0});
  QCOMPARE(p.frameLabel->text(), QString("0"));

  QSignalSpy asked(&p.widget, &ZnTrackSettingWidget::signalAddSign);
  p.button("m_addSign")->click();
  QCOMPARE(asked.count(), 1);
  QCOMPARE(p.ruler->signs(), QList<int>{0});  // the owner adds it, not the panel
}

void tst_ZnTrackSettingWidget::playSteps_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QList<int>>("frames");
  QTest::addColumn<bool>("timerRunning");
  // From 95 the steps give 96 to 99, then 0 in place of 100, and playback goes on with 1.
  QTest::newRow("normal wraps at 100")
      << 95 << "normalPlay" << QList<int>{96, 97, 98, 99, 0, 1} << true;
  QTest::newRow("loop wraps at 100") << 98 << "loopPlay" << QList<int>{99, 0, 1} << true;
  // The forward button puts the head at 153, beyond the wrap point. From there a normal step goes
  // to 0 and stops the timer, while the loop row goes to 1 and keeps running.
  QTest::newRow("normal after forward stops at 0") << 153 << "normalPlay" << QList<int>{0} << false;
  QTest::newRow("loop after forward goes on at 1") << 153 << "loopPlay" << QList<int>{1, 2} << true;
}

void tst_ZnTrackSettingWidget::playSteps() {
  QFETCH(int, start);
  QFETCH(QString, mode);
  QFETCH(QList<int>, frames);
  QFETCH(bool, timerRunning);
  Panel p;
  // 153 is the marker for rows that start from the forward button; all other starts are set by
  // pressing on the ruler.
  if (start == 153) {
    p.button("forwardPlay")->click();
    QCOMPARE(p.ruler->currentFrame(), 153);
  } else {
    p.pressAt(start);
  }
  p.button(mode.toLatin1().constData())->click();
  p.timer()->stop();  // step by hand; the timer's own pace is checked elsewhere
  // Restarted so that the later isActive() check shows whether a step stopped it. The loop below
  // does not run the event loop itself, so the timer adds no frames between the manual steps.
  p.timer()->start();
  for (int expected : frames) {
    p.ruler->startPlay();
    QCOMPARE(p.ruler->currentFrame(), expected);
  }
  QCOMPARE(p.timer()->isActive(), timerRunning);
  p.button("stopPlay")->click();
  QVERIFY(!p.timer()->isActive());
  p.button("backPlay")->click();
  // The back button returns the head to 0 from wherever the steps left it.
  QCOMPARE(p.ruler->currentFrame(), 0);
}

void tst_ZnTrackSettingWidget::playRunsOnItsTimer() {
  Panel p;
  p.button("normalPlay")->click();
  QCOMPARE(p.timer()->interval(), 40);
  // Three frames need about 120 ms at 40 ms each; the long timeout only leaves room for a slow
  // machine.
  QTRY_VERIFY_WITH_TIMEOUT(p.ruler->currentFrame() >= 3, 2000);
  p.button("stopPlay")->click();
  const int stoppedAt = p.ruler->currentFrame();
  // Three timer intervals, long enough for a timer that was still running to move the head.
  QTest::qWait(120);
  QCOMPARE(p.ruler->currentFrame(), stoppedAt);
}

void tst_ZnTrackSettingWidget::traceSwitchGreysOnlySignButtons() {
  Panel p;
  p.widget.setEnableTrace(false);
  for (const char* name : {"m_addSign", "m_removeSign", "m_removeAllSign"})
    QVERIFY2(!p.button(name)->isEnabled(), name);
  for (const char* name : {"stopPlay", "backPlay", "normalPlay", "forwardPlay", "loopPlay"}) {
    QVERIFY2(p.button(name)->isEnabled(), name);
  }
  // Switching the trace off must leave the ruler and playback usable; only the three sign buttons
  // are disabled.
  QVERIFY(p.ruler->isEnabled());
  p.widget.setEnableTrace(true);
  QVERIFY(p.button("m_addSign")->isEnabled());
}

void tst_ZnTrackSettingWidget::paintsTraceBetweenSigns() {
  Panel p;
  p.widget.updateData({10, 40, 25});
  // Grabs a fresh picture on each call and accepts the line on either of two neighbouring pixel
  // rows.
  const auto traceAt = [&](int frame) {
    const QImage image = p.ruler->grab().toImage();
    const int x = p.ruler->frameToPixel(frame);
    return isReddish(image.pixel(x, kTipY)) || isReddish(image.pixel(x, kTipY - 1));
  };
  // 17 lies between signs 10 and 25 and 33 between 25 and 40, so both segments are covered; 60 and
  // 5 lie outside the span on either side.
  QVERIFY(traceAt(17));
  QVERIFY(traceAt(33));
  QVERIFY(!traceAt(60));
  QVERIFY(!traceAt(5));

  // Markers follow the scale after a resize; the head waits for its next frame.
  const QPolygon head = p.ruler->playHead();
  const int before = p.ruler->frameToPixel(17);
  p.widget.resize(300, 120);
  // The layout may resize the ruler only once events are processed, so the test waits until the
  // scale has changed before it looks at pixels.
  QTRY_VERIFY(p.ruler->frameToPixel(17) != before);
  QVERIFY(traceAt(17));
  QVERIFY(!traceAt(45));
  QCOMPARE(p.ruler->playHead(), head);
}

QTEST_MAIN(tst_ZnTrackSettingWidget)
#include "tst_ZnTrackSettingWidget.moc"
