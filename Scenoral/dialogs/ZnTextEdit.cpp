/*
 * Shows one text in an edit box and hands it back as plain text. The constructor builds the
 * widgets, then loads the text; the confirm button accepts the dialog, and the caller fetches the
 * result with text() while the dialog object still exists.
 */
#include "ZnTextEdit.h"

#include "ZnDialogForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

ZnTextEdit::ZnTextEdit(const QString& text, QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  setupUi();
  // Cell texts and column titles are edited as the text they are: markup
  // in them is neither drawn nor lost.
  textEdit->setAcceptRichText(false);
  // Must be setPlainText: setAcceptRichText governs what the user can paste or type, not what code
  // loads, and setText would guess whether the string is markup.
  textEdit->setPlainText(text);
  connect(m_uiSure, SIGNAL(clicked()), this, SLOT(slotAccpet()));
}

void ZnTextEdit::setupUi() {
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("ZnTextEdit"));
  resize(400, 300);
  setWindowTitle(tr("ZnTextEdit"));
  setStyleSheet(
      QStringLiteral("QWidget#ZnTextEdit{background-color:rgb(99,99,99);"
                     "border:1px solid #141414;color:rgb(20,20,20);}"));
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(1, 0, 1, 0);

  const ZnDialogForm::TitleRow title = ZnDialogForm::MakeTitleRow(this, tr("编辑"), 6);
  // The title row is built by the shared helper; its parts are kept in the members so that they
  // stay reachable from outside.
  m_pTitleBar = title.bar;
  label = title.title;
  m_pClose = title.close;
  m_pTitleBar->setMinimumHeight(32);
  verticalLayout->addWidget(m_pTitleBar);

  textEdit = new QTextEdit(this);
  textEdit->setObjectName(QStringLiteral("textEdit"));
  textEdit->setStyleSheet(
      QStringLiteral("QTextEdit{color:rgb(183,183,183);font:12pt \"宋体\";background-color:#303030;"
                     "border:1px solid #555555;}"));
  verticalLayout->addWidget(textEdit);

  auto* horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setSpacing(6);
  horizontalLayout_2->addStretch();
  m_uiSure =
      ZnDialogForm::MakeButton(this, "m_uiSure", tr("确认"), ZnDialogForm::OrangeButtonStyle());
  horizontalLayout_2->addWidget(m_uiSure);
  verticalLayout->addLayout(horizontalLayout_2);
}

QString ZnTextEdit::text() const {
  return textEdit->toPlainText();
}

// Nothing is checked, so an emptied box is accepted too.
void ZnTextEdit::slotAccpet() {
  accept();
}
