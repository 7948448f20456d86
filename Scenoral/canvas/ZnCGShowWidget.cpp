/*
 * Binds the canvas to a page, keeps the compositor's view over its visible part and paints the
 * selection overlay. Zoom, resize, scrolling and ancestor changes all end in updateView, which
 * rebinds the view when its size changes and otherwise only moves the viewport. Page signals lead
 * to slotUpdataSelect, which recomputes selection and handles in canvas pixels and asks for a
 * repaint. Requests are gathered by requestOverlay into one queued paintOverlay, which redraws
 * only the touched area unless overlayWhole_ is set.
 */
#include "ZnCGShowWidget.h"

#include "Dump/ZnLog.h"
#include "core/ZnCGManager.h"
#include "ZnCGWordWindow.h"
#include "ZnRichTextEditor.h"
#include "commands/ResizeLayerCommand.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/render_system/RenderSystem.h>
#include <ZnCG/render_system/RenderView.h>

#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QUndoStack>
#include <QWindow>
#include <QWheelEvent>

#include <utility>

namespace {

const QSize kInitialOverlay(1280, 720);
const QPointF kHiddenHandle(-100, -100);
const QColor kHandleFill(QStringLiteral("#f9db7e"));
const QColor kBandPen(69, 177, 233);
const QColor kBandFill(QStringLiteral("#55e5f5fb"));

ZnCG_NS::RenderSystem* compositor() {
  return ZnCG_NS::RenderSystem::Instance();
}

// A centre of (100, 50) gives a 5x5 square from (97.5, 47.5).
QRectF centredHandle(const QPointF& centre) {
  const double size = ZnCGShowWidget::kHandleSize;
  return QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size);
}

QPolygonF scaled(const QPolygonF& polygon, double factor) {
  QPolygonF out;
  out.reserve(polygon.size());
  for (const QPointF& p : polygon)
    out.append(p * factor);
  return out;
}

QRectF scaled(const QRectF& r, double factor) {
  return QRectF(r.x() * factor, r.y() * factor, r.width() * factor, r.height() * factor);
}

}  // namespace

ZnCGShowWidget::ZnCGShowWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ZnCGShowWidget"));
  setAttribute(Qt::WA_MouseTracking);
  setMouseTracking(true);
  setAcceptDrops(true);
  setFocusPolicy(Qt::WheelFocus);
  // The compositor's picture; the canvas itself takes mouse and drops.
  view_ = new ZnCG_NS::RenderView(this);
  view_->setAttribute(Qt::WA_TransparentForMouseEvents);
  view_->setFocusPolicy(Qt::NoFocus);
  handleRects_.fill(QRectF(kHiddenHandle, QSizeF(kHandleSize, kHandleSize)), kHandleCount);
  buildMenu();
  wordWindow_ = new ZnCGWordWindow(this);
  wordWindow_->myHide();
  // Told when either is given a window of its own, to place it.
  view_->installEventFilter(this);
  wordWindow_->getEditor()->installEventFilter(this);
  // A stand-by size only: initD3d_size replaces the picture with one of the view's size.
  overlayImage_ = QImage(kInitialOverlay, QImage::Format_ARGB32_Premultiplied);
  overlayImage_.fill(Qt::transparent);
  updateView();
}

// Unbinds while view_ and overlay_ still exist, since the compositor and the view were given both
// of them.
ZnCGShowWidget::~ZnCGShowWidget() {
  pendingClick_ = nullptr;
  releaseD3d();
}

// ---- binding ----

