#include "FontTextLayerCommad2.h"

FontTextLayerCommad2::FontTextLayerCommad2(ZnCG* page, ZnCGWord* layer, QString text, QSize size,
                                           QUndoCommand* parent)
    : FontTextLayerCommad2(page, layer, std::move(text), size,
                           layer ? layer->textState() : ZnCGWord::TextState(), parent) {}

FontTextLayerCommad2::FontTextLayerCommad2(ZnCG* page, ZnCGWord* layer, QString text, QSize size,
                                           ZnCGWord::TextState before, QUndoCommand* parent)
    : CGBaseCommand(page, parent), old_(std::move(before)), layer_(refOf(layer)) {
  if (!layer)
    return;
  new_ = layer->textState();
  new_.html = std::move(text);
  new_.size = size;
}

// The style goes back with the text it was written in: restyling through the
// page would answer later and could overwrite the text.
void FontTextLayerCommad2::redo() {
  if (auto* word = qobject_cast<ZnCGWord*>(resolve(layer_)))
    word->restoreTextState(new_);
  selectRecorded(false);
}

void FontTextLayerCommad2::undo() {
  auto* word = qobject_cast<ZnCGWord*>(resolve(layer_));
  if (word)
    word->restoreTextState(old_);
  select({word}, false);
}
