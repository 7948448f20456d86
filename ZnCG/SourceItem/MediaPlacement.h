#pragma once

#include <QtGlobal>

// Where a movie or image-sequence layer stands at a layer-local time, given
// its play range in ms of its media.
struct MediaPlacement {
  enum Action {
    Hide,  // draw nothing
    Keep,  // draw the texture as it is (the last frame kept)
    Show,  // bring the frame at position up to date and draw it
  };
  Action action = Hide;
  // While editing: the media position to seek to (also when hidden).
  qint64 position = 0;

  // lastFrameMs: the position that shows the out frame when the last frame
  // is kept while editing. Previewing, the media runs on its own clock:
  // only visibility is decided and position is layerMs.
  static MediaPlacement At(qint64 layerMs, qint64 inMs, qint64 outMs, qint64 lastFrameMs, bool loop,
                           bool keepLast, bool previewing);
};
