/*
 * Reads and writes the italic flag of a text layer; the constructor saves the old flags before any
 * redo.
 */
#include "FontItalicLayerCommad.h"

FontItalicLayerCommad::FontItalicLayerCommad(ZnCG* page, bool value, QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontItalicLayerCommad::getValue(ZnCGWord* layer, bool& value) {
  value = layer->GetItalic();
}

void FontItalicLayerCommad::setValue(ZnCGWord* layer, const bool& value) {
  layer->SetItalic(value);
}