void ZnCGShowWidget::setCG(ZnCG* page) {
  // The text editor lets go of the old page before cg_ changes, then gets the new one.
  wordWindow_->slotClearCG();
  if (page)
    wordWindow_->setCG(page);
  if (cg_) {
    disconnect(cg_, nullptr, this, nullptr);
    cg_ = nullptr;
    undoStack_ = nullptr;
  }
  // The repaint is queued, so it runs after cg_ has been set below and already sees the new page.
  requestOverlay();
  cg_ = page;
  if (!page)
    return;
  ZnCGManager* registry = ZnCGManager::instance();
  // The stack may be null; push() then carries out the command directly.
  undoStack_ = registry ? registry->GetUndoStack(page) : nullptr;
  connect(page, &ZnCG::signalLayerChoosed, this, [this] {
    slotUpdataSelect();
    requestOverlay();
  });
  connect(page, &ZnCG::signalDataChanged, this, &ZnCGShowWidget::slotModelUpdate);
  connect(page, &ZnCG::signalItemInserted, this, &ZnCGShowWidget::SlotLayerAddorDelFromModel);
  connect(page, &ZnCG::signalItemMoved2, this, &ZnCGShowWidget::slotUpdataSelect);
  connect(page, &ZnCG::signalItemAboutToBeRemoved, this,
          &ZnCGShowWidget::SlotLayerAddorDelFromModel);
  connect(page, &ZnCG::signalPreviewStoped, this, &ZnCGShowWidget::slotUpdataSelect);
  // While the page previews the overlay is hidden (by the compositor on
  // the texture path).
  connect(page, &ZnCG::signalPreviewStarted, this, [this] { view_->SetOverlayShown(false); });
  connect(page, &ZnCG::signalPreviewStoped, this, [this] { view_->SetOverlayShown(true); });
  // The page may already be previewing when it is set, and the two signals above report later
  // changes only.
  view_->SetOverlayShown(page->GetPreviewStatus() == ZnCG_NS::PreviewOff);
  // When destroyed() is emitted the QPointer cg_ is already null, so clearCG skips the disconnect
  // and only resets the state that belonged to the page.
  connect(page, &QObject::destroyed, this, &ZnCGShowWidget::clearCG);
  updateLayout();
}

void ZnCGShowWidget::clearCG() {
  wordWindow_->slotClearCG();
  if (cg_)
    disconnect(cg_, nullptr, this, nullptr);
  cg_ = nullptr;
  undoStack_ = nullptr;
  // Hover and the postponed click refer to layers of the page that is leaving, so they must not
  // outlive the binding.
  hoverLayer_ = nullptr;
  hoverState_ = -1;
  pendingClick_ = nullptr;
  requestOverlay();
}

// ---- zoom and layout ----

void ZnCGShowWidget::setRatio(double newRatio) {
  if (newRatio == ratio_)
    return;
  ratio_ = newRatio;
  updateLayout();
}

// Sizes the canvas to the page at the zoom: 1920x1080 at 0.75 gives 1440x810. The order matters,
// since the view and the handles are worked out from the new size and ratio.
void ZnCGShowWidget::updateLayout() {
  if (!cg_)
    return;
  const QSize page = cg_->getCGResolution();
  const QSizeF size(page.width() * ratio_, page.height() * ratio_);
  // The editor was placed for the old zoom, so it is closed rather than moved.
  wordWindow_->myHide();
  const QSize fixed(qRound(size.width()), qRound(size.height()));
  setFixedSize(fixed);
  updateSafeFrame();
  overlayWhole_ = true;
  // setFixedSize brings a resizeEvent only when the size really changes; this call covers the
  // other case.
  updateView();
  // Selection and handles are stored in canvas pixels and go stale with every zoom change.
  slotUpdataSelect();
}

// ---- the view: the part of the canvas its ancestors let show ----

QRect ZnCGShowWidget::visibleArea() const {
  // Starts with the whole canvas and cuts it with the rectangle of each ancestor up to the window.
  // A 2000x1000 canvas at (-300, 0) in an 800x600 parent has origin (-300, 0), so the parent's
  // rectangle becomes (300, 0) 800x600 in canvas pixels, and that is what shows.
  QRect visible = rect();
  QPoint origin;  // this canvas's top-left in the coordinates of w's parent
  for (const QWidget* w = this; w && !w->isWindow(); w = w->parentWidget()) {
    origin += w->pos();
    if (const QWidget* parent = w->parentWidget())
      visible &= parent->rect().translated(-origin);
  }
  return visible;
}

void ZnCGShowWidget::followAncestors() {
  // Goes up to and including the window. It runs again on each show and parent change, so
  // followed_ is checked to keep an ancestor from being listed twice.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (!followed_.contains(w)) {
      w->installEventFilter(this);
      followed_.append(w);
    }
    if (w->isWindow())
      break;
  }
}

