#pragma once

#include <QRect>
#include <QSize>

// The settings of a video channel layer that the crop dialog changes.
struct ChannelLayerConfig {
  int channelIndex = -1;
  QSize resolution{-1, -1};
  bool isCliping = false;
  QRect target;
};
