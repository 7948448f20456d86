#include "FontTextLayerCommad2.h"

#include <ZnCG/SourceItem/ZnCGWord.h>

FontTextLayerCommad2::FontTextLayerCommad2(ZnCG* page, ZnCGWord* layer, QString text, QSize size,
                                           QUndoCommand* parent)
    : CGBaseCommand(page, parent), newText_(std::move(text)), newSize_(size), layer_(refOf(layer)) {
  if (!layer)
    return;
  oldText_ = layer->GetWord();
  oldSize_ = layer->GetNormalSize().toSize();
}

void FontTextLayerCommad2::redo() {
  if (auto* word = qobject_cast<ZnCGWord*>(resolve(layer_)))
    word->SetWord2(newText_, newSize_);
  selectRecorded(false);
}

void FontTextLayerCommad2::undo() {
  auto* word = qobject_cast<ZnCGWord*>(resolve(layer_));
  if (word)
    word->SetWord2(oldText_, oldSize_);
  select({word}, false);
}
