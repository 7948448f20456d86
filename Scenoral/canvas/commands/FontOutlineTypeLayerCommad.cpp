/*
 * Reads and writes the outline type of a text layer as a bool; the constructor saves the old types
 * first.
 */
#include "FontOutlineTypeLayerCommad.h"

FontOutlineTypeLayerCommad::FontOutlineTypeLayerCommad(ZnCG* page, bool value, QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontOutlineTypeLayerCommad::getValue(ZnCGWord* layer, bool& value) {
  value = layer->getOutLineType();
}

void FontOutlineTypeLayerCommad::setValue(ZnCGWord* layer, const bool& value) {
  layer->setOutLineType(value);
}
