/*
 * Builds rich text with a red heading and a link to a green picture saved in the object's own
 * temporary folder, then scans rendered images for either colour; the object must outlive the
 * display of its text, as the folder goes with it.
 */
#include "ServerMarkup.h"

#include <QWidget>

ServerMarkup::ServerMarkup() {
  const QString picture = dir_.filePath(QStringLiteral("local.png"));
  QImage green(40, 40, QImage::Format_RGB32);
  green.fill(QColor(0, 255, 0));
  green.save(picture);
  text_ = QStringLiteral("<h1 style=\"color:#ff0000\">活动已结束</h1><img src=\"%1\">").arg(picture);
}

bool ServerMarkup::showsMarkup(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
      // One pixel is enough: (230, 30, 30) counts, while white, grey and black never do.
      if ((r > 200 && g < 60 && b < 60) || (g > 200 && r < 60 && b < 60))
        return true;
    }
  }
  return false;
}

bool ServerMarkup::showsMarkup(QWidget* widget) {
  return showsMarkup(widget->grab().toImage());
}
