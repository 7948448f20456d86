/*
 * Shows the start-up splash and moves its bar through a sorted list of random percentages. start()
 * shows the first step, and each step arms a single-shot timer for the next, so progress depends
 * on an event loop, which wait() runs. finish() ends the chain by clearing running_ under the
 * mutex that the steps also take. The step index belongs to the process, not to the object, so a
 * second splash would go on where the first stopped.
 */
#include "ZnSplashScreen.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QSplashScreen>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kStepCount = 50;
constexpr int kShownSteps = 48;  // the last two are never reached by the timer
constexpr int kFinishPauseMs = 500;
const char* const kPicture = ":/ZnOnair_Studio/Resources/logo3.png";

// Steps already shown in this process.
int g_stepIndex = 0;

}  // namespace

// The picture lives in this static library: its resources must be pulled in.
static void initSplashResources() {
  Q_INIT_RESOURCE(ZnSplashScreen);
}

ZnSplashScreen::ZnSplashScreen(int durationMs) : durationMs_(durationMs) {
  initSplashResources();
  const QPixmap picture(QString::fromLatin1(kPicture));
  splash_ = new QSplashScreen(picture);
  auto* shadow = new QGraphicsDropShadowEffect(splash_);
  shadow->setOffset(5, 5);
  shadow->setBlurRadius(8);
  splash_->setGraphicsEffect(shadow);

  progressBar_ = new QProgressBar(splash_);
  progressBar_->setGeometry(80, picture.height() - 90, picture.width() - 160, 20);
  progressBar_->setStyleSheet(
      QStringLiteral("QProgressBar {color:rgb(255,255,255);font:12px;text-align:center; }"
                     "QProgressBar::chunk {background-color: rgb(255, 114, 20);}"));
  progressBar_->setRange(0, 100);

  label_ = new QLabel(splash_);
  label_->setGeometry(88, picture.height() - 114, 80, 20);
  label_->setStyleSheet(QStringLiteral("color:rgb(255,255,255)"));
  label_->setText(QStringLiteral("正在加载中..."));

  qsrand(uint(QTime(0, 0).secsTo(QTime::currentTime())));
  for (int i = 0; i < kStepCount; ++i)
    steps_.append(qrand() % 100);
  // Ascending order keeps the delay between two steps from going negative; equal neighbours give a
  // delay of 0.
  std::sort(steps_.begin(), steps_.end());
}

ZnSplashScreen::~ZnSplashScreen() {
  delete splash_;
}

void ZnSplashScreen::start() {
  {
    // Released before slotUpdateProgress(), which locks the same non-recursive mutex and would
    // deadlock otherwise.
    QMutexLocker lock(&mutex_);
    running_ = true;
    progressBar_->setValue(0);
  }
  slotUpdateProgress();
  splash_->show();
  elapsed_.restart();
}

void ZnSplashScreen::wait(int ms) {
  const qint64 until = ms < 0 ? durationMs_ : ms;
  // The clock is invalid until start() has run, so an earlier wait() returns at once.
  if (!elapsed_.isValid() || elapsed_.elapsed() >= until)
    return;
  // Wakes the event wait below at the deadline when nothing else arrives.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.start(int(until - elapsed_.elapsed()));
  while (elapsed_.elapsed() < until)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void ZnSplashScreen::finish() {
  // A step timer that fires after this finds running_ false and leaves the bar at 100.
  QMutexLocker lock(&mutex_);
  running_ = false;
  progressBar_->setValue(steps_.last());
  label_->setText(QStringLiteral("加载完成!"));
  progressBar_->setValue(100);
  QThread::msleep(kFinishPauseMs);
  splash_->close();
}

int ZnSplashScreen::progressValue() const {
  return progressBar_->value();
}

QString ZnSplashScreen::labelText() const {
  return label_->text();
}

void ZnSplashScreen::slotUpdateProgress() {
  QMutexLocker lock(&mutex_);
  if (!running_ || g_stepIndex >= steps_.size())
    return;
  const int current = steps_.at(g_stepIndex);
  progressBar_->setValue(current);
  ++g_stepIndex;
  if (g_stepIndex >= kShownSteps)
    return;
  // Integer milliseconds per percentage point: with a duration of 3000 this is 30, so going from
  // 12 to 15 takes 90 ms.
  const int msPerPoint = durationMs_ / 100;
  QTimer::singleShot(msPerPoint * (steps_.at(g_stepIndex) - current), this,
                     &ZnSplashScreen::slotUpdateProgress);
}
