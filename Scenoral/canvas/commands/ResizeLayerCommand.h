#pragma once

#include "CGBaseCommand.h"

#include <QRectF>
#include <QVector>

// The eight resize handles of a selection, numbered as the canvas lays them
// out: the corners clockwise from the top left, then the edge middles
// clockwise from the top.
enum ResizeHandle : int {
  kHandleTopLeft = 0,
  kHandleTopRight = 1,
  kHandleBottomRight = 2,
  kHandleBottomLeft = 3,
  kHandleTop = 4,
  kHandleRight = 5,
  kHandleBottom = 6,
  kHandleLeft = 7,
  kHandleCount = 8,
};

// Maps the recorded layers from one bounding rectangle of the selection to
// another, by one of the eight resize handles or as a move (8). Each
// layer's own rectangle before and after is recorded, so undo and redo put
// every layer exactly where it was.
class ResizeLayerCommand : public CGBaseCommand {
 public:
  static constexpr int kMoveHandle = kHandleCount;
  static constexpr double kMinSize = 10;

  // alreadyApplied: the caller changed the layers already (a live resize),
  // so the first redo only renders text again at its new size.
  ResizeLayerCommand(ZnCG* cg, int handle, const QRectF& oldRect, const QRectF& newRect,
                     bool alreadyApplied, QUndoCommand* parent = nullptr);
  // The same, with each recorded layer's rectangle before a live resize, in
  // the order of the selection.
  ResizeLayerCommand(ZnCG* cg, int handle, const QRectF& oldRect, const QRectF& newRect,
                     bool alreadyApplied, const QVector<QRectF>& rectsBefore,
                     QUndoCommand* parent = nullptr);

  void redo() override;
  void undo() override;

  // Where rect goes when its bounds from go to to by handle, as the command
  // maps an unrotated rectangle; rect itself when a factor is 0.
  static QRectF MapRect(const QRectF& rect, int handle, const QRectF& to, const QRectF& from);

 private:
  // The rectangle a layer of type gets when the selection goes from to to.
  QRectF targetRect(int type, const QRectF& rect, const QRectF& to, const QRectF& from) const;
  void apply(const QVector<QRectF>& rects);

  bool alreadyApplied_;
  int handle_;
  QRectF newRect_;
  QRectF oldRect_;
  QVector<QRectF> before_;
  QVector<QRectF> after_;
};
