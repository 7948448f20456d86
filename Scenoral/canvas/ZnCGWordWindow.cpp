#include "ZnCGWordWindow.h"

#include "core/ZnCGManager.h"
#include "ZnRichTextEditor.h"
#include "commands/FontTextLayerCommad2.h"
#include "http/ZnXDataBinder.h"

#include <SourceItem/ZnCGWord.h>
#include <SourceItem/ZnXData.h>
#include <ZnCG.h>

#include <QPointer>
#include <QUndoStack>

#include <cmath>

ZnCGWordWindow::ZnCGWordWindow(QWidget* canvas)
    : QObject(canvas), editor_(new ZnRichTextEditor(canvas)) {
  // The preview may be a window of its own inside the canvas; the editor
  // shows above it only as one too.
  editor_->setAttribute(Qt::WA_DontCreateNativeAncestors);
  editor_->setAttribute(Qt::WA_NativeWindow);
}

ZnCGWordWindow::~ZnCGWordWindow() = default;

void ZnCGWordWindow::setCG(ZnCG* page) {
  myHide();
  if (page_) {
    disconnect(page_, nullptr, this, nullptr);
    page_ = nullptr;
    undoStack_ = nullptr;
  }
  page_ = page;
  if (!page_)
    return;
  connect(page_, &QObject::destroyed, this, &ZnCGWordWindow::slotClearCG);
  ZnCGManager* manager = ZnCGManager::instance();
  undoStack_ = manager ? manager->GetUndoStack(page_) : nullptr;
}

void ZnCGWordWindow::slotClearCG() {
  myHide();
  if (!page_)
    return;
  disconnect(page_, nullptr, this, nullptr);
  page_ = nullptr;
  undoStack_ = nullptr;
}

void ZnCGWordWindow::attachModel(ZnCGSubItem* layer) {
  slotdetachModel();
  if (!layer)
    return;
  layer_ = layer;
  connect(layer_, &QObject::destroyed, this, &ZnCGWordWindow::slotdetachModel);
  if (layer_->ItemType() == ZnCG_NS::CSoureType_XData) {
    if (auto* data = qobject_cast<ZnXData*>(layer_))
      connect(data, &ZnXData::signalUpdateContent, this, &ZnCGWordWindow::updateModel);
  }
}

void ZnCGWordWindow::slotdetachModel() {
  if (!layer_)
    return;
  disconnect(layer_, nullptr, this, nullptr);
  layer_ = nullptr;
}

void ZnCGWordWindow::showEditor(QRectF layerRect, double zoom) {
  Q_UNUSED(layerRect);
  // A zoom that is not a positive number would place the editor nowhere
  // and divide by it when the edit ends.
  if (!(zoom > 0) || !std::isfinite(zoom))
    zoom = 1.0;
  if (auto* word = qobject_cast<ZnCGWord*>(layer_))
    openOn(*word, zoom);
  zoom_ = zoom;
  idle_ = false;
}

void ZnCGWordWindow::openOn(ZnCGWord& layer, double zoom) {
  before_.reset();
  editor_->setZoom(zoom);
  layer.SetEdit(true);
  editor_->setWritingMode(int(layer.GetTextDirection()));
  editor_->setAlignment(int(layer.GetAlignment()));
  editor_->setLetterSpacing(layer.GetLetterSpacing());
  editor_->setContent(layer.GetWord());
  const QPointF pos = layer.GetNormalPos();
  const QSizeF size = layer.GetNormalSize();
  placed_ = QRect(qRound(zoom * pos.x()), qRound(zoom * pos.y()), qRound(zoom * size.width()),
                  qRound(zoom * size.height()));
  const int inset = ZnRichTextEditor::kAreaInsetPx;
  editor_->setGeometry(placed_.adjusted(-inset, -inset, inset, inset));
  editor_->show();
  editor_->raise();
  editor_->focusPage();
}

void ZnCGWordWindow::myHide() {
  if (idle_)
    return;
  if (auto* word = qobject_cast<ZnCGWord*>(layer_))
    writeBack(*word);
  editor_->closeEditor();
  idle_ = true;
}

// Canvas pixels back to page pixels, one edge at a time. An edge the edit
// left where openOn put it keeps the layer's own value: at most zooms the
// way there and back rounds, and an edit that neither moved nor resized the
// box must not move the layer.
QRectF ZnCGWordWindow::editedBox(const QRectF& own) const {
  const int inset = ZnRichTextEditor::kAreaInsetPx;
  const QRect shown = editor_->geometry().adjusted(inset, inset, -inset, -inset);
  const auto pos = [this](int now, int placed, double kept) {
    return now == placed ? kept : double(qRound(now / zoom_));
  };
  const auto extent = [this](int now, int placed, double kept) {
    return now == placed ? kept : double(int(now / zoom_));
  };
  return QRectF(pos(shown.x(), placed_.x(), own.x()), pos(shown.y(), placed_.y(), own.y()),
                extent(shown.width(), placed_.width(), own.width()),
                extent(shown.height(), placed_.height(), own.height()));
}

void ZnCGWordWindow::writeBack(ZnCGWord& layer) {
  editor_->setZoom(1.0);
  const QRectF box = editedBox(layer.getNormalRect());
  // Taken before the layer moves: undo puts it back where it stood. The
  // next edit may begin before the answer comes.
  std::optional<ZnCGWord::TextState> before =
      before_ ? std::move(before_) : std::optional<ZnCGWord::TextState>(layer.textState());
  before_.reset();
  const QSize size = box.size().toSize();
  layer.SetEdit(false);
  layer.setNormalPos(box.topLeft());
  // The answer comes later: by then the page may be closed and the layer
  // gone, and another page may be bound.
  QPointer<ZnCGWordWindow> self(this);
  QPointer<ZnCG> page(page_);
  QPointer<ZnCGWord> edited(&layer);
  editor_->getContent([self, page, edited, size, before](const QString& html) {
    if (self && page && edited)
      self->commitText(html, page, edited, size, before);
  });
}

void ZnCGWordWindow::holdStateBeforeStyling(ZnCGWord* layer) {
  if (idle_ || before_ || !layer || layer != layer_)
    return;
  before_ = layer->textState();
}

void ZnCGWordWindow::commitText(const QString& html, ZnCG* page, ZnCGWord* layer, QSize size,
                                const std::optional<ZnCGWord::TextState>& before) {
  if (html.isEmpty() || !page || !layer || !page->GetItemList().contains(layer))
    return;
  ZnCGManager* manager = ZnCGManager::instance();
  QUndoStack* stack = manager ? manager->GetUndoStack(page) : nullptr;
  if (!stack)
    return;
  stack->push(
      new FontTextLayerCommad2(page, layer, html, size, before.value_or(layer->textState())));
}

void ZnCGWordWindow::updateModel() {
  ZnXDataBinder::fill(qobject_cast<ZnXData*>(layer_));
}
