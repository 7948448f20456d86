/*
 * Moves the layers recorded by the base class to positions computed from the first one's outline,
 * and puts back the saved positions on undo.
 */
#include "AlignmentLayerCommand.h"

#include <ZnCG/ZnCG.h>

AlignmentLayerCommand::AlignmentLayerCommand(ZnCG* page, int alignType, QUndoCommand* parent)
    : CGBaseCommand(page, parent), alignType_(alignType) {
  // A missing layer still gets an entry, so index i means the same layer in both lists.
  for (ZnCGSubItem* layer : recordedLayers())
    oldPositions_.append(layer ? layer->GetNormalPos() : QPointF());
}

QPointF AlignmentLayerCommand::AlignedPos(int alignType, const QRectF& ref, const QRectF& nr,
                                          const QRectF& br) {
  // The centre codes work in whole pixels, truncated toward zero.
  const int cx = int(ref.x() + ref.width() * 0.5);
  const int cy = int(ref.y() + ref.height() * 0.5);
  switch (alignType) {
    case 1:
      return QPointF(nr.x() - br.x() + ref.x(), nr.y());
    case 2:
      return QPointF(double(cx - int(nr.width() * 0.5)), nr.y());
    case 3:
      // Keeps the offset between position and outline. With ref 100..300, br.x 5, br.width 50 and
      // nr.x 10 the result is 250 + 5 = 255, so the outline ends at 300.
      return QPointF((ref.x() + ref.width() - br.width()) + (nr.x() - br.x()), nr.y());
    case 4:
      return QPointF(nr.x(), nr.y() + ref.y() - br.y());
    case 5:
      return QPointF(nr.x(), double(cy - int(nr.height() * 0.5)));
    case 6:
      return QPointF(nr.x(), (ref.y() + ref.height() - br.height()) + (nr.y() - br.y()));
    default:
      return nr.topLeft();
  }
}

void AlignmentLayerCommand::redo() {
  const QList<ZnCGSubItem*> recorded = recordedLayers();
  {
    ZnCGMacro macro(cg);
    ZnCGSubItem* first = recorded.isEmpty() ? nullptr : recorded.first();
    // Taken once before the loop, so every layer is measured against the same outline even after
    // the first has been repositioned.
    const QRectF ref = first ? first->getNormalPolygon().boundingRect() : QRectF();
    for (ZnCGSubItem* layer : recorded) {
      if (!layer || !first || alignType_ < 1 || alignType_ > 6)
        continue;
      layer->setNormalPos(AlignedPos(alignType_, ref, layer->getNormalRect(),
                                     layer->getNormalPolygon().boundingRect()));
    }
  }
  selectRecorded(true);
}

void AlignmentLayerCommand::undo() {
  const QList<ZnCGSubItem*> recorded = recordedLayers();
  for (int i = 0; i < recorded.size() && i < oldPositions_.size(); ++i) {
    if (recorded[i])
      recorded[i]->setNormalPos(oldPositions_[i]);
  }
  selectRecorded(true);
}
