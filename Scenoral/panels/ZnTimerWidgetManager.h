#pragma once

#include <QList>
#include <QWidget>

class ZnTimerFrame;

// Edits a length of time in milliseconds in up to five units (days, hours,
// minutes, seconds, milliseconds). The units that are on form one unbroken
// run and at least one stays on; their role bits are the display role.
// Switching units keeps the length, as far as the new units can show it.
class ZnTimerWidgetManager : public QWidget {
  Q_OBJECT

 public:
  explicit ZnTimerWidgetManager(QWidget* parent = nullptr);

  qint64 value() const;
  int displayRole() const;
  void setValue(qint64 ms);
  void setDisplayRole(int role);
  // Every unit back to 0, then finishEdit.
  void clearValue();
  QList<ZnTimerFrame*> units() const { return units_; }

 signals:
  void finishEdit();
  void SignalPressed();

 public slots:
  void pressed(ZnTimerFrame* frame, bool checkStatus);
  void SlotElemEditFinished() {}

 private:
  static qint64 lengthOf(int index);
  // The length shown by the units, with frame counted as the opposite of
  // its state (it has just toggled itself).
  qint64 valueBefore(ZnTimerFrame* frame) const;
  void setCheckedRange(int from, int to, bool checked);

  QList<ZnTimerFrame*> units_;
  ZnTimerFrame* anchor_ = nullptr;
  int checkedCount_ = 0;
  qint64 value_ = 0;
};
