/*
 * Turns a layer time into a media position and a draw action, from its arguments alone.
 */
#include "MediaPlacement.h"

MediaPlacement MediaPlacement::At(qint64 layerMs, qint64 inMs, qint64 outMs, qint64 lastFrameMs,
                                  bool loop, bool keepLast, bool previewing) {
  const bool past = layerMs > outMs;
  MediaPlacement placement;
  placement.position = layerMs;
  if (previewing) {
    if (layerMs < inMs)
      placement.action = Hide;
    else if (past && !loop)
      placement.action = keepLast ? Keep : Hide;
    else
      placement.action = Show;
    return placement;
  }
  // With in at 1000 and out at 1999, layer time 2500 gives 1000 + 501 % 1000 = 1501. The divisor
  // is at least 1, even for an inverted range.
  if (past && loop)
    placement.position = inMs + (layerMs - outMs) % qMax<qint64>(1, outMs - inMs + 1);
  else if (past && keepLast)
    placement.position = lastFrameMs;
  const qint64 t = placement.position;
  const bool hidden = t < inMs || (t > outMs && !loop && !keepLast);
  placement.action = hidden ? Hide : Show;
  return placement;
}
