// Mouse and keyboard editing of the canvas.
#include "ZnCGShowWidget.h"

#include "core/ZnCGManager.h"
#include "ZnCGWordWindow.h"
#include "ZnRichTextEditor.h"
#include "ZnScreenClipingDlg.h"
#include "core/GlobalUndoGroup.h"
#include "commands/KeyMoveCommand.h"
#include "commands/ResizeLayerCommand.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGItemSelector.h>
#include <ZnCG/render_system/RenderSystem.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUndoStack>

#include <utility>

namespace {

// Lower limit for one step, which keeps the factor positive so that a layer cannot flip over its
// fixed side.
constexpr double kMinStepFactor = 0.1;

// One lookup for all canvases, created at first use.
ZnCGShowWidget::CropDialogLookup& cropDialogLookup() {
  static ZnCGShowWidget::CropDialogLookup lookup;
  return lookup;
}

bool isTimerOrClock(ZnCGSubItem* layer) {
  const int type = layer->ItemType();
  return type == ZnCG_NS::CSoureType_Timer || type == ZnCG_NS::CSoureType_Clock;
}

bool isTextLike(ZnCGSubItem* layer) {
  const int type = layer->ItemType();
  return type == ZnCG_NS::CSoureType_Text || type == ZnCG_NS::CSoureType_XData;
}

// Ctrl alone or Shift alone: the keys that add to or take from the selection.
bool isExtending(Qt::KeyboardModifiers modifiers) {
  return modifiers == Qt::ControlModifier || modifiers == Qt::ShiftModifier;
}

// Turns canvas pixels into page pixels: at a ratio of 0.5, 100 becomes 200. The ratio must not be
// 0.
QRectF divided(const QRectF& r, double ratio) {
  return QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio);
}

// The factor of one axis for a handle step; 1 for an axis without extent.
double stepFactor(double extent, double change) {
  if (extent <= 0)
    return 1.0;
  // An extent of 200 with a change of 50 gives 1.25; a change of -300 would give -0.5 and is held
  // at 0.1.
  const double factor = (extent + change) / extent;
  return factor <= kMinStepFactor ? kMinStepFactor : factor;
}

}  // namespace

// Takes over the command, which callers must not touch afterwards: the stack owns it, or it is
// deleted here.
void ZnCGShowWidget::push(QUndoCommand* command) {
  if (undoStack_) {
    undoStack_->push(command);
    return;
  }
  // A page outside the registry has no stack: the edit is still done once.
  command->redo();
  delete command;
}

void ZnCGShowWidget::setSelection(const QList<ZnCGSubItem*>& list) {
  if (cg_)
    cg_->getSelector()->setSelectItem(list);
}

bool ZnCGShowWidget::isInPage(ZnCGSubItem* layer) const {
  return layer && cg_ && cg_->GetItemList().contains(layer);
}

// ---- hit test ----

void ZnCGShowWidget::hitTest(const QPoint& pos) {
  // Handles are tested before layers, so they can be grabbed where they lie over one. The first
  // match wins, and with small selections, where handles overlap, the corners come before the
  // edges.
  for (int i = 0; i < handleRects_.size(); ++i) {
    const QRectF& r = handleRects_[i];
    if (pos.x() >= r.left() && pos.x() <= r.right() && pos.y() >= r.top() &&
        pos.y() <= r.bottom()) {
      hoverState_ = i;
      hoverLayer_ = nullptr;
      setHandleCursor(i);
      return;
    }
  }
  if (cg_) {
    // Layer outlines are in page pixels, so the mouse position is converted once; the first layer
    // in list order that contains it is taken.
    const QPointF page = QPointF(pos) / ratio_;
    for (ZnCGSubItem* layer : cg_->GetItemList()) {
      // A hidden layer can be hit only while it is selected.
      if (!layer->Choose() && layer->GetShowModel() != ZnCG_NS::SubItemShow)
        continue;
      if (layer->getNormalPolygon().containsPoint(page, Qt::OddEvenFill)) {
        hoverState_ = kBodyState;
        hoverLayer_ = layer;
        setHandleCursor(kBodyState);
        return;
      }
    }
  }
  hoverState_ = -1;
  hoverLayer_ = nullptr;
  setHandleCursor(-1);
}

