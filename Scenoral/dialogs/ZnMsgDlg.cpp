/*
 * Builds a modal message box in code and turns the way it is closed into a result code. The
 * constructor lays out the widgets, puts in the text, hides the buttons its type leaves out and
 * wires the clicks to the slots. The slots store m_nResult before the dialog closes, so a caller
 * can read it as soon as exec() returns. No and Cancel both end as QDialog::Rejected, so exec()
 * alone cannot tell them apart; m_nResult can.
 */
#include "ZnMsgDlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// A free function has no tr() of its own, so the lookup names the class as context, the same one
// tr() uses inside ZnMsgDlg. Without a translation the source text itself comes back.
QString msgText(const char* text) {
  return QCoreApplication::translate("ZnMsgDlg", text);
}

const char* const kGreyButton =
    "QPushButton{background-color:#707070;color:#FFFFFF;font-size:14px;font-family:\"宋体\";"
    "border:2px outset #424242;padding:5px;}"
    "QPushButton:hover{background-color:rgb(78,78,78);}"
    "QPushButton:pressed{background-color:rgb(55,55,55);border-style:inset;}";

const char* const kOrangeButton =
    "QPushButton{background-color:#cc4400;color:#FFFFFF;font-size:14px;font-family:\"宋体\";"
    "border:2px outset #424242;padding:5px;}"
    "QPushButton:hover{background-color:#b33c00;}"
    "QPushButton:pressed{background-color:rgb(255,116,35);border-style:inset;}";

// The parent owns the button, so nobody has to delete it. The style goes through fromUtf8 because
// its font name is not Latin-1, while the object names passed in are plain ASCII.
QPushButton* makeButton(QWidget* parent, const char* name, const char* text, const char* style) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(msgText(text));
  button->setFixedSize(80, 30);
  button->setStyleSheet(QString::fromUtf8(style));
  return button;
}

}  // namespace

ZnMsgDlg::ZnMsgDlg(const QString& text, int type) : ZnCGBaseDlg(nullptr, 1), m_nType(type) {
  setupUi();
  m_uiMsg->setText(text);
  // Every button is built and the surplus hidden, so the connects below hold for each type. Type 1
  // is below 2 but not below 1: Cancel goes, No and Yes stay. Type 0 passes both tests and leaves
  // Yes alone; type 5 passes neither and keeps all three.
  if (m_nType < 2)
    m_pCancle->hide();
  if (m_nType < 1)
    m_pNo->hide();
  setTitleBar(m_pTitleBar);
  connect(m_pClose, SIGNAL(clicked()), this, SLOT(slotCancel()));
  connect(m_pCancle, SIGNAL(clicked()), this, SLOT(slotCancel()));
  connect(m_pYes, SIGNAL(clicked()), this, SLOT(slotYes()));
  connect(m_pNo, SIGNAL(clicked()), this, SLOT(slotNo()));
}

