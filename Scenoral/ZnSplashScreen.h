#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>

class QLabel;
class QProgressBar;
class QSplashScreen;

// The splash picture with a progress bar that walks through a sorted series
// of random percentages at a pace set by the duration, and jumps to the end
// when start-up is done. It runs once per process.
class ZnSplashScreen : public QObject {
  Q_OBJECT

 public:
  explicit ZnSplashScreen(int durationMs);
  ~ZnSplashScreen() override;

  void start();
  // Processes events until ms have passed since start; -1 means the duration.
  void wait(int ms);
  // Shows 100 % and "加载完成!", pauses 500 ms and closes the splash.
  void finish();

  // For observers of the progress (tests).
  int progressValue() const;
  QString labelText() const;
  const QList<int>& steps() const { return steps_; }
  QSplashScreen* widget() const { return splash_; }

 public slots:
  void slotUpdateProgress();

 private:
  QProgressBar* progressBar_ = nullptr;
  QList<int> steps_;
  int durationMs_ = 0;
  QMutex mutex_;  // keeps a step and the finish from interleaving
  bool running_ = false;
  QElapsedTimer elapsed_;
  QSplashScreen* splash_ = nullptr;
  QLabel* label_ = nullptr;
};
