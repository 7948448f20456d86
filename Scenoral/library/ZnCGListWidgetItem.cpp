/*
 * Builds a template's row from an editable name label and a rename button. Both the button and a
 * double click on the label start the same edit; the label's result comes to updateItemName_t,
 * which passes real changes on together with the row itself.
 */
#include "ZnCGListWidgetItem.h"

#include "ZnCGLineEditLabel.h"

#include <HNsNmLayout.h>
#include <ZnGrayButton.h>
#include <ZnPlainToolTip.h>

ZnCGListWidgetItem::ZnCGListWidgetItem(int type, QWidget* parent) : QFrame(parent), type_(type) {
  setObjectName(QStringLiteral("ZnCGListWidgetItem"));
  label_ = new ZnCGLineEditLabel(this);
  label_->setEditable(type_ == UserTemplate);
  label_->setObjectNames(QStringLiteral("ZnCGTemplate_EditLabel"));
  connect(label_, &ZnCGLineEditLabel::updateItemName, this, &ZnCGListWidgetItem::updateItemName_t);

  editButton_ = new ZnGrayButton(this, QString());
  editButton_->hide();
  editButton_->setIcon(QIcon(QStringLiteral(":/ZnOnair_Studio/Resources/editor.png")));
  editButton_->setType(QStringLiteral("ZnCGListWidgetItem_editorButon"));
  connect(editButton_, &QPushButton::clicked, this, &ZnCGListWidgetItem::startEdit);

  auto* layout = new HNsNmLayout(this);
  layout->setContentsMargins(30, 0, 0, 0);
  layout->setSpacing(5);
  layout->addWidget(label_);
  layout->addStretch();
  layout->addWidget(editButton_);
}

QString ZnCGListWidgetItem::text() const {
  return label_->text();
}

void ZnCGListWidgetItem::setText(const QString& text) {
  label_->setText(text);
  setToolTip(ZnPlainToolTip(text));
}

void ZnCGListWidgetItem::setChecked(bool checked) {
  checked_ = checked;
  // For other types the button stays hidden as the constructor left it, and only the label's style
  // follows the check.
  if (type_ == UserTemplate)
    editButton_->setVisible(checked);
  label_->setChecked(checked);
}

void ZnCGListWidgetItem::startEdit() {
  label_->startEdit();
}

void ZnCGListWidgetItem::updateItemName_t(QString itemName) {
  // Finishing an edit without a change, or with nothing typed, is no rename. The label still shows
  // the old name here, which makes the comparison possible; it changes only through setText.
  if (itemName.isEmpty() || itemName == label_->text())
    return;
  emit updateItemName(this, itemName);
}
