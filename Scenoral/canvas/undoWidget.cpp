/*
 * Offers a click on either button first to the open text edit and, if that does not take it, to
 * the matching action of the undo group. The actions follow the group's active stack by
 * themselves; they are not added to the bar, and the buttons stand in for them.
 */
#include "undoWidget.h"

#include "TextEditing.h"
#include "core/GlobalUndoGroup.h"
#include "core/ZnStyleSheet.h"

#include <QAction>
#include <QPushButton>

undoWidget::undoWidget(QWidget* parent) : QToolBar(parent) {
  ApplyOwnStyleSheet(this);
  // Without a group both actions stay null, and the slots then serve text editing only.
  if (GlobalUndoGroup* group = GlobalUndoGroup::instance()) {
    undoAction_ = group->createUndoAction(this, QString());
    redoAction_ = group->createRedoAction(this, QString());
    undoAction_->setToolTip(QStringLiteral("撤消"));
    redoAction_->setToolTip(QStringLiteral("恢复"));
  }
  undoButton_ = new QPushButton(this);
  undoButton_->setObjectName(QStringLiteral("undoWidget_undoButton"));
  undoButton_->setFlat(true);
  addWidget(undoButton_);
  connect(undoButton_, &QPushButton::clicked, this, &undoWidget::undo);
  redoButton_ = new QPushButton(this);
  redoButton_->setObjectName(QStringLiteral("undoWidget_redoButton"));
  redoButton_->setFlat(true);
  addWidget(redoButton_);
  connect(redoButton_, &QPushButton::clicked, this, &undoWidget::redo);
  addSeparator();
}

void undoWidget::undo() {
  // True means the text edit took the step, and the page must not be undone as well.
  if (UndoTextEditing())
    return;
  // The group's action is disabled when there is nothing to undo.
  if (undoAction_)
    emit undoAction_->triggered(false);
}

void undoWidget::redo() {
  if (RedoTextEditing())
    return;
  // Emitting the signal skips the enabled check that trigger() makes; with nothing to redo, the
  // stack's own redo does nothing.
  if (redoAction_)
    emit redoAction_->triggered(false);
}
