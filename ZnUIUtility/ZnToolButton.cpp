/*
 * Paints a button in layers: Qt's own look first, then the arrow image, then the caption on top.
 * The caption is held in m_text and not handed to Qt, which would otherwise draw it as well.
 */
#include "ZnToolButton.h"

#include <QPainter>
#include <QPixmap>

namespace {
const int kCaptionPixelSize = 14;
}

ZnToolButton::ZnToolButton(QWidget* parent) : QToolButton(parent) {
  initUI(QStringLiteral("ZnToolButton"));
}

ZnToolButton::ZnToolButton(const QString& objectName, QWidget* parent) : QToolButton(parent) {
  initUI(objectName);
}

// Hides the base method of the same name, which is not virtual: a call through a QToolButton
// pointer sets Qt's text instead.
void ZnToolButton::setText(const QString& text) {
  m_text = text;
  update();
}

void ZnToolButton::setDisabledDownArrow() {
  m_disabledDownArrow = true;
}

void ZnToolButton::resetDefaultObjectName() {
  setObjectName(QStringLiteral("ZnToolButton"));
}

void ZnToolButton::initUI(const QString& name) {
  m_disabledDownArrow = false;
  setObjectName(name);
  setAutoRaise(true);
  setAutoFillBackground(true);
}

void ZnToolButton::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  drawArrow(QStringLiteral(":/icon/resources/images/down_arrow.png"));
  drawText(Qt::white);
}

void ZnToolButton::drawArrow(const QString& imagePath) {
  if (m_disabledDownArrow)
    return;
  const QPixmap arrow(imagePath);
  if (arrow.isNull())
    return;
  // The painter ends with this function, since drawText opens its own and a widget takes one
  // active painter at a time.
  QPainter painter(this);
  // A button of 80 by 30 with an arrow 10 high draws it at x 60, y 10.
  painter.drawPixmap(width() * 3 / 4, (height() - arrow.height()) / 2, arrow);
}

void ZnToolButton::drawText(const QColor& color) {
  QPainter painter(this);
  QFont font(QStringLiteral("微软雅黑"));
  font.setPixelSize(kCaptionPixelSize);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QRect(0, 0, width() * 3 / 4, height()), Qt::AlignHCenter | Qt::AlignVCenter,
                   m_text);
}
