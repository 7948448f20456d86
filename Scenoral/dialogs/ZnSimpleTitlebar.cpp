#include "ZnSimpleTitlebar.h"

#include "TitleMouseMoveState.h"

#include <HNsNmLayout.h>
#include <ZnButton.h>
#include <ZnLabel.h>

#include <QMouseEvent>

ZnSimpleTitlebar::ZnSimpleTitlebar(QWidget* parent)
    : QFrame(parent), dragState_(TitleMouseMoveReleaseState::shared()) {
  setObjectName(QStringLiteral("ZnSimpleTitlebar"));
  title_ = new ZnLabel(QStringLiteral("ZnSimpleTitlebar_m_title"), this);
  close_ = new ZnButton(QStringLiteral("close"), this);

  auto* layout = new HNsNmLayout(this);
  layout->setContentsMargins(10, 0, 10, 0);
  layout->setSpacing(10);
  layout->addWidget(title_);
  layout->addStretch();
  layout->addWidget(close_);

  connect(close_, SIGNAL(clicked()), this, SLOT(onClose()));
}

void ZnSimpleTitlebar::setTitle(const QString& title) {
  title_->setText(title);
}

void ZnSimpleTitlebar::onClose() {
  if (parentWidget())
    parentWidget()->close();
}

void ZnSimpleTitlebar::mousePressEvent(QMouseEvent* event) {
  dragState_ = TitleMouseMovePressState::begin(this, event);
  QWidget::mousePressEvent(event);
}

void ZnSimpleTitlebar::mouseReleaseEvent(QMouseEvent* event) {
  dragState_ = TitleMouseMoveReleaseState::shared();
  QWidget::mouseReleaseEvent(event);
}

void ZnSimpleTitlebar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragState_->handleMove(parentWidget(), event))
    return;
  QWidget::mouseMoveEvent(event);
}
