#pragma once

#include "CGBaseCommand.h"

#include <QPointF>
#include <QVector>

// Lines the recorded layers up with the first of them: 1 left, 2 horizontal
// centre, 3 right, 4 top, 5 vertical centre, 6 bottom.
class AlignmentLayerCommand : public CGBaseCommand {
 public:
  AlignmentLayerCommand(ZnCG* cg, int alignType, QUndoCommand* parent = nullptr);

  void redo() override;
  void undo() override;

  // Where layer's top-left goes for alignType against the reference outline's
  // bounds; its own position for an unknown code.
  static QPointF AlignedPos(int alignType, const QRectF& reference, const QRectF& normalRect,
                            const QRectF& outlineBounds);

 private:
  int alignType_;
  QVector<QPointF> oldPositions_;
};
