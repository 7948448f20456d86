/*
 * Reads and writes the vertical shadow offset of a text layer; its id differs from the horizontal
 * one's, keeping their drags apart.
 */
#include "FontShadowYLayerCommad.h"

FontShadowYLayerCommad::FontShadowYLayerCommad(ZnCG* page, double value, QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontShadowYLayerCommad::getValue(ZnCGWord* layer, double& value) {
  value = layer->getShadowY();
}

void FontShadowYLayerCommad::setValue(ZnCGWord* layer, const double& value) {
  layer->setShadowY(value);
}
