/*
 * Shows a picture scaled to fit a given room and lets the user draw or move a crop rectangle on
 * it. The selection is kept in source pixels; scale_ turns it into surface pixels for display, and
 * toSource turns mouse points back. A new resolution or room runs layOut, which renews the scale
 * and then places the selection again, so the selected source area survives a resize.
 */
#include "ZnPaintWidget.h"

#include "library/ZnClipingDlg.h"

#include <QMouseEvent>
#include <QPainter>

ZnPaintWidget::ZnPaintWidget(QWidget* parent)
    : QWidget(parent), selection_(new ZnClipingDlg(this)), picture_(channelPlaceholder()) {
  setAutoFillBackground(true);
  selection_->hide();
  // The selection must not take the presses meant for the surface.
  selection_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPixmap ZnPaintWidget::channelPlaceholder() {
  QPixmap picture(600, 500);
  picture.fill(QColor(71, 184, 31));
  QPainter painter(&picture);
  QFont font = painter.font();
  font.setPixelSize(360);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(40, 110, 20, 120));
  painter.drawText(picture.rect().translated(6, 6), Qt::AlignCenter, QStringLiteral("A"));
  painter.setPen(QColor(241, 249, 240));
  painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("A"));
  return picture;
}

void ZnPaintWidget::setCroppingEnabled(bool on) {
  cropping_ = on;
  if (!on) {
    selection_->hide();
    return;
  }
  // Switching cropping on starts with the whole source selected.
  setSelectionRect(QRect(QPoint(0, 0), source_));
  selection_->show();
}

void ZnPaintWidget::setSelectionRect(const QRect& rect) {
  selected_ = rect;
  placeSelection();
}

void ZnPaintWidget::setResolution(const QSize& size) {
  // Raises negative sides to 0.
  source_ = size.expandedTo(QSize(0, 0));
  layOut();
}

void ZnPaintWidget::setRoom(const QSize& room) {
  room_ = room;
  layOut();
}

void ZnPaintWidget::layOut() {
  QSize shown = source_;
  scale_ = 1.0;
  if (!source_.isEmpty() && room_.isValid() && !room_.isEmpty()) {
    // The smaller ratio makes both sides fit: 1920x1080 in a room of 960x600 gives 0.5 and shows
    // 960x540. The checks above keep empty sizes out of the division.
    scale_ = qMin(double(room_.width()) / source_.width(),
                  double(room_.height()) / source_.height());
    shown = QSize(qMax(1, int(source_.width() * scale_)), qMax(1, int(source_.height() * scale_)));
  }
  QPalette pal = palette();
  const QPixmap background =
      shown.isEmpty() ? QPixmap()
                      : picture_.scaled(shown, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  pal.setBrush(QPalette::All, QPalette::Window, QBrush(background));
  setPalette(pal);
  setFixedSize(shown);
  placeSelection();
}

void ZnPaintWidget::placeSelection() {
  const QRectF shown(selected_.x() * scale_, selected_.y() * scale_, selected_.width() * scale_,
                     selected_.height() * scale_);
  selection_->setGeometry(shown.toRect());
}

QPoint ZnPaintWidget::toSource(const QPoint& surfacePoint) const {
  return QPoint(qRound(surfacePoint.x() / scale_), qRound(surfacePoint.y() / scale_));
}

void ZnPaintWidget::mousePressEvent(QMouseEvent* event) {
  if (!cropping_)
    return QWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && selection_->geometry().contains(event->pos()))
    moving_ = true;
  else
    drawing_ = true;
  pressPoint_ = event->pos();
  // Moves are measured from the press against this copy, so rounding does not add up over a drag.
  selectedAtPress_ = selected_;
}

void ZnPaintWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!cropping_)
    return QWidget::mouseMoveEvent(event);
  const QPoint from = toSource(pressPoint_);
  const QPoint delta = toSource(event->pos()) - from;
  // Drawing grows only right and down from the press point; dragging left or up leaves that side
  // at 0.
  if (drawing_)
    setSelectionRect(QRect(from, QSize(qMax(0, delta.x()), qMax(0, delta.y()))));
  else if (moving_)
    setSelectionRect(selectedAtPress_.translated(delta));
  emit signalClipingRect(selected_);
}

void ZnPaintWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!cropping_)
    return QWidget::mouseReleaseEvent(event);
  drawing_ = false;
  moving_ = false;
}
