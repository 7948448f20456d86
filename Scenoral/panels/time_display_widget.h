#pragma once

#include <QWidget>

class QLineEdit;

// A time of a layer in milliseconds shown as hours, minutes, seconds and
// frames. It only reports what the user typed (SignalEditChanged); the owner
// pushes the change and gives the field the layer's new value. -1 means none
// or mixed: "--" in every cell and the field disabled.
class time_display_widget : public QWidget {
  Q_OBJECT

 public:
  explicit time_display_widget(QWidget* parent = nullptr);

  void setValue(qint64 ms);
  qint64 value() const { return value_; }
  // Rates below 1 are ignored.
  void setFrameRate(int fps);
  int frameRate() const { return fps_; }
  double msPerFrame() const { return msPerFrame_; }

  // The cells' texts for ms at fps; frames are rounded to the nearest frame
  // and carried into the seconds, so they stay below the frame rate.
  static QStringList cellTexts(qint64 ms, int fps);
  // The time that cells reading h:m:s:f mean at fps.
  static qint64 typedTime(qint64 hours, qint64 minutes, qint64 seconds, qint64 frames, int fps);

 signals:
  void SignalEditChanged(qlonglong ms);

 public slots:
  void SlotEditFinished();
  void SlotNeedFocus() {}

 private:
  void updateCells();

  QLineEdit* cells_[4] = {};
  int fps_ = 25;
  double msPerFrame_ = 40.0;
  qint64 value_ = -1;
};
