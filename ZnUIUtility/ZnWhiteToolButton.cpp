/*
 * Paints the button in layers: the base painting first, then the dark arrow, then the grey
 * caption, so that arrow and caption end up on top of the base.
 */
#include "ZnWhiteToolButton.h"

namespace {
// Initialised on first use, not at program start.
const QString& blackArrowPath() {
  static const QString path = QStringLiteral(":/icon/resources/images/black_down_arrow.png");
  return path;
}
const QColor kCaptionColor(166, 166, 166);
}  // namespace

ZnWhiteToolButton::ZnWhiteToolButton(QWidget* parent) : ZnToolButton(parent) {
  initUI(QStringLiteral("ZnWhiteToolButton"));
}

ZnWhiteToolButton::ZnWhiteToolButton(const QString& objectName, QWidget* parent)
    : ZnToolButton(parent) {
  initUI(objectName);
}

void ZnWhiteToolButton::resetDefaultObjectName() {
  setObjectName(QStringLiteral("ZnWhiteToolButton"));
}

void ZnWhiteToolButton::paintEvent(QPaintEvent* event) {
  paintBase(event);
  drawArrow(blackArrowPath());
  drawText(kCaptionColor);
}