bool ZnCGShowWidget::eventFilter(QObject* watched, QEvent* event) {
  // A widget has received another native window, which may not sit where the widget does; this is
  // the one event of the view and the editor that is acted on.
  if (event->type() == QEvent::WinIdChange) {
    placeOwnWindows();
    return QWidget::eventFilter(watched, event);
  }
  // updateView sets the view's geometry itself, so answering the view's own Move or Resize here
  // would lead straight back into it.
  if (watched == view_ || watched == wordWindow_->getEditor())
    return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
      updateView();
      break;
    // A new parent means new ancestors above it, which must be followed before their events can
    // arrive.
    case QEvent::ParentChange:
      followAncestors();
      updateView();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// May be called at any time and as often as needed: it compares with the present state and does
// only what changed. When the canvas is scrolled out of sight the binding is released, and the
// next call with a visible part makes it again.
void ZnCGShowWidget::updateView() {
  const QRect visible = visibleArea();
  const bool resized = visible.size() != view_->size();
  if (visible.topLeft() != view_->pos() || resized)
    view_->setGeometry(visible);
  placeOwnWindows();
  if (visible.isEmpty()) {
    releaseD3d();
    return;
  }
  // The overlay picture and texture have the view's size, so a new size needs a new binding, while
  // plain scrolling keeps the old one.
  if (resized || !bound_) {
    releaseD3d();
    initD3d_size();
  }
  // Binding fails when the compositor is not running or the texture cannot be made; a later call
  // tries again.
  if (!bound_)
    return;
  const QPoint offset = visible.topLeft();
  // After a fresh binding the offset already matches, so this is the scrolling case. The picture
  // holds view pixels, so after a scroll all of its content is in the wrong place and must be
  // painted again.
  if (offset != viewOffset_) {
    viewOffset_ = offset;
    overlayWhole_ = true;
    requestOverlay();
  }
  compositor()->SetShowViewport(size(), viewOffset_);
}

// Children with a window of their own (the preview on the pixel path, the
// text editor) sit in the nearest ancestor's window. The window is made at
// the child's place in its parent, and a move of the widgets between does
// not move it: both are mended here.
void ZnCGShowWidget::placeOwnWindows() {
  const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) {
    // Children without a native window move with their parent, and those that are windows
    // themselves are left where they are.
    QWindow* window = child->isWindow() ? nullptr : child->windowHandle();
    QWidget* host = child->nativeParentWidget();
    if (!window || !host)
      continue;
    const QPoint at = child->mapTo(host, QPoint(0, 0));
    if (window->position() != at)
      window->setPosition(at);
  }
}

void ZnCGShowWidget::setSafeFrame(const SafeFrameSetting& setting) {
  safeFrame_ = setting;
  updateSafeFrame();
  overlayWhole_ = true;
  requestOverlay();
}

void ZnCGShowWidget::updateSafeFrame() {
  if (!cg_ || !safeFrame_.isLine)
    return;
  const QSize page = cg_->getCGResolution();
  // Kept in page pixels and scaled while painting, whereas the line width below already includes
  // the zoom. With margins of 100 and 50 a 1920x1080 page gives a 1720x980 frame at (100, 50).
  safeRect_ =
      QRectF(safeFrame_.LeftWidth, safeFrame_.TopWidth, page.width() - 2 * safeFrame_.LeftWidth,
             page.height() - 2 * safeFrame_.TopWidth);
  safeLineWidth_ = safeFrame_.LineWidth * ratio_;
}

void ZnCGShowWidget::wheelEvent(QWheelEvent* e) {
  // Only Ctrl alone zooms; other wheel events go to the base class, which leaves them to the
  // parent for scrolling.
  if (!cg_ || e->modifiers() != Qt::ControlModifier) {
    QWidget::wheelEvent(e);
    return;
  }
  wordWindow_->myHide();
  double next = e->angleDelta().y() < 0 ? ratio_ - kWheelStep : ratio_ + kWheelStep;
  // Keeps a step from leaving the range: 1.45 plus 0.1 becomes 1.5, and 0.3 minus 0.1 becomes
  // 0.25.
  next = qBound(kMinRatio, next, kMaxRatio);
  ratio_ = next;
  updateLayout();
  e->accept();
}

void ZnCGShowWidget::resizeEvent(QResizeEvent* e) {
  updateView();
  if (!cg_)
    return;
  emit signalSizeChanged(e->size(), ratio_);
}

void ZnCGShowWidget::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The ancestors may have changed since construction, so they are looked up when the canvas is
  // shown.
  followAncestors();
  updateView();
}

void ZnCGShowWidget::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  updateView();
}

// ---- binding the view ----

