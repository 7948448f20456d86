#pragma once

#include "StripPainter.h"

// The screen stage: the row images stacked top to bottom rise from the
// bottom edge by one line step per step.
class ScreenStagePainter : public StripPainter {
 public:
  ScreenStagePainter();
  void paint(QImage& target) override;
};
