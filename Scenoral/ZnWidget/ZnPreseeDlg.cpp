/*
 * Frames a preview widget supplied from outside in a window sized to fit the page. The owner hands
 * over the widget and the page size; each showing puts the widget back at the area's corner, and
 * each way of closing ends in closeEvent, which emits the signal.
 */
#include "ZnPreseeDlg.h"

#include "dialogs/ZnDialogForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ZnPreseeDlg::ZnPreseeDlg(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  setModal(true);
  setupUi();
  setTitleBar(m_pTitleBar);
  // The area's layout exists only after setupUi; with no margins or spacing the preview can fill
  // the area to its edges.
  m_PreseeverticalLayout->setContentsMargins(0, 0, 0, 0);
  m_PreseeverticalLayout->setSpacing(0);
  setFramelessMode(2);
}

ZnPreseeDlg::~ZnPreseeDlg() = default;

void ZnPreseeDlg::setupUi() {
  setObjectName(QStringLiteral("ZnPreseeDlg"));
  resize(914, 644);
  setWindowTitle(QStringLiteral("预览"));
  setStyleSheet(QStringLiteral(
      "QDialog#ZnPreseeDlg{background-color:rgb(99,99,99);border:1px solid #141414;}"));

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);

  const ZnDialogForm::TitleRow title = ZnDialogForm::MakeTitleRow(this, QStringLiteral("预览"), 6);
  m_pTitleBar = title.bar;
  m_pTitleBar->setFixedHeight(kTitleHeight);
  title.layout->setContentsMargins(5, 0, 5, 0);
  label_7 = title.title;
  label_7->setObjectName(QStringLiteral("label_7"));
  m_pClose = title.close;
  m_bTitle = new QPushButton(m_pTitleBar);
  m_bTitle->setObjectName(QStringLiteral("m_bTitle"));
  m_bTitle->setFlat(true);
  m_bTitle->setFocusPolicy(Qt::NoFocus);
  m_bTitle->setIcon(QIcon(QStringLiteral(":/ZnOnair_Studio/Resources/small_ico.png")));
  m_bTitle->setIconSize(QSize(22, 22));
  m_bTitle->setFixedSize(22, 22);
  title.layout->insertWidget(0, m_bTitle);
  layout->addWidget(m_pTitleBar);

  m_pPresee = new QWidget(this);
  m_pPresee->setObjectName(QStringLiteral("m_pPresee"));
  m_pPresee->setMinimumSize(100, 100);
  m_pPresee->setAttribute(Qt::WA_StyledBackground);
  m_pPresee->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
  m_PreseeverticalLayout = new QVBoxLayout(m_pPresee);
  m_PreseeverticalLayout->setObjectName(QStringLiteral("m_PreseeverticalLayout"));
  layout->addWidget(m_pPresee);
}

// Adding to the layout makes the widget a child of the black area, which then deletes it with the
// window. Null only clears the pointer used by showEvent.
void ZnPreseeDlg::SetPreviewWidget(QWidget* widget) {
  preview_ = widget;
  if (widget)
    m_PreseeverticalLayout->addWidget(widget);
}

void ZnPreseeDlg::SetPreseeSize(QSize size) {
  // A page of 1280 x 720 gives a window of 1282 x 760: two borders of 1 each way, plus 38 for the
  // title bar.
  resize(size.width() + 2 * kBorder, size.height() + kTitleHeight + 2 * kBorder);
  m_pPresee->resize(size);
}

void ZnPreseeDlg::showEvent(QShowEvent* event) {
  // The preview sits at the area's corner; no placement over a parent.
  if (preview_)
    preview_->move(0, 0);
  // Calls QWidget directly, skipping the dialog bases and the positioning QDialog does when shown.
  QWidget::showEvent(event);
}

void ZnPreseeDlg::closeEvent(QCloseEvent* event) {
  emit signalPreseeClose();
  event->accept();
}

// QDialog's own reject hides the window without a close event, so Escape would send no signal.
// close() leads to closeEvent, which does not call the base version and so cannot come back here.
void ZnPreseeDlg::reject() {
  close();
}
