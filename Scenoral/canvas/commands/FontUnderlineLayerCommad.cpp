/*
 * Reads and writes the underline flag of a text layer; the old flags are saved while the command
 * is made.
 */
#include "FontUnderlineLayerCommad.h"

FontUnderlineLayerCommad::FontUnderlineLayerCommad(ZnCG* page, bool value, QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontUnderlineLayerCommad::getValue(ZnCGWord* layer, bool& value) {
  value = layer->GetUnderLine();
}

void FontUnderlineLayerCommad::setValue(ZnCGWord* layer, const bool& value) {
  layer->SetUnderLine(value);
}
