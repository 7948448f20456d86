#include "PaomaPainter.h"

#include <QPainter>

PaomaPainter::PaomaPainter() : StripPainter(Qt::Horizontal) {}

void PaomaPainter::paint(QImage& target) {
  if (!generator_)
    return;
  QPainter painter(&target);
  const int width = extent();
  if (!loop_) {
    drawEntering(painter, entry_);
    if (entry_ < width || entry_ == 0) {
      entry_ += gap_;
    } else {
      entry_ = width;
      offset_ += gap_;
    }
    return;
  }
  if (loopExtent_ < width) {
    loopExtent_ += gap_;
  } else {
    loopExtent_ = width;
    offset_ += lineStep_;
  }
  drawLooped(painter, loopExtent_);
}
