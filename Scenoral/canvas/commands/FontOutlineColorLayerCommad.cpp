/*
 * Reads and writes the outline colour of a text layer; it does not touch the outline switch, so a
 * colour can change while that is off.
 */
#include "FontOutlineColorLayerCommad.h"

FontOutlineColorLayerCommad::FontOutlineColorLayerCommad(ZnCG* page, const QColor& value,
                                                         QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontOutlineColorLayerCommad::getValue(ZnCGWord* layer, QColor& value) {
  value = layer->getOutLineColor();
}

void FontOutlineColorLayerCommad::setValue(ZnCGWord* layer, const QColor& value) {
  layer->setOutLineColor(value);
}
