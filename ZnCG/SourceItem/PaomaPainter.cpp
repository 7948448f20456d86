/*
 * Advances a horizontal strip once per paint: without loop it draws first and moves afterwards,
 * with loop it grows the extent or offset before drawing, so a looped start shows its first gap at
 * once.
 */
#include "PaomaPainter.h"

PaomaPainter::PaomaPainter() : StripPainter(Qt::Horizontal) {}

void PaomaPainter::paint(QImage& target) {
  if (!generator_)
    return;
  const int width = extent();
  if (!loop_) {
    drawEntering(target, entry_);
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
  drawLooped(target, loopExtent_);
}
