#pragma once

#include <QFrame>

class ZnLabel;
class ZnIntLineEdit;

// One unit of the duration editor: a title the user clicks to switch the
// unit on or off, above the unit's number.
class ZnTimerFrame : public QFrame {
  Q_OBJECT

 public:
  ZnTimerFrame(int role, int digits, QWidget* parent = nullptr);

  int role() const { return role_; }
  qint64 value() const { return number_; }
  bool isChecked() const { return checked_; }
  void setTitle(const QString& title);
  // Kept at most at the largest number the digits show.
  void setValue(qint64 v);
  // Also zeroes the number.
  void setChecked(bool checked);

 signals:
  void pressed(ZnTimerFrame* frame, bool checkStatus);
  void finishEdit();

 public slots:
  void editingFinished();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void showChecked();

  ZnLabel* title_;
  ZnIntLineEdit* field_;
  int role_;
  bool checked_ = false;
  qint64 number_ = 0;
  int digits_;
  int largest_;
};

Q_DECLARE_METATYPE(ZnTimerFrame*)
