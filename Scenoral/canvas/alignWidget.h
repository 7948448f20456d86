#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class QUndoStack;
class ZnCG;

// Six buttons that line up the selected layers of the bound page with the
// first of them, one undo step each; enabled while two or more layers are
// selected.
class alignWidget : public QWidget {
  Q_OBJECT

 public:
  explicit alignWidget(QWidget* parent = nullptr);

  void setCG(ZnCG* page);
  void clearCG();
  void setAlignEnabled(bool enabled);
  // The button of an alignment code 1..6.
  QPushButton* button(int code) const;

 public slots:
  void slotAlign(int i);
  void slotResetUI();

 private:
  QPointer<ZnCG> page_;
  QPointer<QUndoStack> undoStack_;
  QPushButton* buttons_[6] = {};
};
