/*
 * Draws a clickable section header and keeps its open or closed state. A left press and a call
 * from code both go through SetShow, which stores the state, swaps the arrow and then tells the
 * listeners; hiding the section's body is left to them.
 */
#include "ZnTitle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

ZnTitle::ZnTitle(QWidget* parent)
    : QWidget(parent),
      textLabel_(new QLabel(this)),
      arrowLabel_(new QLabel(this)),
      openPicture_(new QPixmap(QStringLiteral(":/ZnOnair_Studio/Resources/cartoon/show.png"))),
      closedPicture_(new QPixmap(QStringLiteral(":/ZnOnair_Studio/Resources/cartoon/hide.png"))) {
  setObjectName(QStringLiteral("ZnTitle"));
  textLabel_->setFixedSize(80, 30);
  textLabel_->setStyleSheet(QStringLiteral("color: rgb(210,210,210); font-size: 14px;"));
  arrowLabel_->setFixedSize(26, 16);
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(arrowLabel_);
  layout->addWidget(textLabel_);
  layout->addStretch(1);
  // The state starts as shown. No signal is sent for it, as nothing can be connected yet.
  updateArrow();
}

ZnTitle::~ZnTitle() = default;

void ZnTitle::SetText(const QString& text) {
  textLabel_->setText(text);
}

QString ZnTitle::text() const {
  return textLabel_->text();
}

// Signals even when the state does not change, so a caller can use it to bring a body into line.
void ZnTitle::SetShow(bool show) {
  shown_ = show;
  updateArrow();
  emit signalPressed(shown_);
}

void ZnTitle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  SetShow(!shown_);
}

void ZnTitle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(83, 83, 83));
  painter.drawRect(rect());
  painter.setPen(QPen(QColor(43, 43, 43), 1));
  // The bottom pixel row, drawn over the fill, separates neighbouring headers.
  painter.drawLine(0, height() - 1, width(), height() - 1);
}

void ZnTitle::updateArrow() {
  // The down arrow marks an open section.
  arrowLabel_->setPixmap(shown_ ? *closedPicture_ : *openPicture_);
}
