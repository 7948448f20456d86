/*
 * Works out a rectangle before and after for each recorded layer at construction, so redo and undo
 * only write stored rectangles back. MapRect does the geometry, targetRect adapts it to the
 * layer's type, and apply writes the result. Text is rendered again at its new size instead of
 * being stretched, and timers and clocks change only their position.
 */
#include "ResizeLayerCommand.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>

namespace {

bool isTextLike(int type) {
  return type == ZnCG_NS::CSoureType_Text || type == ZnCG_NS::CSoureType_XData;
}

// Layers of these types ignore a resize but do follow a move.
bool followsItsText(int type) {
  return type == ZnCG_NS::CSoureType_Timer || type == ZnCG_NS::CSoureType_Clock;
}

// Which edges a handle scales about: -1 the low edge (left, top) stays,
// 1 the high edge stays, 0 the axis is not scaled.
struct HandleAxes {
  int x;
  int y;
};

// The edges opposite the handle stay: dragging the top left keeps right and bottom, hence 1 on
// both axes.
HandleAxes axesOf(int handle) {
  switch (handle) {
    case kHandleTopLeft:
      return {1, 1};
    case kHandleTopRight:
      return {-1, 1};
    case kHandleBottomRight:
      return {-1, -1};
    case kHandleBottomLeft:
      return {1, -1};
    case kHandleTop:
      return {0, 1};
    case kHandleRight:
      return {-1, 0};
    case kHandleBottom:
      return {0, -1};
    case kHandleLeft:
      return {1, 0};
    default:
      return {0, 0};
  }
}

// Scales both edges of an axis about the anchor.
void scaleAxis(double& low, double& high, double anchor, double factor) {
  // With anchor 0 and factor 2, edges 10 and 30 become 20 and 60, so the gap to the anchor scales
  // along with the size.
  low = anchor + (low - anchor) * factor;
  high = anchor + (high - anchor) * factor;
}

}  // namespace

ResizeLayerCommand::ResizeLayerCommand(ZnCG* page, int handle, const QRectF& oldRect,
                                       const QRectF& newRect, bool alreadyApplied,
                                       QUndoCommand* parent)
    : ResizeLayerCommand(page, handle, oldRect, newRect, alreadyApplied, {}, parent) {}

ResizeLayerCommand::ResizeLayerCommand(ZnCG* page, int handle, const QRectF& oldRect,
                                       const QRectF& newRect, bool alreadyApplied,
                                       const QVector<QRectF>& rectsBefore, QUndoCommand* parent)
    : CGBaseCommand(page, parent),
      alreadyApplied_(alreadyApplied),
      handle_(handle),
      newRect_(newRect),
      oldRect_(oldRect) {
  setText(QStringLiteral("resize layer"));
  // Keeps the scale factors above zero. Both setters leave the top-left alone, so a move, which
  // reads only that corner, is unaffected.
  newRect_.setWidth(qMax(newRect_.width(), kMinSize));
  newRect_.setHeight(qMax(newRect_.height(), kMinSize));
  const QList<ZnCGSubItem*> recorded = recordedLayers();
  // A live resize has changed the layers already: what they are now is the
  // result, and what they were comes from the caller or, failing that, from
  // mapping the new bounds back to the old.
  const bool changed = alreadyApplied_ && handle_ != kMoveHandle;
  // A list of another length cannot be matched to the layers by index, so it is ignored as a
  // whole.
  const bool given = changed && rectsBefore.size() == recorded.size();
  for (int i = 0; i < recorded.size(); ++i) {
    ZnCGSubItem* layer = recorded[i];
    const QRectF now = layer ? layer->getNormalRect() : QRectF();
    const int type = layer ? layer->ItemType() : 0;
    // Also taken for a move flagged as already applied: the layers are still at their old places
    // then.
    if (!changed) {
      before_.append(now);
      after_.append(targetRect(type, now, newRect_, oldRect_));
    } else {
      before_.append(given ? rectsBefore[i] : targetRect(type, now, oldRect_, newRect_));
      after_.append(now);
    }
  }
}

QRectF ResizeLayerCommand::MapRect(const QRectF& rect, int handle, const QRectF& to,
                                   const QRectF& from) {
  if (handle == kMoveHandle)
    return rect.translated(to.topLeft() - from.topLeft());
  const HandleAxes axes = axesOf(handle);
  // An empty source gives factor 0 instead of a division by zero, and the test below then returns
  // rect unchanged.
  const double sx = from.width() != 0 ? to.width() / from.width() : 0;
  const double sy = from.height() != 0 ? to.height() / from.height() : 0;
  if ((axes.x != 0 && sx == 0) || (axes.y != 0 && sy == 0) || (axes.x == 0 && axes.y == 0))
    return rect;
  double left = rect.left(), right = rect.left() + rect.width();
  double top = rect.top(), bottom = rect.top() + rect.height();
  if (axes.x != 0)
    scaleAxis(left, right, axes.x < 0 ? from.left() : from.left() + from.width(), sx);
  if (axes.y != 0)
    scaleAxis(top, bottom, axes.y < 0 ? from.top() : from.top() + from.height(), sy);
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF ResizeLayerCommand::targetRect(int type, const QRectF& rect, const QRectF& to,
                                      const QRectF& from) const {
  if (handle_ == kMoveHandle)
    return MapRect(rect, handle_, to, from);
  if (followsItsText(type))
    return rect;
  const QRectF mapped = MapRect(rect, handle_, to, from);
  if (!isTextLike(type))
    return mapped;
  // Text keeps its place and is rendered again at the whole-pixel size.
  return QRectF(rect.topLeft(), QSizeF(int(mapped.width()), int(mapped.height())));
}

void ResizeLayerCommand::apply(const QVector<QRectF>& rects) {
  const QList<ZnCGSubItem*> recorded = recordedLayers();
  for (int i = 0; i < recorded.size() && i < rects.size(); ++i) {
    ZnCGSubItem* layer = recorded[i];
    if (!layer)
      continue;
    const QRectF& r = rects[i];
    const int type = layer->ItemType();
    if (!isTextLike(type) && !followsItsText(type)) {
      layer->setNormalRect(r, true);
      continue;
    }
    // Position and size are written only when they differ, which spares text a needless rendering.
    if (layer->GetNormalPos() != r.topLeft())
      layer->setNormalPos(r.topLeft());
    if (isTextLike(type) && layer->GetNormalSize().toSize() != r.size().toSize())
      static_cast<ZnCGWord*>(layer)->setSizeHint(r.size().toSize());
  }
}

void ResizeLayerCommand::redo() {
  {
    ZnCGMacro macro(cg);
    if (alreadyApplied_ && handle_ != kMoveHandle) {
      // The drag stretched text without rendering it: render it now.
      for (ZnCGSubItem* layer : recordedLayers()) {
        if (layer && isTextLike(layer->ItemType()))
          static_cast<ZnCGWord*>(layer)->setSizeHint(layer->GetNormalSize().toSize());
      }
    } else {
      apply(after_);
    }
    // Only the first redo finds the layers already resized; after an undo, redo has to apply
    // after_.
    alreadyApplied_ = false;
  }
  restoreSelection();
}

void ResizeLayerCommand::undo() {
  {
    ZnCGMacro macro(cg);
    apply(before_);
    alreadyApplied_ = false;
  }
  restoreSelection();
}
