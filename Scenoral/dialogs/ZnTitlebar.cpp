/*
 * Builds the title bar row and turns its buttons into actions on the parent widget. Minimize and
 * close are wired here, while the maximize button is only shown and kept up to date.
 */
#include "ZnTitlebar.h"

#include <HNsNmLayout.h>
#include <ZnButton.h>
#include <ZnLabel.h>

#include <QStyle>
#include <QVariant>

ZnTitlebar::ZnTitlebar(QWidget* parent) : ZnTitleDragFrame(parent) {
  setObjectName(QStringLiteral("ZnTitlebar"));
  icon_ = new ZnLabel(QStringLiteral("ZnTitlebar_m_icon"), this);
  title_ = new ZnLabel(QStringLiteral("ZnTitlebar_m_title"), this);
  title_->setText(QStringLiteral("数据源信息"));
  minimize_ = new ZnButton(QStringLiteral("ZnTitlebar_m_minimize"), this);
  maximize_ = new ZnButton(QStringLiteral("ZnTitlebar_m_maximize"), this);
  // Disabled and connected to nothing here; maximizeButton() lets the owner change that.
  maximize_->setEnabled(false);
  close_ = new ZnButton(QStringLiteral("close"), this);

  auto* layout = new HNsNmLayout(this);
  layout->setContentsMargins(10, 0, 10, 0);
  layout->setSpacing(5);
  layout->addWidget(icon_);
  layout->addWidget(title_);
  layout->addStretch();
  layout->addWidget(minimize_);
  layout->addWidget(maximize_);
  layout->addWidget(close_);

  connect(close_, SIGNAL(clicked()), this, SLOT(onClose()));
  connect(minimize_, SIGNAL(clicked()), this, SLOT(showSmall()));
}

void ZnTitlebar::setTitle(const QString& title) {
  title_->setText(title);
}

void ZnTitlebar::hideMinimizeButton() {
  minimize_->hide();
}

void ZnTitlebar::hideMaximizeButton() {
  maximize_->hide();
}

void ZnTitlebar::updateMaximizeState() {
  QWidget* window = parentWidget();
  // The value is inverted: true while the window is not maximized, also without a parent.
  maximize_->setProperty("max", !(window && window->isMaximized()));
  // A changed property alone does not restyle a widget; setting the style again does.
  maximize_->setStyle(maximize_->style());
}

// Hides the window instead of minimizing it, so other code has to show it again.
void ZnTitlebar::showSmall() {
  if (parentWidget())
    parentWidget()->hide();
}

void ZnTitlebar::onClose() {
  // In this mode the window stays open and the receiver of closeWidget decides.
  if (closeEmitsSignal_) {
    emit closeWidget();
    return;
  }
  if (parentWidget())
    parentWidget()->close();
}
