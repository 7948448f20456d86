/*
 * Holds the checks and building blocks from which source dialogs are put together. The checks
 * report a problem themselves, by message box or error label, and return whether the dialog may go
 * on. The layout helpers create the widgets under the given parent, and layOutCommentForm() stacks
 * a title bar, rows, a panel and a button row into the dialog's own layout.
 */
#include "XDataDialogRules.h"

#include "core/ZnXDataRegistry.h"
#include "dialogs/ZnMsgDlg.h"
#include "dialogs/ZnTitlebar.h"

#include <HNsNmLayout.h>
#include <ZnGrayButton.h>
#include <ZnLabel.h>
#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QDialog>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QVariant>

namespace XDataDialogRules {

// The empty test comes first, so the registry is never asked for an empty name.
bool acceptName(const QString& name, const QString& openingName, const char* emptyText) {
  if (name.isEmpty()) {
    showMessage(QString::fromUtf8(emptyText));
    return false;
  }
  if (name != openingName && ZnXDataRegistry::instance()->HasXDataTable(name)) {
    showMessage(QStringLiteral("名称重复！"));
    return false;
  }
  return true;
}

QValidator* newCountValidator(QObject* parent) {
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,20}")), parent);
}

// The validator lets 20 digits through, more than an int holds: "2147483648" makes toInt() fail
// and reads as 0, as does empty text.
int countValue(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? value : 0;
}

// Empty text passes, as it stands for no limit. "0" and a number too large for an int both read as
// 0 and are refused.
bool acceptCount(const QString& text, ZnLabel* errorLabel) {
  if (!text.isEmpty() && countValue(text) < 1) {
    errorLabel->setText(QStringLiteral("载入量值必须大于0"));
    errorLabel->show();
    return false;
  }
  errorLabel->hide();
  return true;
}

// exec() runs a nested event loop, so a caller must look up again whatever may be deleted
// meanwhile.
void showMessage(const QString& text) {
  ZnMsgDlg box(text, 0);
  box.exec();
}

ZnTitlebar* addTitlebar(QWidget* dialog, const QString& title, const QString& variant) {
  auto* bar = new ZnTitlebar(dialog);
  bar->hideMinimizeButton();
  bar->hideMaximizeButton();
  bar->setMovable(false);
  bar->setTitle(title);
  bar->setProperty("type", variant);
  return bar;
}

// The returned row has no parent; the layout it is added to takes it over.
QBoxLayout* labelledRow(const QString& text, QWidget* control, QWidget* parent) {
  auto* label = new ZnLabel(parent);
  label->setText(text);
  label->setAlignment(Qt::AlignCenter);
  auto* row = new HNsNmLayout;
  row->setSpacing(5);
  row->addWidget(label);
  row->addWidget(control);
  return row;
}

// Cancel is connected here, while ok is left for the caller, who can check the fields before
// accepting.
ButtonRow addButtonRow(QDialog* dialog, const QString& variantPrefix, int leftMargin) {
  ButtonRow row;
  row.errorLabel = new ZnLabel(dialog);
  row.errorLabel->setProperty("type", variantPrefix + QStringLiteral("_errorTips"));
  row.errorLabel->hide();
  row.ok = new ZnYellowButton(dialog);
  row.ok->setText(QStringLiteral("确定"));
  row.ok->setProperty("type", variantPrefix + QStringLiteral("_confirm"));
  row.cancel = new ZnGrayButton(dialog);
  row.cancel->setText(QStringLiteral("取消"));
  row.cancel->setProperty("type", variantPrefix + QStringLiteral("_cancel"));
  QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* layout = new HNsNmLayout;
  layout->setContentsMargins(leftMargin, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(row.errorLabel);
  layout->addStretch();
  layout->addWidget(row.ok);
  layout->addWidget(row.cancel);
  row.layout = layout;
  return row;
}

ZnLineEdit* newCountEdit(QWidget* parent, const QString& variant) {
  auto* edit = new ZnLineEdit(parent);
  edit->setPlaceholderText(QStringLiteral("建议输入值1-200(未填写则不限制数量)"));
  // Wide enough to show the whole hint: the edit's frame and text margins
  // take about 12 pixels besides the text.
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 16);
  edit->setValidator(newCountValidator(edit));
  edit->setProperty("type", variant);
  return edit;
}

// The dialog must not have a layout yet, because the outer one is installed as its own.
void layOutCommentForm(QDialog* dialog, QWidget* titlebar, const QList<QBoxLayout*>& rows,
                       const QString& choiceText, QWidget* choice, QWidget* count,
                       QBoxLayout* buttons) {
  auto* panel = new QWidget(dialog);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->setSpacing(10);
  // Adding the row to the panel's layout also moves the label and the control from the dialog into
  // the panel.
  panelLayout->addLayout(labelledRow(choiceText, choice, dialog));
  panelLayout->addLayout(labelledRow(QStringLiteral("最大评论载入量"), count, dialog));

  auto* form = new QVBoxLayout;
  form->setContentsMargins(10, 20, 10, 30);
  form->setSpacing(10);
  for (QBoxLayout* row : rows)
    form->addLayout(row);
  form->addWidget(panel);
  form->addStretch();
  form->addLayout(buttons);
  auto* outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(titlebar);
  outer->addLayout(form);
}

}  // namespace XDataDialogRules