void ZnCGShowWidget::setHandleCursor(int state) {
  switch (state) {
    case kHandleTopLeft:
    case kHandleBottomRight:
      setCursor(Qt::SizeFDiagCursor);
      break;
    case kHandleTopRight:
    case kHandleBottomLeft:
      setCursor(Qt::SizeBDiagCursor);
      break;
    case kHandleTop:
    case kHandleBottom:
      setCursor(Qt::SizeVerCursor);
      break;
    case kHandleRight:
    case kHandleLeft:
      setCursor(Qt::SizeHorCursor);
      break;
    case kBodyState:
      setCursor(Qt::SizeAllCursor);
      break;
    default:
      setCursor(Qt::ArrowCursor);
  }
}

// ---- press ----

void ZnCGShowWidget::mousePressEvent(QMouseEvent* e) {
  emit signalClicked();
  if (!cg_)
    return;
  // childAt passes over the compositor's view, since that is transparent for mouse events.
  if (childAt(e->pos())) {
    e->accept();  // the open text editor takes its own clicks
    return;
  }
  QWidget::mousePressEvent(e);
  // Works out the target again, because the selection or layers may have changed since the last
  // mouse move.
  hitTest(e->pos());
  rightPressed_ = false;
  if (e->button() == Qt::LeftButton) {
    wordWindow_->myHide();
    pendingClick_ = nullptr;
    pressPos_ = e->pos();
    if (hoverState_ == -1) {
      // Invalid until the first move, so a plain click paints no band.
      rubberBand_ = QRect(e->pos(), QSize(-1, -1));
      rubberBandActive_ = true;
      if (!isExtending(QGuiApplication::keyboardModifiers()))
        setSelection({});
    } else if (hoverState_ == kBodyState) {
      pressOnLayer(hoverLayer_);
    } else {
      updateSelectionRects();
      // Kept unchanged during the drag for the undo command, while stepBounds_ is renewed with
      // every step.
      pressBounds_ = stepBounds_;
      pressRects_.clear();
      bool resizable = false;
      for (const StepItem& item : qAsConst(stepItems_)) {
        pressRects_.append(item.rect);
        // Timers and clocks are not resized, so a selection of nothing else starts no resizing.
        // One other layer is enough to start it, and liveResizeStep then skips the timers and
        // clocks.
        resizable = resizable || (item.layer && !isTimerOrClock(item.layer));
      }
      if (resizable) {
        resizeHandle_ = hoverState_;
        resizing_ = true;
      }
    }
  } else if (e->button() == Qt::RightButton) {
    wordWindow_->myHide();
    pendingClick_ = nullptr;
    rightPressed_ = true;
    if (hoverState_ == -1) {
      // The menu belongs to what was clicked, so a right click on empty canvas clears the
      // selection.
      setSelection({});
    } else if (!(hoverLayer_ && hoverLayer_->Choose())) {
      // Postponed to the release, just before the menu opens. The hovered layer is read at that
      // time and must still be in the page.
      pendingClick_ = [this] {
        if (isInPage(hoverLayer_))
          setSelection({hoverLayer_.data()});
      };
    }
  } else {
    pressPos_ = QPoint();
  }
}

void ZnCGShowWidget::pressOnLayer(ZnCGSubItem* layer) {
  QPointer<ZnCGSubItem> target = layer;
  QList<ZnCGSubItem*> selected = cg_->SelectedLayer();
  if (!isExtending(QGuiApplication::keyboardModifiers())) {
    if (!layer) {
      setSelection({});
      return;
    }
    // Holds a guarded pointer, because the layer can be deleted between the press and the release.
    pendingClick_ = [this, target] {
      if (target)
        setSelection({target.data()});
    };
    // A click on one layer of several selects it alone at the release; a
    // drag moves them all.
    if (layer->Choose() && selected.size() > 1)
      return;
    // Emptied before the call, so that code reacting to the new selection finds no click waiting.
    auto run = std::move(pendingClick_);
    pendingClick_ = nullptr;
    run();
    return;
  }
  if (!layer)
    return;
  if (layer->Choose()) {
    // With Ctrl or Shift a selected layer is taken out at the release, not at the press; a drag
    // that starts in between cancels this and moves it with the others. The selection is read
    // again then, as it may have changed.
    pendingClick_ = [this, target] {
      if (!isInPage(target))
        return;
      QList<ZnCGSubItem*> rest = cg_->SelectedLayer();
      rest.removeAll(target.data());
      setSelection(rest);
    };
    return;
  }
  selected.append(layer);
  setSelection(selected);
}

