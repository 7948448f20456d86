/*
 * Reads and writes the alignment of text layers; the flags travel as an int and become Qt flags
 * again on writing.
 */
#include "FontAlignmentLayerCommad.h"

FontAlignmentLayerCommad::FontAlignmentLayerCommad(ZnCG* page, int value, QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontAlignmentLayerCommad::getValue(ZnCGWord* layer, int& value) {
  value = int(layer->GetAlignment());
}

void FontAlignmentLayerCommad::setValue(ZnCGWord* layer, const int& value) {
  layer->SetAlignment(QFlags<Qt::AlignmentFlag>(value));
}
