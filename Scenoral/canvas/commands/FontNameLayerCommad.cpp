/*
 * Reads and writes the font name of a text layer; the old names are saved as the command is made.
 */
#include "FontNameLayerCommad.h"

FontNameLayerCommad::FontNameLayerCommad(ZnCG* page, const QString& value, QUndoCommand* parent)
    : WordSetLayerCommand(page, value, parent) {
  saveOldValues();
}

void FontNameLayerCommad::getValue(ZnCGWord* layer, QString& value) {
  value = layer->GetFontName();
}

void FontNameLayerCommad::setValue(ZnCGWord* layer, const QString& value) {
  layer->SetFontName(value);
}