// ---- move ----

void ZnCGShowWidget::mouseMoveEvent(QMouseEvent* e) {
  if (!cg_)
    return;
  emit signalPos(e->pos());
  // Without the left button the move only updates hover state and cursor.
  if (!(e->buttons() & Qt::LeftButton)) {
    hitTest(e->pos());
    return;
  }
  if (rubberBandActive_) {
    // Normalized, so the band can be drawn in any direction.
    rubberBand_ = QRect(pressPos_, e->pos()).normalized();
    e->accept();
    requestOverlay();
    return;
  }
  if (hoverState_ == kBodyState) {
    // A null press position means that no left press is being followed.
    if (pressPos_.isNull())
      return;
    const QPoint d = e->pos() - pressPos_;
    // Keeps a slightly shaky click from becoming a drag: a move of (1, 1) counts 2 and is ignored,
    // (2, 1) counts 3 and starts one.
    if (d.manhattanLength() < kDragThreshold)
      return;
    // A drag is not a click, so the selection change waiting for the release is dropped.
    pendingClick_ = nullptr;
    dragging_ = true;
    // Only the offset travels: the engine draws the selection shifted into
    // its drag picture, and no layer changes until the release.
    cg_->updatePickOffset((QPointF(d) / ratio_).toPoint());
    ZnCG_NS::RenderSystem::Instance()->SetShowWndDraging(true);
    return;
  }
  if (resizing_)
    liveResizeStep(e->pos());
}

// Does one step of a resize: it measures the mouse movement since the last step, turns it into a
// factor per axis and scales each layer about the side opposite the handle. Layers in a group keep
// their relative places because all share one anchor.
void ZnCGShowWidget::liveResizeStep(const QPoint& pos) {
  const QPoint d = (QPointF(pos - pressPos_) / ratio_).toPoint();
  const QRectF& b = stepBounds_;
  const double w = b.width();
  const double h = b.height();
  double sx = 1.0;
  double sy = 1.0;
  // Which side stays: -1 the left or top edge, 1 the right or bottom edge.
  int ax = 0;
  int ay = 0;
  switch (resizeHandle_) {
    case kHandleTopLeft:
      // Dragging the top left corner of a 200x100 selection by (20, 10) gives 180/200 and 90/100,
      // so 0.9 on both axes, with the right and bottom edges fixed.
      sx = stepFactor(w, -d.x()), sy = stepFactor(h, -d.y()), ax = 1, ay = 1;
      // With Shift one factor serves both axes, which keeps the proportions; here the horizontal
      // one leads, at the top right and bottom left corners the vertical one.
      if (shiftDown_)
        sy = sx;
      break;
    case kHandleTopRight:
      sx = stepFactor(w, d.x()), sy = stepFactor(h, -d.y()), ax = -1, ay = 1;
      if (shiftDown_)
        sx = sy;
      break;
    case kHandleBottomRight:
      sx = stepFactor(w, d.x()), sy = stepFactor(h, d.y()), ax = -1, ay = -1;
      if (shiftDown_)
        sy = sx;
      break;
    case kHandleBottomLeft:
      sx = stepFactor(w, -d.x()), sy = stepFactor(h, d.y()), ax = 1, ay = -1;
      if (shiftDown_)
        sx = sy;
      break;
    case kHandleTop:
      sy = stepFactor(h, -d.y()), ay = 1;
      break;
    case kHandleRight:
      sx = stepFactor(w, d.x()), ax = -1;
      break;
    case kHandleBottom:
      sy = stepFactor(h, d.y()), ay = -1;
      break;
    case kHandleLeft:
      sx = stepFactor(w, -d.x()), ax = 1;
      break;
  }
  // For an axis that is not resized the value is unused, since the scaling below checks ax and ay.
  const double anchorX = ax < 0 ? b.x() : b.x() + w;
  const double anchorY = ay < 0 ? b.y() : b.y() + h;
  cg_->beginMacro();
  for (const StepItem& item : qAsConst(stepItems_)) {
    if (!item.layer || isTimerOrClock(item.layer))
      continue;
    double left = item.rect.left(), right = item.rect.left() + item.rect.width();
    double top = item.rect.top(), bottom = item.rect.top() + item.rect.height();
    if (ax != 0) {
      // With the anchor at 300 and a factor of 0.9, a left edge at 100 moves to 120 and a right
      // edge at 300 stays.
      left = anchorX + (left - anchorX) * sx;
      right = anchorX + (right - anchorX) * sx;
    }
    if (ay != 0) {
      top = anchorY + (top - anchorY) * sy;
      bottom = anchorY + (bottom - anchorY) * sy;
    }
    // Text is rendered again once, by the command at the release.
    item.layer->setNormalRect(QRectF(QPointF(left, top), QPointF(right, bottom)),
                              !isTextLike(item.layer));
  }
  cg_->endMacro();
  // The next step starts from here; measuring from the original press would apply earlier movement
  // again.
  pressPos_ = pos;
  updateSelectionRects();
}

