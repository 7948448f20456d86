#pragma once

#include <QToolBar>

class QAction;
class QPushButton;

// Undo and redo of the current page's edits (the active stack of the global
// undo group); inside the open in-place text edit instead while there is one.
class undoWidget : public QToolBar {
  Q_OBJECT

 public:
  explicit undoWidget(QWidget* parent = nullptr);

  QPushButton* undoButton() const { return undoButton_; }
  QPushButton* redoButton() const { return redoButton_; }

 public slots:
  void undo();
  void redo();

 private:
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  QPushButton* undoButton_ = nullptr;
  QPushButton* redoButton_ = nullptr;
};
