#pragma once

#include <QtGlobal>

class ZnCGSubItem;

// A layer's start on the page's timeline in ms: for movie and picture
// sequence layers the start delay plus the media's in-point.
qint64 GetLayerTimeIn(ZnCGSubItem* layer);
void SetLayerTimeIn(ZnCGSubItem* layer, qint64 value);
// A layer's duration in ms; for movie and picture sequence layers the length
// of the media range, which SetLayerTimeDuration leaves alone.
qint64 GetLayerTimeDuration(ZnCGSubItem* layer);
void SetLayerTimeDuration(ZnCGSubItem* layer, qint64 value);
