#pragma once

#include "CGBaseCommand.h"

#include <ZnCG/SourceItem/ZnCGWord.h>

#include <QSize>
#include <QString>

// The text (HTML), render size and position of a text or data layer after
// in-place editing. The focus stays where it is.
class FontTextLayerCommad2 : public CGBaseCommand {
 public:
  FontTextLayerCommad2(ZnCG* cg, ZnCGWord* layer, QString text, QSize size,
                       QUndoCommand* parent = nullptr);
  // An edit during which the whole text's style was also set on the layer
  // itself: undo brings back the layer as it was before that.
  FontTextLayerCommad2(ZnCG* cg, ZnCGWord* layer, QString text, QSize size,
                       ZnCGWord::TextState before, QUndoCommand* parent = nullptr);

  void redo() override;
  void undo() override;

 private:
  ZnCGWord::TextState new_;
  ZnCGWord::TextState old_;
  LayerRef layer_;
};
