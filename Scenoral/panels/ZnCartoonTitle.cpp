/*
 * Builds the clickable header of one tree row, hangs the group's editor below it as a child item
 * and passes that editor's signals on. A left click flips the state and emits SignalExpanded; the
 * arrow and rename mark change their look once the receiver answers with setExpand. Animations
 * come in through attachModels and leave through resetModels, which also show and hide the row.
 */
#include "ZnCartoonTitle.h"

#include "ZnCartoonSetWidget.h"
#include "library/ZnCGLineEditLabel.h"
#include "library/ZnStyleType.h"

#include <ZnCG/effects/ZnCartoon.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>

ZnCartoonTitle::ZnCartoonTitle(QTreeWidgetItem* item, QWidget* parent)
    : QWidget(parent), item_(item) {
  setFixedHeight(30);
  arrow_ = new QLabel(this);
  arrow_->setObjectName(QStringLiteral("CartoonTitle_arrow"));
  arrow_->setFixedWidth(35);
  name_ = new ZnCGLineEditLabel(this);
  name_->setEditable(false);
  edit_ = new QLabel(this);
  edit_->setObjectName(QStringLiteral("CartoonTitle_edit"));
  edit_->setFixedWidth(35);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(arrow_);
  layout->addWidget(name_);
  layout->addWidget(edit_);
  connect(name_, &ZnCGLineEditLabel::updateItemName, this, &ZnCartoonTitle::SlotNameEditFinish);

  auto* child = new QTreeWidgetItem(QStringList{QString()});
  item_->addChild(child);
  editor_ = new ZnCartoonSetWidget(child, this);
  if (QTreeWidget* tree = item_->treeWidget())
    tree->setItemWidget(child, 0, editor_);
  connect(editor_, &ZnCartoonSetWidget::SignalIdUpdate, this, &ZnCartoonTitle::SignalIdUpdate);
  connect(editor_, &ZnCartoonSetWidget::SignalPreview, this, &ZnCartoonTitle::SignalPreview);
  setExpand(false, false);
}

// With notify false the state and look change silently, which the tree's slot needs: a signal from
// there would lead straight back into that slot.
void ZnCartoonTitle::setExpand(bool expanded, bool notify) {
  expanded_ = expanded;
  const QString type = expanded ? QStringLiteral("expand") : QStringLiteral("collapse");
  SetStyleType(arrow_, type);
  SetStyleType(edit_, type);
  if (notify)
    emit SignalExpanded(expanded_);
}

void ZnCartoonTitle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // The rename mark reacts only while the row is expanded; a click on it starts the edit and
  // leaves the row open.
  if (expanded_ && edit_->geometry().contains(event->pos())) {
    name_->startEdit();
    return;
  }
  expanded_ = !expanded_;
  emit SignalExpanded(expanded_);
}

// The editor lets go of its animations before the row is hidden, and the collapse is silent, so
// clearing rows does not alter the selection.
void ZnCartoonTitle::resetModels() {
  editor_->DetachModels();
  item_->setHidden(true);
  setExpand(false, false);
}

void ZnCartoonTitle::attachModels(const QVector<ZnCartoon*>& group) {
  editor_->AttachModels(group);
  item_->setHidden(false);
  if (!group.isEmpty())
    name_->setText(group.first()->GetCartoonName());
}

QString ZnCartoonTitle::getId() const {
  return editor_->GetId();
}

void ZnCartoonTitle::SlotNameEditFinish(QString name) {
  editor_->SetName(name);
  name_->setText(name);
}
