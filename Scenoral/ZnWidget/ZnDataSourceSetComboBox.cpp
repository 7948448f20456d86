/*
 * Wraps a combo box and an add button into one widget whose button is usable only while a real
 * column title is current. Text changes of the box arrive in SlotCurrentTextChanged, which sets
 * the button's state and passes the text on, and a click emits addItem with the text current at
 * that moment. The model is supplied through setModel, and the remaining accessors hand straight
 * through to the box.
 */
#include "ZnDataSourceSetComboBox.h"

#include "core/ZnXDataSourceInfo.h"

#include <HNsNmLayout.h>
#include <ZnComboBoxListView.h>
#include <ZnGrayButton.h>

ZnDataSourceSetComboBox::ZnDataSourceSetComboBox(QWidget* parent) : QWidget(parent) {
  // Made without a parent; adding it to the layout below makes it a child of this widget.
  choice_ = new ZnComboBoxListView(nullptr);
  // A narrower kind of grey button: the column names get the room.
  add_ = new ZnGrayButton(this, QStringLiteral("ZnDataSourceSetComboBox_add"));
  add_->setText(QStringLiteral("添加"));
  auto* layout = new HNsNmLayout(this);
  layout->setSpacing(5);
  layout->addWidget(choice_, 1);
  layout->addWidget(add_);
  connect(choice_, &QComboBox::currentTextChanged, this,
          &ZnDataSourceSetComboBox::SlotCurrentTextChanged);
  connect(add_, &QPushButton::clicked, this, [this] { emit addItem(choice_->currentText()); });
  // Sets the button's first state by hand, since a box that is still empty has reported no text
  // change.
  SlotCurrentTextChanged(choice_->currentText());
}

void ZnDataSourceSetComboBox::setModel(QAbstractItemModel* model) {
  choice_->setModel(model);
}

QAbstractItemModel* ZnDataSourceSetComboBox::model() const {
  return choice_->model();
}

QString ZnDataSourceSetComboBox::currentText() const {
  return choice_->currentText();
}

void ZnDataSourceSetComboBox::setCurrentIndex(int index) {
  choice_->setCurrentIndex(index);
}

void ZnDataSourceSetComboBox::setCurrentText(QString text) {
  choice_->setCurrentText(text);
}

void ZnDataSourceSetComboBox::SlotCurrentTextChanged(QString text) {
  // The placeholder is an entry of the list but no column, so it disables the button just as empty
  // text does. The signal below is still emitted for both, so listeners must expect them.
  add_->setEnabled(!text.isEmpty() && text != QString::fromUtf8(kXDataColumnPlaceholder));
  emit currentTextChanged(text);
}