// Reads the layers' rectangles anew, in page pixels. The bounds come from selectionRect_, so they
// are as recent as the last slotUpdataSelect.
void ZnCGShowWidget::updateSelectionRects() {
  stepItems_.clear();
  if (cg_) {
    for (ZnCGSubItem* layer : cg_->SelectedLayer())
      stepItems_.append(StepItem{layer->getNormalRect(), layer});
  }
  stepBounds_ = divided(selectionRect_, ratio_);
}

// ---- release ----

void ZnCGShowWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (!cg_)
    return;
  // Still set only if no drag has cancelled it. It is moved out first, so it runs once even if the
  // selection change leads back here.
  if (pendingClick_) {
    auto run = std::move(pendingClick_);
    pendingClick_ = nullptr;
    run();
  }
  if (rubberBandActive_)
    releaseRubberBand();
  if (resizing_) {
    resizing_ = false;
    // The layers already have their new rectangles from the live steps, so the command is given
    // the bounds and rectangles saved at the press as the earlier state.
    push(new ResizeLayerCommand(cg_, resizeHandle_, pressBounds_, cg_->GetSelectedRect(), true,
                                pressRects_));
    resizeHandle_ = 0;
  }
  if (dragging_)
    releaseMove(e->pos());
  // Cleared only after releaseMove, which still measures from it.
  pressPos_ = QPoint();
  requestOverlay();
  // X11 asks for the menu at the press; it opens at the release, after the
  // click's selection change.
  if (e->button() == Qt::RightButton && rightPressed_) {
    rightPressed_ = false;
    showContextMenu(e->pos(), e->globalPos());
  }
}

void ZnCGShowWidget::releaseRubberBand() {
  const QRectF band = divided(QRectF(rubberBand_), ratio_);
  QList<ZnCGSubItem*> inside;
  for (ZnCGSubItem* layer : cg_->GetItemList()) {
    // Touching the band is enough, a layer need not lie inside it. The layer's rectangle is
    // compared, and hidden layers are left out.
    if (layer->GetShowModel() == ZnCG_NS::SubItemShow && layer->getNormalRect().intersects(band))
      inside.append(layer);
  }
  // The band is gone before the selection changes, so a repaint caused by that change no longer
  // draws it.
  rubberBandActive_ = false;
  rubberBand_ = QRect();
  setSelection(inside);
}