void ZnCGShowWidget::initD3d_size() {
  // Does nothing when already bound; whoever needs a new size calls releaseD3d first. On each
  // early return bound_ stays false, so updateView can try again.
  if (bound_ || !compositor()->IsRunning())
    return;
  const QSize shown = view_->size();
  if (shown.isEmpty())
    return;
  // On the pixel path the view paints the overlay itself: no texture, and
  // no OpenGL on this thread.
  const bool pixels =
      compositor()->GetPreviewPath() == ZnCG_NS::RenderSystem::PreviewPath::Pixels;
  if (!pixels && !overlay_.create(shown)) {
    ZN_LOG_ERROR("CreateTexture ZnCGShowWidget shared texture failed! size =%d*%d", shown.width(),
                 shown.height());
    return;
  }
  // paintOverlay maps the picture onto the canvas by its size and viewOffset_, so it must match
  // the view exactly.
  if (overlayImage_.size() != shown) {
    overlayImage_ = QImage(shown, QImage::Format_ARGB32_Premultiplied);
    overlayImage_.fill(Qt::transparent);
  }
  // The view gets a pointer to the member, not a picture of its own; releaseD3d takes the pointer
  // back.
  view_->SetOverlay(pixels ? &overlayImage_ : nullptr);
  compositor()->SetShowWndHandle(view_, shown, pixels ? nullptr : overlay_.sharedHandle());
  viewOffset_ = view_->pos();
  compositor()->SetShowViewport(size(), viewOffset_);
  bound_ = true;
  // A new texture or picture holds none of the overlay yet, so the first paint must cover all of
  // it.
  overlayWhole_ = true;
  requestOverlay();
}

// The compositor and the view let go before the texture is released, because both were handed
// overlay data when binding. Calls without a binding do nothing.
void ZnCGShowWidget::releaseD3d() {
  if (!bound_)
    return;
  bound_ = false;
  compositor()->ReleaseShowWnd();
  view_->SetOverlay(nullptr);
  overlay_.release();
}

// ---- painting ----

void ZnCGShowWidget::requestOverlay() {
  // Several changes within one event lead to a single repaint, since later requests find the flag
  // set.
  if (overlayPending_)
    return;
  overlayPending_ = true;
  QMetaObject::invokeMethod(this, &ZnCGShowWidget::flushOverlay, Qt::QueuedConnection);
}

void ZnCGShowWidget::flushOverlay() {
  // After a direct call the queued one still arrives; it finds the flag cleared and returns.
  if (!overlayPending_)
    return;
  overlayPending_ = false;
  paintOverlay();
}

// Needs a page: cg_ is used unchecked, and paintOverlay tests it first. It must cover whatever
// paintOverlay draws apart from the safe frame, or old pixels would stay behind.
QRect ZnCGShowWidget::overlayContent() const {
  // The pens are a pixel wide at most, the handles' outlines included.
  constexpr int kPen = 2;
  QRectF content;
  for (ZnCGSubItem* layer : cg_->SelectedLayer()) {
    if (!layer->IsInEdit())
      content |= scaled(layer->getNormalPolygon(), ratio_).boundingRect();
  }
  if (selectionRect_.width() > 0 && selectionRect_.height() > 0) {
    for (const QRectF& handle : handleRects_)
      content |= handle;
  }
  if (rubberBand_.isValid())
    content |= rubberBand_;
  // Rounds outwards before adding the pen: a handle from 97.5 to 102.5 covers pixels 97 to 102,
  // and 95 to 104 with the margin.
  return content.toAlignedRect().adjusted(-kPen, -kPen, kPen, kPen);
}

