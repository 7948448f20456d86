/*
 * Replaces a layer's text as a whole; old values are saved here because getValue is still pure
 * virtual in the base constructor.
 */
#include "PasteTextLayerCommad.h"

PasteTextLayerCommad::PasteTextLayerCommad(ZnCG* page, QString text, QUndoCommand* parent)
    : WordSetLayerCommand(page, text, parent) {
  saveOldValues();
}

void PasteTextLayerCommad::getValue(ZnCGWord* layer, QString& value) {
  value = layer->GetWord();
}

void PasteTextLayerCommad::setValue(ZnCGWord* layer, const QString& value) {
  layer->SetWord(value, true);
}