void ZnMsgDlg::setupUi() {
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("ZnMsgDlg"));
  resize(318, 158);
  setWindowTitle(tr("提示"));
  // The rule finds the dialog by its object name, so changing the name set above loses the
  // background and border.
  setStyleSheet(
      QStringLiteral("QDialog#ZnMsgDlg{background-color:rgb(99,99,99);color:rgb(225,225,225);"
                     "border:1px outset black;outline:0px;}"));

  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(1, 0, 1, 0);

  m_pTitleBar = new QWidget(this);
  m_pTitleBar->setObjectName(QStringLiteral("m_pTitleBar"));
  m_pTitleBar->setMinimumSize(50, 32);
  m_pTitleBar->setMaximumSize(QWIDGETSIZE_MAX, 30);
  m_pTitleBar->setStyleSheet(
      QStringLiteral("QWidget#m_pTitleBar{background-color:rgb(83,83,83);color:rgb(210,210,210);"
                     "border-top:1px solid rgb(20,20,20);border-bottom:1px solid rgb(20,20,20);}"));
  auto* horizontalLayout = new QHBoxLayout(m_pTitleBar);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(6);
  horizontalLayout->setContentsMargins(5, 0, 0, 0);
  label = new QLabel(m_pTitleBar);
  label->setObjectName(QStringLiteral("label"));
  label->setText(tr("提示"));
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QStringLiteral("color: rgb(210, 210, 210);"));
  horizontalLayout->addWidget(label);
  // The expanding spacer takes the spare width and keeps the close button at the right edge.
  horizontalLayout->addItem(new QSpacerItem(255, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_pClose = new QPushButton(m_pTitleBar);
  m_pClose->setObjectName(QStringLiteral("m_pClose"));
  m_pClose->setFocusPolicy(Qt::NoFocus);
  m_pClose->setMinimumSize(26, 26);
  m_pClose->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;image:url(:/ZnOnair_Studio/Resources/common/Close_1.png);}"
      "QPushButton:hover{image:url(:/ZnOnair_Studio/Resources/common/Close_2.png);}"
      "QPushButton:pressed{image:url(:/ZnOnair_Studio/Resources/common/Close_3.png);}"));
  horizontalLayout->addWidget(m_pClose);
  verticalLayout->addWidget(m_pTitleBar);

  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("widget"));
  auto* verticalLayout_2 = new QVBoxLayout(body);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  verticalLayout_2->setSpacing(6);
  verticalLayout_2->setContentsMargins(20, 0, 20, 0);
  verticalLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
  m_uiMsg = new QLabel(body);
  m_uiMsg->setObjectName(QStringLiteral("m_uiMsg"));
  // Placeholder only: the constructor replaces it with the caller's text.
  m_uiMsg->setText(tr("没有提示！"));
  // Messages carry what servers and files said: shown as it is, never as
  // markup that could restyle the box or load pictures from the disk.
  m_uiMsg->setTextFormat(Qt::PlainText);
  // Lines break only where the message itself has a line break, so a long line asks for a wider
  // box.
  m_uiMsg->setWordWrap(false);
  m_uiMsg->setStyleSheet(
      QStringLiteral("color:rgb(225,225,225);padding-left:10px;padding-top:10px;font-size:14px;"
                     "font-family:\"宋体\";"));
  verticalLayout_2->addWidget(m_uiMsg);
  verticalLayout_2->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
  verticalLayout->addWidget(body);

  auto* horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  horizontalLayout_2->setSpacing(6);
  horizontalLayout_2->setContentsMargins(0, 10, 10, 10);
  horizontalLayout_2->addItem(
      new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_pCancle = makeButton(this, "m_pCancle", "取消", kGreyButton);
  // Cancel, No and the close button take no keyboard focus, which leaves Yes as the one button
  // here that can hold it.
  m_pCancle->setFocusPolicy(Qt::NoFocus);
  m_pNo = makeButton(this, "m_pNo", "否", kGreyButton);
  m_pNo->setFocusPolicy(Qt::NoFocus);
  m_pYes = makeButton(this, "m_pYes", "是", kOrangeButton);
  horizontalLayout_2->addWidget(m_pCancle);
  horizontalLayout_2->addWidget(m_pNo);
  horizontalLayout_2->addWidget(m_pYes);
  verticalLayout->addLayout(horizontalLayout_2);
}

void ZnMsgDlg::setTitle(const QString& title) {
  label->setText(title);
}

// Names the base class on purpose: a plain reject() would run the override below and replace
// ResultNo with ResultCancel.
void ZnMsgDlg::slotNo() {
  m_nResult = ResultNo;
  QDialog::reject();
}

void ZnMsgDlg::slotCancel() {
  reject();
}

void ZnMsgDlg::slotYes() {
  m_nResult = ResultYes;
  accept();
}

// Escape and the window system's close end here too: both mean cancel.
void ZnMsgDlg::reject() {
  // m_nResult starts as ResultYes, so a close that skipped this line would read as a Yes.
  m_nResult = ResultCancel;
  QDialog::reject();
}
