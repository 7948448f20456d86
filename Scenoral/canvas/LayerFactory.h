#pragma once

#include "LayerDescriptor.h"

#include <QList>
#include <QPoint>

class ZnCG;
class ZnCGSubItem;

// New layers of page, one per usable descriptor, in order: filled, named,
// placed and shown as the descriptor says, not inserted into the page. A
// picture whose file cannot be read, or a type outside 1..9, gives none; so
// does a picture too large to show, after a message that says so.
QList<ZnCGSubItem*> CreateLayers(ZnCG* cg, QList<LayerDescriptor> descriptors);

// Whether a layer of the page has its top-left (to the nearest pixel) at pos.
bool IsLayerAtPos(ZnCG* cg, const QPoint& pos);

// pos, or the first point down and right of it in steps of 5 that no
// layer's top-left takes.
QPoint GetFreeLayerPos(ZnCG* cg, const QPoint& pos);
