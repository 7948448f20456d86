/*
 * Reads and writes the shadow colour of a text layer; it does not touch the shadow switch, so a
 * colour can change while that is off.
 */
#include "FontShadowColorLayerCommad.h"

FontShadowColorLayerCommad::FontShadowColorLayerCommad(ZnCG* page, const QColor& value,
                                                       QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontShadowColorLayerCommad::getValue(ZnCGWord* layer, QColor& value) {
  value = layer->getShadowColor();
}

void FontShadowColorLayerCommad::setValue(ZnCGWord* layer, const QColor& value) {
  layer->setShadowColor(value);
}