// Until now only the drag offset was sent to the page; this command makes the real move. At a
// ratio of 0.5 an offset of 10 canvas pixels takes a selection from x 200 to 220 in page pixels.
void ZnCGShowWidget::releaseMove(const QPoint& pos) {
  dragging_ = false;
  const QPoint offset = pos - pressPos_;
  ZnCG_NS::RenderSystem::Instance()->SetShowWndDraging(false);
  const QRectF from = divided(selectionRect_, ratio_);
  const QRectF to = divided(selectionRect_.translated(offset), ratio_);
  push(new ResizeLayerCommand(cg_, ResizeLayerCommand::kMoveHandle, from, to, true));
}

// ---- double click ----

void ZnCGShowWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  Q_UNUSED(e);
  // hoverLayer_ was set by the press that came before the double click.
  if (!cg_ || !hoverLayer_)
    return;
  if (isTextLike(hoverLayer_)) {
    wordWindow_->attachModel(hoverLayer_);
    wordWindow_->showEditor(selectionRect_, ratio_);
    return;
  }
  if (hoverLayer_->ItemType() != ZnCG_NS::CSoureType_Channel)
    return;
  const CropDialogLookup& lookup = cropDialogLookup();
  // An empty std::function throws when called, so it is tested first; a null dialog means there is
  // nothing to open.
  if (ZnScreenClipingDlg* crop = lookup ? lookup(cg_, hoverLayer_) : nullptr)
    crop->exec();
}

void ZnCGShowWidget::setCropDialogLookup(CropDialogLookup lookup) {
  cropDialogLookup() = std::move(lookup);
}

// ---- keys ----

void ZnCGShowWidget::keyPressEvent(QKeyEvent* e) {
  if (!cg_)
    return;
  // Ctrl must be the only modifier; other combinations, and Ctrl with other keys, go on to
  // handleKey.
  if (e->modifiers() == Qt::ControlModifier) {
    switch (e->key()) {
      case Qt::Key_C:
        slotCopyLayer();
        return;
      case Qt::Key_V:
        slotPasteLayer(nullptr);
        return;
      case Qt::Key_Z:
        // While text is edited, undo and redo belong to the editor's text, otherwise to the global
        // undo group. The key counts as handled even when there is no group.
        if (wordWindow_->isEditing())
          wordWindow_->getEditor()->undo();
        else if (GlobalUndoGroup::instance())
          GlobalUndoGroup::instance()->undo();
        return;
      case Qt::Key_Y:
        if (wordWindow_->isEditing())
          wordWindow_->getEditor()->redo();
        else if (GlobalUndoGroup::instance())
          GlobalUndoGroup::instance()->redo();
        return;
      case Qt::Key_A:
        // Takes the full list, hidden layers included.
        setSelection(cg_->GetItemList());
        return;
      default:
        break;
    }
  }
  handleKey(e);
}

// Called with a page set, which keyPressEvent has checked and pushKeyMove relies on.
void ZnCGShowWidget::handleKey(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Delete:
      // During text editing the key is swallowed, so it cannot remove the layer being edited.
      if (!wordWindow_->isEditing())
        slotDelteLayer();
      return;
    case Qt::Key_Shift:
      // Remembered for liveResizeStep, so Shift can be pressed or released in the middle of a
      // resize.
      shiftDown_ = true;
      QWidget::keyPressEvent(e);
      return;
    case Qt::Key_Up:
      pushKeyMove(QPoint(0, -1));
      return;
    case Qt::Key_Down:
      pushKeyMove(QPoint(0, 1));
      return;
    case Qt::Key_Left:
      pushKeyMove(QPoint(-1, 0));
      return;
    case Qt::Key_Right:
      pushKeyMove(QPoint(1, 0));
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void ZnCGShowWidget::pushKeyMove(const QPoint& delta) {
  // The delta is passed on as it is, not divided by the zoom as mouse moves are.
  push(new KeyMoveCommand(cg_, delta));
}

void ZnCGShowWidget::keyReleaseEvent(QKeyEvent* e) {
  // Done without asking for a page, so the flag cannot stay set if the page goes while Shift is
  // held.
  if (e->key() == Qt::Key_Shift)
    shiftDown_ = false;
  QWidget::keyReleaseEvent(e);
}
