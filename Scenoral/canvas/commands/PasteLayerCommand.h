#pragma once

#include "CGBaseCommand.h"
#include "HeldLayer.h"

#include <ZnCG/ZnCG.h>

#include <QPoint>
#include <QRectF>

#include <vector>

// Makes again the layers copied on the canvas, on top of the page, the group
// placed with its bounding rectangle's top-left on the paste point, or each
// 5 pixels off its copied place without a point; they are selected.
class PasteLayerCommand : public CGBaseCommand {
 public:
  // cgPoint: page pixels; (0, 0) means no point.
  PasteLayerCommand(ZnCG* cg, ZnCG_NS::_copySubItem copied, QPoint cgPoint,
                    QUndoCommand* parent = nullptr);
  ~PasteLayerCommand() override;

  void redo() override;
  void undo() override;

 private:
  QPoint pastePoint_;
  QRectF copyRect_;
  std::vector<HeldLayer> made_;
};
