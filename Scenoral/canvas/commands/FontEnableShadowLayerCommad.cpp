/*
 * Reads and writes the switch that turns the shadow of a text layer on; its colour and offsets
 * have commands of their own.
 */
#include "FontEnableShadowLayerCommad.h"

FontEnableShadowLayerCommad::FontEnableShadowLayerCommad(ZnCG* page, bool value,
                                                         QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontEnableShadowLayerCommad::getValue(ZnCGWord* layer, bool& value) {
  value = layer->getShadowEnable();
}

void FontEnableShadowLayerCommad::setValue(ZnCGWord* layer, const bool& value) {
  layer->setShadowEnable(value);
}
