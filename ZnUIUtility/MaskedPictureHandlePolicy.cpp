/*
 * Composes the result on a fresh image of the fixed size, then replaces the caller's pixmap with
 * it. The order matters: the picture goes in first, the mask erases parts of it, and the subclass
 * paints last, so that its background is not cut by the mask.
 */
#include "MaskedPictureHandlePolicy.h"

#include <QImage>
#include <QPainter>

MaskedPictureHandlePolicy::MaskedPictureHandlePolicy(const QSize& size, const QString& maskPath)
    : m_size(size), m_mask(maskPath) {}

void MaskedPictureHandlePolicy::handle(QPixmap& picture) {
  QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull())
    return;  // empty size: nothing to show
  QPainter painter(&image);
  // A new QImage holds uninitialised pixels; Source mode overwrites them instead of blending with
  // them.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(image.rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!picture.isNull()) {
    painter.drawPixmap(0, 0, picture.scaled(m_size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  }
  // Only the mask's alpha counts here: opaque mask pixels erase the picture, transparent ones keep
  // it.
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  if (!m_mask.isNull())
    painter.drawPixmap(0, 0, m_mask);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
  paintBehind(painter, image.rect());
  painter.end();
  picture = QPixmap::fromImage(image);
}
