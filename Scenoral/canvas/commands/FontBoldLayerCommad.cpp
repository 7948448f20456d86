/*
 * Reads and writes the bold flag of a text layer; the old values are saved when the command is
 * made.
 */
#include "FontBoldLayerCommad.h"

FontBoldLayerCommad::FontBoldLayerCommad(ZnCG* page, bool value, QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontBoldLayerCommad::getValue(ZnCGWord* layer, bool& value) {
  value = layer->GetBold();
}

void FontBoldLayerCommad::setValue(ZnCGWord* layer, const bool& value) {
  layer->SetBold(value);
}
