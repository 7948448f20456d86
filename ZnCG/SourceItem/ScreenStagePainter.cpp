/*
 * Advances a vertical strip once per paint. Without loop it draws the current state and then lets
 * in one more line step, or raises the offset once the layer is full; with loop it advances before
 * drawing.
 */
#include "ScreenStagePainter.h"

ScreenStagePainter::ScreenStagePainter() : StripPainter(Qt::Vertical) {}

void ScreenStagePainter::paint(QImage& target) {
  if (!generator_)
    return;
  const int height = extent();
  if (!loop_) {
    drawEntering(target, entry_);
    if (entry_ >= height && entry_ != 0) {
      offset_ += lineStep_;
      return;
    }
    const int before = entry_;
    entry_ += lineStep_;
    // The last entering step lands the stack exactly on the top edge.
    if (entry_ > height) {
      offset_ += height - before;
      entry_ = height;
    }
    return;
  }
  if (loopExtent_ < height) {
    loopExtent_ += lineStep_;
  } else {
    loopExtent_ = height;
    offset_ += lineStep_;
  }
  drawLooped(target, loopExtent_);
}
