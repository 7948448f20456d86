/*
 * Reads and writes the font size of a text layer, which the layer exposes as its bond size.
 */
#include "FontSizeLayerCommad.h"

FontSizeLayerCommad::FontSizeLayerCommad(ZnCG* page, int value, QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontSizeLayerCommad::getValue(ZnCGWord* layer, int& value) {
  value = layer->GetBondSize();
}

void FontSizeLayerCommad::setValue(ZnCGWord* layer, const int& value) {
  layer->SetBondSize(value);
}
