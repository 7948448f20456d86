#include "ZnSplashScreen.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSplashScreen>
#include <QTimer>
#include <QtTest>

#include <algorithm>

// The splash runs once per process: the slots below follow one splash from
// construction to finish, in order.
class tst_ZnSplashScreen : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // 1 ms per percentage point keeps the walk short.
    splash_.reset(new ZnSplashScreen(100));
  }

  void stepsAndLayoutAtConstruction() {
    const QList<int>& steps = splash_->steps();
    QCOMPARE(steps.size(), 50);
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    QVERIFY(steps.first() >= 0 && steps.last() <= 99);
    QSplashScreen* widget = splash_->widget();
    QVERIFY(!widget->isVisible());
    QCOMPARE(widget->pixmap().size(), QSize(789, 404));
    auto* bar = widget->findChild<QProgressBar*>();
    auto* label = widget->findChild<QLabel*>();
    QVERIFY(bar && label);
    QCOMPARE(bar->geometry(), QRect(80, 314, 629, 20));
    QCOMPARE(label->geometry(), QRect(88, 290, 80, 20));
    QCOMPARE(label->text(), QStringLiteral("正在加载中..."));
  }

  void startShowsTheSmallestStep() {
    splash_->start();
    QVERIFY(splash_->widget()->isVisible());
    // Showing the window may already let a 1 ms step through.
    const int value = splash_->progressValue();
    QVERIFY(splash_->steps().contains(value));
    QVERIFY(value <= splash_->steps().at(2));
  }

  void waitThatHasPassedReturnsWithoutEvents() {
    bool ran = false;
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    QElapsedTimer timer;
    timer.start();
    splash_->wait(0);
    QVERIFY(!ran);
    QVERIFY(timer.elapsed() < 1000);    // no waiting, even on a busy machine
    QCoreApplication::processEvents();  // let the pending shot go
  }

  void progressWalksNoFurtherThanTheFortyEighthStep() {
    splash_->wait(300);
    // Each step repaints the window, which takes its time under a software display.
    QTRY_COMPARE_WITH_TIMEOUT(splash_->progressValue(), splash_->steps().at(47), 10000);
    QTest::qWait(100);  // and no further
    QCOMPARE(splash_->progressValue(), splash_->steps().at(47));
    QCOMPARE(splash_->labelText(), QStringLiteral("正在加载中..."));
  }

  void waitMinusOneMeansTheDuration() {
    QElapsedTimer timer;
    timer.start();
    splash_->wait(-1);                // 100 ms since start have long passed
    QVERIFY(timer.elapsed() < 1000);  // no waiting, even on a busy machine
  }

  void finishShowsDoneAndCloses() {
    QElapsedTimer timer;
    timer.start();
    splash_->finish();
    QVERIFY(timer.elapsed() >= 500);
    QCOMPARE(splash_->progressValue(), 100);
    QCOMPARE(splash_->labelText(), QStringLiteral("加载完成!"));
    QVERIFY(!splash_->widget()->isVisible());
  }

  void lateTimerShotLeavesHundred() {
    splash_->slotUpdateProgress();
    QCoreApplication::processEvents();
    QCOMPARE(splash_->progressValue(), 100);
  }

  void cleanupTestCase() { splash_.reset(); }

 private:
  QScopedPointer<ZnSplashScreen> splash_;
};

QTEST_MAIN(tst_ZnSplashScreen)
#include "tst_ZnSplashScreen.moc"
