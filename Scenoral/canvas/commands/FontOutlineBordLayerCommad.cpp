/*
 * Reads and writes the outline width of a text layer; during a slider drag each new command saves
 * the width it finds when made.
 */
#include "FontOutlineBordLayerCommad.h"

FontOutlineBordLayerCommad::FontOutlineBordLayerCommad(ZnCG* page, double value,
                                                       QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontOutlineBordLayerCommad::getValue(ZnCGWord* layer, double& value) {
  value = layer->getOutLineBord();
}

void FontOutlineBordLayerCommad::setValue(ZnCGWord* layer, const double& value) {
  layer->setOutLineBord(value);
}
