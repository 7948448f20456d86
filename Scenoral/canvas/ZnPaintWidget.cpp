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
  selection_->setGeometry(QRect(QPoint(0, 0), size()));
  selection_->show();
}

void ZnPaintWidget::setSelectionRect(const QRect& rect) {
  selection_->resize(rect.size());
  selection_->move(rect.topLeft());
}

QRect ZnPaintWidget::selectionRect() const {
  return selection_->geometry();
}

void ZnPaintWidget::setResolution(const QSize& size) {
  const QSize scaled = size.expandedTo(QSize(0, 0));
  QPalette pal = palette();
  const QPixmap background =
      scaled.isEmpty() ? QPixmap()
                       : picture_.scaled(scaled, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  pal.setBrush(QPalette::All, QPalette::Window, QBrush(background));
  setPalette(pal);
  setFixedSize(scaled);
}

void ZnPaintWidget::mousePressEvent(QMouseEvent* event) {
  if (!cropping_)
    return QWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && selection_->geometry().contains(event->pos()))
    moving_ = true;
  else
    drawing_ = true;
  pressPoint_ = event->pos();
}

void ZnPaintWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!cropping_)
    return QWidget::mouseMoveEvent(event);
  const QPoint delta = event->pos() - pressPoint_;
  if (drawing_) {
    selection_->resize(qMax(0, delta.x()), qMax(0, delta.y()));
    selection_->move(pressPoint_);
  } else if (moving_) {
    selection_->move(selection_->pos() + delta);
    pressPoint_ = event->pos();
  }
  emit signalClipingRect(selection_->geometry());
}

void ZnPaintWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!cropping_)
    return QWidget::mouseReleaseEvent(event);
  drawing_ = false;
  moving_ = false;
}
