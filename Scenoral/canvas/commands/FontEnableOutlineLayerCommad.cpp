/*
 * Reads and writes the switch that turns the outline of a text layer on; its width, colour and
 * type have commands of their own.
 */
#include "FontEnableOutlineLayerCommad.h"

FontEnableOutlineLayerCommad::FontEnableOutlineLayerCommad(ZnCG* page, bool value,
                                                           QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontEnableOutlineLayerCommad::getValue(ZnCGWord* layer, bool& value) {
  value = layer->getOutLinedEnable();
}

void FontEnableOutlineLayerCommad::setValue(ZnCGWord* layer, const bool& value) {
  layer->setOutLinedEnable(value);
}
