#pragma once

// Helpers shared by the engine's layer and page tests.

#include "ZnCGNamespace.h"
#include "SourceItem/ZnCGSubItem.h"

#include <QBuffer>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSignalSpy>

namespace ZnCGTest {

// The change levels a signalDataChanged spy recorded, in order.
inline QList<int> levels(const QSignalSpy& spy) {
  QList<int> out;
  for (const QList<QVariant>& args : spy)
    out << int(args.at(0).value<ZnCG_NS::CG_Update_Level>());
  return out;
}

// Asks a layer for its record at tick on a 1920x1080 page; releases the
// layer lock when the record has a texture. True when the layer would draw.
inline bool frame(ZnCGSubItem& layer, qint64 tick) {
  ZnCG_NS::ZnCGItemImage item;
  item.time = tick;
  item.pageRect = QRectF(0, 0, 1920, 1080);
  item = layer.GetCGimageBylock(item);
  if (!item.texture)
    return false;
  layer.ReleaseImageLock();
  return true;
}

// A picture layer's file: a PNG of one colour.
inline ZnCG_NS::CGImgInfo flatPng(const QSize& size, QRgb argb) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(argb);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return ZnCG_NS::CGImgInfo{QStringLiteral("pic.png"), bytes, QStringLiteral("PNG")};
}

}  // namespace ZnCGTest