void ZnCGShowWidget::paintOverlay() {
  // While the page previews the overlay is hidden; it keeps its last
  // content.
  if (!cg_ || cg_->GetPreviewStatus() != 0)
    return;
  // In canvas pixels: what the overlay showed and shows now; the safe frame
  // stays until its setting, the zoom or the view changes.
  const QRect shown(viewOffset_, overlayImage_.size());
  const QRect content = overlayContent();
  // The old area is included so that what was there gets erased. If the selection goes from x
  // 10-50 to 100-140, the box from 10 to 140 is repainted. The exchange also resets the flag for
  // the next paint.
  QRect dirty = std::exchange(overlayWhole_, false) ? shown : (overlayShown_ | content) & shown;
  overlayShown_ = content;
  if (dirty.isEmpty())
    return;
  QPainter painter(&overlayImage_);
  // From here on drawing uses canvas pixels, although the picture starts at the view's corner.
  painter.translate(-viewOffset_);
  painter.setClipRect(dirty);
  // Source mode replaces the pixels; drawing transparent with SourceOver would leave the old ones.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(dirty, Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Drawn again on each paint because the clearing above may have cut a piece out of it; the clip
  // limits it to that piece.
  if (safeFrame_.isLine) {
    QPen pen = painter.pen();
    pen.setWidthF(safeLineWidth_);
    pen.setColor(safeFrame_.LineColour);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(scaled(safeRect_, ratio_));
  }
  painter.setPen(QPen(Qt::green, 1, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  for (ZnCGSubItem* layer : cg_->SelectedLayer()) {
    if (!layer->IsInEdit())
      painter.drawPolygon(scaled(layer->getNormalPolygon(), ratio_), Qt::OddEvenFill);
  }
  if (selectionRect_.width() > 0 && selectionRect_.height() > 0) {
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.setBrush(kHandleFill);
    painter.drawRects(handleRects_);
  }
  if (rubberBand_.isValid()) {
    painter.setPen(QPen(kBandPen, 1, Qt::SolidLine));
    painter.setBrush(kBandFill);
    painter.drawRect(rubberBand_);
  }
  // The painter must be finished before the picture is read by the upload or the view.
  painter.end();
  // The texture exists on the texture path only and takes the whole picture; on the pixel path the
  // view is told just the changed part, in its own pixels.
  if (overlay_.exists())
    overlay_.upload(overlayImage_);
  else
    view_->OverlayChanged(dirty.translated(-viewOffset_));
}

// ---- following the page ----

void ZnCGShowWidget::slotUpdataSelect() {
  if (!cg_)
    return;
  selectionRect_ = scaled(cg_->GetSelectedRect(), ratio_);
  const QList<ZnCGSubItem*>& selected = cg_->SelectedLayer();
  if (selectionRect_.width() > 0 && selectionRect_.height() > 0) {
    // A layer being edited shows no handles; moving them off the canvas also keeps hitTest from
    // finding them.
    if (selected.size() == 1 && selected.first()->IsInEdit()) {
      handleRects_.fill(QRectF(kHiddenHandle, QSizeF(kHandleSize, kHandleSize)));
    } else if (selected.size() == 1) {
      QPolygonF p = scaled(selected.first()->getNormalPolygon(), ratio_);
      // The edge middles below read p[i + 1] up to index 4, so the first corner is repeated to
      // close the outline. An empty polygon is filled with the origin.
      while (p.size() < 5)
        p.append(p.isEmpty() ? QPointF() : p.first());
      for (int i = 0; i < 4; ++i) {
        // Relies on the corner handles being numbered in a row, and the edge handles likewise,
        // both in the polygon's order. The handles thus follow the layer's own outline: corners
        // (0, 0) and (100, 0) put the first edge handle at (50, 0).
        handleRects_[kHandleTopLeft + i] = centredHandle(p[i]);
        handleRects_[kHandleTop + i] = centredHandle((p[i] + p[i + 1]) / 2);
      }
    } else {
      const QRectF& r = selectionRect_;
      // Several layers share the handles of their common rectangle. The order must match the
      // handle indices used by the branch above and by hitTest.
      const QPointF centres[kHandleCount] = {r.topLeft(),
                                             QPointF(r.x() + r.width(), r.y()),
                                             QPointF(r.x() + r.width(), r.y() + r.height()),
                                             QPointF(r.x(), r.y() + r.height()),
                                             QPointF(r.x() + r.width() / 2, r.y()),
                                             QPointF(r.x() + r.width(), r.y() + r.height() / 2),
                                             QPointF(r.x() + r.width() / 2, r.y() + r.height()),
                                             QPointF(r.x(), r.y() + r.height() / 2)};
      for (int i = 0; i < kHandleCount; ++i)
        handleRects_[i] = centredHandle(centres[i]);
    }
  } else {
    handleRects_.fill(centredHandle(QPointF(-5, -5)));
  }
  requestOverlay();
}

void ZnCGShowWidget::slotModelUpdate(ZnCG_NS::CG_Update_Level level) {
  constexpr int kResolution = 0x1000000;
  constexpr int kIgnored = 0x20 | 0x10000;  // names and animation settings
  // The view is bound anew after a change of resolution, even if its size stays the same.
  if (level & kResolution) {
    releaseD3d();
    updateView();
    slotUpdataSelect();
  }
  // Skips updates that carry nothing but ignored bits: 0x20 returns here, while 0x21 goes on.
  // Level 0 counts as a change too.
  if (level != 0 && (level & ~kIgnored) == 0)
    return;
  slotUpdataSelect();
}

void ZnCGShowWidget::SlotLayerAddorDelFromModel() {
  // The layer under a resting mouse may have changed without any mouse event, so the hover state
  // is worked out from the cursor's present place.
  hitTest(mapFromGlobal(QCursor::pos()));
  slotUpdataSelect();
}
