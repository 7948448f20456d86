/*
 * Builds title rows and buttons and supplies style sheet strings for dialogs. Widgets get a parent
 * as they are created, so Qt deletes them with it and the returned pointers are only borrowed.
 * Placing the bar or a button in the dialog's own layout is left to the caller.
 */
#include "ZnDialogForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

namespace ZnDialogForm {

// Fills the bar from left to right with title, stretch and close button. Callers can still insert
// widgets through the returned layout, index 0 being left of the title.
TitleRow MakeTitleRow(QWidget* dialog, const QString& title, int spacing) {
  TitleRow row;
  row.bar = new QWidget(dialog);
  // Renaming the bar disables the rule below, which selects it by this name.
  row.bar->setObjectName(QStringLiteral("m_pTitleBar"));
  row.bar->setMinimumSize(50, 30);
  row.bar->setMaximumSize(QWIDGETSIZE_MAX, 30);
  row.bar->setStyleSheet(
      QStringLiteral("QWidget#m_pTitleBar{background-color:rgb(83,83,83);color:rgb(210,210,210);"
                     "border-top:1px solid rgb(20,20,20);border-bottom:1px solid rgb(20,20,20);}"));
  row.layout = new QHBoxLayout(row.bar);
  row.layout->setSpacing(spacing);
  row.layout->setContentsMargins(5, 0, 0, 0);
  row.title = new QLabel(title, row.bar);
  row.title->setObjectName(QStringLiteral("label"));
  row.title->setStyleSheet(QStringLiteral("color: rgb(210, 210, 210);"));
  row.layout->addWidget(row.title);
  row.layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  row.close = new QPushButton(row.bar);
  row.close->setObjectName(QStringLiteral("m_pClose"));
  // Keeps the button out of the tab order and the focus where it was when clicked.
  row.close->setFocusPolicy(Qt::NoFocus);
  row.close->setMinimumSize(26, 26);
  row.close->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;image:url(:/ZnOnair_Studio/Resources/common/Close_1.png);}"
      "QPushButton:hover{image:url(:/ZnOnair_Studio/Resources/common/Close_2.png);}"
      "QPushButton:pressed{image:url(:/ZnOnair_Studio/Resources/common/Close_3.png);}"));
  row.layout->addWidget(row.close);
  // On a QDialog, close() ends as reject(), so closing here counts as cancelling.
  QObject::connect(row.close, &QPushButton::clicked, dialog, &QWidget::close);
  return row;
}

QString OrangeButtonStyle() {
  return QStringLiteral(
      "QPushButton{background-color:#cc4400;color:#FFFFFF;font-size:14px;font-family:\"宋体\";"
      "border:2px outset #424242;padding:5px;}"
      "QPushButton:hover{background-color:#b33c00;}"
      "QPushButton:pressed{background-color:rgb(255,116,35);border-style:inset;}");
}

QString GreyButtonStyle() {
  return QStringLiteral(
      "QPushButton{background-color:#707070;color:#FFFFFF;font-size:14px;font-family:\"宋体\";"
      "border:2px outset #424242;padding:5px;}"
      "QPushButton:hover{background-color:rgb(78,78,78);}"
      "QPushButton:pressed{background-color:rgb(55,55,55);border-style:inset;}");
}

QString LineEditStyle() {
  return QStringLiteral(
      "QLineEdit{background-color:rgb(58,58,58);color:rgb(183,183,183);padding-left:10px;"
      "border:1px solid rgb(30,30,30);}");
}

QPushButton* MakeButton(QWidget* parent, const char* objectName, const QString& text,
                        const QString& style) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(objectName));
  // The size does not follow the text, so a long caption is cut off.
  button->setFixedSize(80, 30);
  button->setStyleSheet(style);
  return button;
}

}  // namespace ZnDialogForm
