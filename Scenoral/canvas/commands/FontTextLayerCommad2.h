#pragma once

#include "CGBaseCommand.h"

#include <QSize>
#include <QString>

class ZnCGWord;

// The text (HTML) and render size of a text or data layer after in-place
// editing. The focus stays where it is.
class FontTextLayerCommad2 : public CGBaseCommand {
 public:
  FontTextLayerCommad2(ZnCG* cg, ZnCGWord* layer, QString text, QSize size,
                       QUndoCommand* parent = nullptr);

  void redo() override;
  void undo() override;

 private:
  QString newText_;
  QSize newSize_;
  QString oldText_;
  QSize oldSize_;
  LayerRef layer_;
};
