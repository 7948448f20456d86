/*
 * Lays out a title and a close button in a row; dragging comes from the base class, and the close
 * click is turned into closing the parent widget.
 */
#include "ZnSimpleTitlebar.h"

#include <HNsNmLayout.h>
#include <ZnButton.h>
#include <ZnLabel.h>

ZnSimpleTitlebar::ZnSimpleTitlebar(QWidget* parent) : ZnTitleDragFrame(parent) {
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

// Closes the parent, not the bar; a bar without a parent ignores the click.
void ZnSimpleTitlebar::onClose() {
  if (parentWidget())
    parentWidget()->close();
}
