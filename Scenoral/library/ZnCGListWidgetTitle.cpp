/*
 * Keeps the expanded state of a category's header row. A press of a mouse button flips it through
 * setExpanded, and updateState then announces it and restyles the row, its arrow and its text.
 */
#include "ZnCGListWidgetTitle.h"

#include "ZnStyleType.h"

#include <HNsNmLayout.h>
#include <ZnLabel.h>

#include <QMouseEvent>

ZnCGListWidgetTitle::ZnCGListWidgetTitle(const QString& text, QWidget* parent)
    : QFrame(parent), text_(text) {
  setObjectName(QStringLiteral("ZnCGListWidgetTitle"));
  arrow_ = new ZnLabel(QStringLiteral("ZnCGListWidgetTitle_arrowLabel"), this);
  label_ = new ZnLabel(QStringLiteral("ZnCGListWidgetTitle_textLabel"), this);
  label_->setText(text);
  auto* layout = new HNsNmLayout(this);
  layout->addWidget(arrow_);
  layout->addWidget(label_);
  layout->addStretch();
  // Gives the new row its collapsed style; nothing can be connected to expandList yet.
  updateState();
}

void ZnCGListWidgetTitle::setExpanded(bool expanded) {
  expanded_ = expanded;
  updateState();
}

void ZnCGListWidgetTitle::mousePressEvent(QMouseEvent* event) {
  event->accept();
  setExpanded(!expanded_);
}

void ZnCGListWidgetTitle::updateState() {
  // The second argument is true when the category is expanded, and it is sent even if setExpanded
  // repeats the current state.
  emit expandList(treeItem_, expanded_);
  const QString type = expanded_ ? QStringLiteral("expand") : QStringLiteral("collapse");
  SetStyleType(arrow_, type);
  SetStyleType(label_, type);
  SetStyleType(this, type);
}
