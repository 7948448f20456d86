/*
 * Reads and writes the horizontal shadow offset of a text layer; the vertical one is a separate
 * command and undo step.
 */
#include "FontShadowXLayerCommad.h"

FontShadowXLayerCommad::FontShadowXLayerCommad(ZnCG* page, double value, QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontShadowXLayerCommad::getValue(ZnCGWord* layer, double& value) {
  value = layer->getShadowX();
}

void FontShadowXLayerCommad::setValue(ZnCGWord* layer, const double& value) {
  layer->setShadowX(value);
}
