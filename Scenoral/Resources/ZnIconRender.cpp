// Draws the editor's pictures from the line icons of this folder at build
// time: one line of the list per picture, the icon's colour put in for
// "currentColor", optionally on a rounded backdrop, optionally with a label
// beside the icon (buttons whose text is part of their picture).
//
// list line: <output> <icon.svg> <width>x<height> <colour> <backdrop|none> <icon size> [label]
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

bool renderOne(const QString& iconDir, const QString& outDir, const QStringList& fields) {
  const QString output = outDir + QLatin1Char('/') + fields.at(0);
  QFile source(iconDir + QLatin1Char('/') + fields.at(1));
  if (!source.open(QIODevice::ReadOnly))
    return false;
  QByteArray svg = source.readAll();
  svg.replace("currentColor", fields.at(3).toLatin1());
  const QStringList size = fields.at(2).split(QLatin1Char('x'));
  const QSize canvas(size.value(0).toInt(), size.value(1).toInt());
  const int iconSize = fields.at(5).toInt();
  QSvgRenderer renderer(svg);
  if (!renderer.isValid() || canvas.isEmpty())
    return false;

  QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  if (fields.at(4) != QLatin1String("none")) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(fields.at(4)));
    painter.drawRoundedRect(QRectF(QPointF(1, 1), QSizeF(canvas) - QSizeF(2, 2)), 4, 4);
  }
  const QString label = fields.value(6);
  const qreal iconLeft = label.isEmpty() ? (canvas.width() - iconSize) / 2.0 : 14.0;
  const QRectF target(iconLeft, (canvas.height() - iconSize) / 2.0, iconSize, iconSize);
  renderer.render(&painter, target);
  if (!label.isEmpty()) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(fields.at(3)));
    const QRectF text(target.right() + 8, 0, canvas.width() - target.right() - 12, canvas.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label);
  }
  painter.end();
  QDir().mkpath(QFileInfo(output).absolutePath());
  return image.save(output);  // in the format its suffix names
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <list> <icon folder> <output folder>\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QFile list(QString::fromLocal8Bit(argv[1]));
  if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
    return 1;
  const QString iconDir = QString::fromLocal8Bit(argv[2]);
  const QString outDir = QString::fromLocal8Bit(argv[3]);
  QTextStream lines(&list);
  lines.setCodec("UTF-8");
  int failures = 0;
  while (!lines.atEnd()) {
    const QString line = lines.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    // The output may hold a blank ("movie _hover.png"): fields are separated
    // by a tab.
    const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    if (fields.size() < 6 || fields.size() > 7 || !renderOne(iconDir, outDir, fields)) {
      std::fprintf(stderr, "cannot draw: %s\n", qPrintable(line));
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
