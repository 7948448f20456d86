#pragma once

#include "LayerDescriptor.h"

class QWidget;

// Modal file choices for a new or replacing layer. Each answers a descriptor
// of type 0 when nothing usable was chosen; the chosen files are read only
// when the layer is made.
LayerDescriptor ChooseGifLayer(QWidget* parent);
LayerDescriptor ChooseImageLayer(QWidget* parent);
// At least two pictures, played at the project's frame rate.
LayerDescriptor ChooseImageSeriseLayer(QWidget* parent);
LayerDescriptor ChooseMovieLayer(QWidget* parent);
