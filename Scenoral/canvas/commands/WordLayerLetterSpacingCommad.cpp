/*
 * Supplies the letter-spacing accessors that the base class calls for each text-bearing layer.
 */
#include "WordLayerLetterSpacingCommad.h"

WordLayerLetterSpacingCommad::WordLayerLetterSpacingCommad(ZnCG* page, double value,
                                                           QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  // Records spacing and box per layer, which needs this class's getValue.
  saveOldValues();
}

void WordLayerLetterSpacingCommad::getValue(ZnCGWord* layer, double& value) {
  value = layer->GetLetterSpacing();
}

void WordLayerLetterSpacingCommad::setValue(ZnCGWord* layer, const double& value) {
  layer->SetLetterSpacing(value);
}
