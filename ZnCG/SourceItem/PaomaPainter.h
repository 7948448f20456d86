#pragma once

#include "StripPainter.h"

// The marquee: the row images laid end to end move from right to left, one
// gap per step while they enter, one line step per step once they loop.
class PaomaPainter : public StripPainter {
 public:
  PaomaPainter();
  void paint(QImage& target) override;
};
