/*
 * Keeps one row of widgets and one layer in step. User input is written to the layer by the slots,
 * and the layer's change signals lead back to updateUi, which reads the state afresh into the
 * widgets and the tree item. setSubItem ties the row to a layer and detach unties it from both
 * layer and tree item. Deletion is not done here but announced with signaldeleteItem.
 */
#include "StoryBoardItem.h"

#include "library/ZnCGLineEditLabel.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>

#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The changes that updateUi can show; slotModelUpdata passes over levels with none of these bits.
constexpr int kRowChanges =
    ZnCG_NS::CG_Update_ShowModel | ZnCG_NS::CG_Update_Name | ZnCG_NS::CG_Update_CartoonVisible;

}  // namespace

StoryBoardItem::StoryBoardItem(QTreeWidgetItem* treeItem, QWidget* parent)
    : QWidget(parent), treeItem_(treeItem) {
  setObjectName(QStringLiteral("StoryBoardItem"));

  eyeButton_ = new QPushButton(this);
  eyeButton_->setCheckable(true);
  eyeButton_->setFlat(true);
  eyeButton_->setObjectName(QStringLiteral("eyeButton"));
  // clicked comes from the user's click and not from setChecked, so updateUi can set the checkable
  // buttons without writing back to the layer.
  connect(eyeButton_, &QPushButton::clicked, this, &StoryBoardItem::closeEye_t);

  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("StoryBoardItem_vLine"));
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);

  cartoonButton_ = new QPushButton(this);
  cartoonButton_->setCheckable(true);
  cartoonButton_->setFlat(true);
  cartoonButton_->setObjectName(QStringLiteral("showcartoonButton"));
  connect(cartoonButton_, &QPushButton::clicked, this, &StoryBoardItem::SlotShowCartoonClicked);

  typeLabel_ = new QLabel(this);
  typeLabel_->setObjectName(QStringLiteral("tButton"));

  nameLabel_ = new ZnCGLineEditLabel(this);
  connect(nameLabel_, &ZnCGLineEditLabel::updateItemName, this,
          &StoryBoardItem::slotNameEditFinished);
  nameLabel_->setObjectNames(QStringLiteral("StoryBoardItem_EditLabel"));

  deleteButton_ = new QPushButton(this);
  deleteButton_->setFlat(true);
  deleteButton_->setObjectName(QStringLiteral("deleteButton"));
  deleteButton_->setCursor(Qt::PointingHandCursor);
  deleteButton_->setFocusPolicy(Qt::NoFocus);
  connect(deleteButton_, &QPushButton::clicked, this, &StoryBoardItem::deleteItem);

  auto* inner = new QHBoxLayout;
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(8);
  inner->addWidget(typeLabel_);
  inner->addWidget(nameLabel_);
  inner->addWidget(deleteButton_);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(eyeButton_);
  layout->addWidget(line);
  layout->addWidget(cartoonButton_);
  layout->addLayout(inner);
  layout->addStretch();
}

void StoryBoardItem::openLineOfStoredLayer(ZnCGSubItem* layer) {
  if (layer && !layer->GetCartoonList().isEmpty())
    layer->SetCartoonVisible(true);
}

void StoryBoardItem::setSubItem(ZnCGSubItem* layer) {
  // Drops the former layer's connections first, or the row would go on answering its signals. A
  // null layer stops after that and leaves the widgets as they were.
  if (layer_)
    disconnect(layer_, nullptr, this, nullptr);
  layer_ = layer;
  if (!layer)
    return;
  connect(layer, &ZnCGSubItem::signalDataChanged, this, &StoryBoardItem::slotModelUpdata);
  // Runs inside the emit, so SlotCartoonAdd counts the animations at the moment of this addition.
  // Delivered later, after a second addition, it would see 2 and miss the first.
  connect(layer, &ZnCGSubItem::signalCartoonAdded, this, &StoryBoardItem::SlotCartoonAdd,
          Qt::DirectConnection);
  connect(layer, &ZnCGSubItem::signalItemChoosed, this, &StoryBoardItem::slotModeSelectChanged);
  connect(layer, &ZnCGSubItem::signalItemUnChoosed, this, &StoryBoardItem::slotModeSelectChanged);
  typeLabel_->setProperty("label_type", QString::number(int(layer->ItemType())));
  // Style sheet rules that select on a property are not applied again when it changes; setting the
  // style once more makes the label take up the new label_type.
  typeLabel_->setStyle(typeLabel_->style());
  updateUi();
}

// The tree item is held by a plain pointer, which would dangle once the item is deleted, while the
// layer's QPointer clears itself. With both null, a late updateUi does nothing.
void StoryBoardItem::detach() {
  if (layer_)
    disconnect(layer_, nullptr, this, nullptr);
  layer_ = nullptr;
  treeItem_ = nullptr;
}

void StoryBoardItem::updateUi() {
  if (!layer_)
    return;
  nameLabel_->setText(layer_->GetLayerName());
  // Checked means hidden: a click that checks the eye arrives in closeEye_t as true and sets
  // SubItemHide.
  eyeButton_->setChecked(layer_->GetShowModel() != ZnCG_NS::SubItemShow);
  deleteButton_->setVisible(layer_->Choose());
  cartoonButton_->setChecked(layer_->GetCartoonVisible());
  // The animation line is the tree item's child, so expanding the item is what shows it.
  if (treeItem_ && treeItem_->treeWidget())
    treeItem_->setExpanded(layer_->GetCartoonVisible());
}

void StoryBoardItem::deleteItem() {
  emit signaldeleteItem(layer_);
}

void StoryBoardItem::closeEye_t(bool closed) {
  if (layer_)
    layer_->SetShowModel(closed ? ZnCG_NS::SubItemHide : ZnCG_NS::SubItemShow);
}

void StoryBoardItem::lineEditclicked() {}

void StoryBoardItem::slotModelUpdata(ZnCG_NS::CG_Update_Level level) {
  // The level is tested as a bit mask, so one of the row's bits is enough even when combined with
  // others.
  if (int(level) & kRowChanges)
    updateUi();
}

void StoryBoardItem::slotNameEditFinished(QString itemName) {
  // An empty name or the one already shown does not reach the layer, which spares it a change
  // without effect.
  if (!layer_ || itemName.isEmpty() || itemName == nameLabel_->text())
    return;
  layer_->SetLayerName(itemName);
}

void StoryBoardItem::slotModeSelectChanged() {
  if (layer_)
    deleteButton_->setVisible(layer_->Choose());
}

void StoryBoardItem::SlotShowCartoonClicked(bool shown) {
  if (layer_)
    layer_->SetCartoonVisible(shown);
}

void StoryBoardItem::SlotCartoonAdd() {
  // The first animation of a layer opens its line.
  if (layer_ && layer_->GetCartoonList().size() == 1)
    layer_->SetCartoonVisible(true);
}

// Other keys end here too: the base class is not called and the event stays accepted, so the list
// does not get them.
void StoryBoardItem::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete)
    emit signaldeleteItem(layer_);
}

void StoryBoardItem::mousePressEvent(QMouseEvent* event) {
  // Passes the press on to the list underneath, which needs it to select the row and to start a
  // drag.
  event->ignore();
}
