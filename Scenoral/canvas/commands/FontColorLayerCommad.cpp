/*
 * Reads and writes the text colour of a layer; the constructor saves the old colours ahead of the
 * first redo.
 */
#include "FontColorLayerCommad.h"

FontColorLayerCommad::FontColorLayerCommad(ZnCG* page, const QColor& value, QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontColorLayerCommad::getValue(ZnCGWord* layer, QColor& value) {
  value = layer->GetColor();
}

void FontColorLayerCommad::setValue(ZnCGWord* layer, const QColor& value) {
  layer->SetColor(value);
}
