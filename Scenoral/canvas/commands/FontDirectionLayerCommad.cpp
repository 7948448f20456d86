/*
 * Reads and writes the writing direction of a text layer, passing the enum through unchanged; the
 * old directions are saved while the command is being made.
 */
#include "FontDirectionLayerCommad.h"

FontDirectionLayerCommad::FontDirectionLayerCommad(ZnCG* page, const ZnCG_NS::TextDirection& value,
                                                   QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontDirectionLayerCommad::getValue(ZnCGWord* layer, ZnCG_NS::TextDirection& value) {
  value = layer->GetTextDirection();
}

void FontDirectionLayerCommad::setValue(ZnCGWord* layer, const ZnCG_NS::TextDirection& value) {
  layer->SetTextDirection(value);
}
