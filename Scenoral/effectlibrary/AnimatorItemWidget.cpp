/*
 * Copies a tree item's text and selection state into two labels and a style type, and turns a
 * press on the delete mark into SignalDelete. SetItem ends with a Refresh; later changes to the
 * item appear only after another Refresh call.
 */
#include "AnimatorItemWidget.h"

#include "library/ZnStyleType.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>

AnimatorItemWidget::AnimatorItemWidget(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("AnimatorItemWidget"));
  name_label_ = new QLabel(this);
  name_label_->setObjectName(QStringLiteral("AnimatorItemWidget_name_label_"));
  name_label_->setTextFormat(Qt::PlainText);  // effect names come from exchange files
  delete_label_ = new QLabel(this);
  delete_label_->setObjectName(QStringLiteral("AnimatorItemWidget_delete_label_"));
  delete_label_->setMaximumWidth(30);
  delete_label_->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(name_label_);
  layout->addWidget(delete_label_);
}

void AnimatorItemWidget::SetItem(QTreeWidgetItem* item) {
  item_ = item;
  Refresh();
}

void AnimatorItemWidget::setType(const QString& type) {
  SetStyleType(name_label_, type);
  SetStyleType(this, type);
}

void AnimatorItemWidget::Refresh() {
  // With no item, as after ClearItem, the last text and style stay in place.
  if (!item_)
    return;
  name_label_->setText(item_->text(0));
  QTreeWidget* tree = item_->treeWidget();
  if (tree && item_->isSelected()) {
    delete_label_->show();
    // When several rows are selected, only the tree's current one gets the current style; a
    // current but unselected row falls through to normal.
    setType(tree->currentItem() == item_ ? QStringLiteral("AnimatorItemWidget_current")
                                         : QStringLiteral("AnimatorItemWidget_selected"));
    return;
  }
  delete_label_->hide();
  setType(QStringLiteral("AnimatorItemWidget_normal"));
}

void AnimatorItemWidget::mousePressEvent(QMouseEvent* event) {
  QFrame::mousePressEvent(event);
  // Selection is read from the item again, since it may have changed after the last Refresh.
  if (!item_ || !item_->isSelected() || !delete_label_->isVisible())
    return;
  // Both geometry() and pos() use this widget's coordinates, so no mapping is needed.
  if (!delete_label_->geometry().contains(event->pos()))
    return;
  // The deletion hides this widget and releases it later; the press ends here.
  event->accept();
  emit SignalDelete(item_);
}
