/*
 * Implements one page: an ordered list of layers, their selection, the page's time and the drawing
 * of its frames, plus saving to and loading from JSON. Changes in layers, list, size or time are
 * gathered as level bits in pending_, or in macroLevel_ while a macro runs. frame() draws under
 * pageMutex_, then takes the gathered bits in one step and reports them through signalDataChanged.
 * The signals for list changes, previews and frames are sent after pageMutex_ is released, so
 * listeners can call back into the page.
 */
#include "ZnCGImpl.h"

#include "SourceItem/ZnCGLayerFactory.h"
#include "SourceItem/ZnCGPictureBatch.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "ZnCGItemSelector.h"
#include "ZnCGLog.h"
#include "render_system/PageRenderer.h"

#include <QBuffer>
#include <QDateTime>
#include <QJsonArray>
#include <QMutexLocker>

namespace {

// Lies just above the 32 level bits, so a change of level 0 still differs from no change:
// addPending(0) stores 0x100000000.
constexpr quint64 kDirtyBit = quint64(1) << 32;
constexpr quint64 kLevelMask = 0xFFFFFFFFu;

// Page ids are never reused in a process, unlike object addresses: a late
// answer of the web text engine for a deleted page must find no page.
std::atomic<quint32> g_nextPageId{1};

QString takePageId() {
  // fetch_add gives the value before the addition, so the first page gets "1".
  return QString::number(qint32(g_nextPageId.fetch_add(1)));
}

// Taking from the back keeps the remaining positions valid only for an
// ascending source; each insertion position must exist when it is made. A
// request outside that would move the wrong layers or step off the list, so
// it is refused whole.
bool isValidMove(const QVector<int>& source, const QVector<int>& dest, int count) {
  if (source.size() != dest.size() || source.size() > count)
    return false;
  // Once the moved layers are out, this many are left, and the list grows by one with each
  // insertion. With 4 layers and 2 moved, the first may go to 0 to 2 and the second to 0 to 3.
  const int remaining = count - source.size();
  for (int i = 0; i < source.size(); ++i) {
    // Strictly ascending also rules out naming the same layer twice.
    if (source[i] < 0 || source[i] >= count || (i > 0 && source[i] <= source[i - 1]))
      return false;
    if (dest[i] < 0 || dest[i] > remaining + i)
      return false;
  }
  return true;
}

// qFuzzyCompare scales its tolerance with the smaller value, so 0 matches only an exact 0.
bool fuzzyEqual(double a, double b) {
  return a == b || qFuzzyCompare(a, b);
}

bool fuzzyEqual(const QRectF& a, const QRectF& b) {
  return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y()) && fuzzyEqual(a.width(), b.width()) &&
         fuzzyEqual(a.height(), b.height());
}

}  // namespace

ZnCGImpl::ZnCGImpl(const ZnCG_NS::CG_Common_Info& info, QObject* parent)
    : QObject(parent),
      pageId_(takePageId()),
      uuid_(QUuid::createUuid()),
      index_(info.index),
      fps_(info.frameRate),
      name_(info.name),
      width_(ZnCGGlobalSetting::instance().GetCGFileWidth()),
      height_(ZnCGGlobalSetting::instance().GetCGFileHeight()),
      selector_(std::make_unique<ZnCGItemSelector>()) {
  // Without a device the page still exists and can hold its data; CreateResources then returns
  // false.
  device_ = ZnRender::RenderDevice::Create();
  if (!device_)
    ZNCG_LOG_WARNING("m_pDirect3D9->Creat0e3DeviceEx,result = %ld", -1L);
  // The renderer is handed a plain pointer to the device, which is why the destructor frees the
  // renderer first.
  renderer_ = std::make_unique<ZnCG_NS::PageRenderer>(device_.get());
  ZNCG_LOG_WARNING("zncg impl created.");
  connect(selector_.get(), &ZnCGItemSelector::signalSelectChanged, this,
          &ZnCGImpl::SlotLayerChoosedChanged);
  // The handle is kept so that the destructor can cut this connection without asking for the
  // settings object.
  sizeConnection_ = connect(&ZnCGGlobalSetting::instance(), &ZnCGGlobalSetting::signalCGSizeChanged,
                            this, &ZnCGImpl::slotSetCGResolution);
}

ZnCGImpl::~ZnCGImpl() {
  // ClearItems deselects each layer it removes; without this the half-destroyed page would answer
  // with selection signals.
  disconnect(selector_.get(), nullptr, this, nullptr);
  // By handle: a page freed late at exit must not bring the settings back.
  disconnect(sizeConnection_);
  // Must run while the selector still exists, because takeCGItem uses it.
  ClearItems();
  selector_.reset();
  renderer_.reset();
  device_.reset();
  ZNCG_LOG_WARNING("zncg impl destoryed.");
}

bool ZnCGImpl::CreateResources() {
  if (!device_)
    return false;
  return renderer_->CreateResources(pageSize());
}

// Reads two atomics and takes no lock, so it can be called with pageMutex_ held, as frame() does.
QSize ZnCGImpl::pageSize() const {
  return QSize(width_.load(), height_.load());
}

QSize ZnCGImpl::getCGResolution() const {
  return pageSize();
}

// ---- identity ----

void ZnCGImpl::SetCGName(const QString& name) {
  if (name == name_)
    return;
  name_ = name;
  emit signalDataChanged(ZnCG_NS::CG_Update_CGName);
}

void ZnCGImpl::SetSend(ZnCG_NS::SendType send) {
  if (send == send_)
    return;
  send_ = send;
  emit signalDataChanged(ZnCG_NS::CG_Update_SendStatus);
}

const QList<ZnCGSubItem*>& ZnCGImpl::SelectedLayer() const {
  return selector_->getSelected();
}

// ---- layers ----

ZnCGSubItem* ZnCGImpl::makeLayer(ZnCG_NS::CSoureType type, int requestedIndex) {
  int index = requestedIndex;
  if (requestedIndex == -1) {
    const int count = layers_.size();
    // One more than the larger of the layer count and the highest index so far: 5 layers with
    // highest index 7 give 8, with highest index 3 they give 6. Deleting a layer does not lower
    // the mark, so its index is not handed out again.
    index = count >= highestLayerIndex_ ? count + 1 : highestLayerIndex_ + 1;
    highestLayerIndex_ = index;
  } else if (requestedIndex > highestLayerIndex_) {
    // An index read from a stored page raises the mark too, so that layers added later get higher
    // ones.
    highestLayerIndex_ = requestedIndex;
  }
  ZnCGSubItem* layer = ZnCGLayerFactory::Create(type, device_.get(), this);
  if (!layer)
    return nullptr;
  layer->SetLayerIndex(index);
  layer->SetPageId(pageId_);
  return layer;
}

ZnCGSubItem* ZnCGImpl::AddCGItem(ZnCG_NS::CSoureType type) {
  ZnCGSubItem* layer = newCGItem(type);
  if (!layer)
    return nullptr;
  // Inserted before it is selected, so listeners already have its row when the selection changes.
  insertCGItem(0, layer);
  selector_->setSelectItem(layer, true, ZnCGItemSelector::SelectOnly);
  return layer;
}

void ZnCGImpl::insertCGItem(int position, ZnCGSubItem* layer) {
  if (!layer)
    return;
  {
    QMutexLocker lock(&pageMutex_);
    // Listeners insert rows where the signal says: report where it went.
    position = qBound(0, position, layers_.size());
    layers_.insert(position, layer);
    connect(layer, &ZnCGSubItem::signalCartoonAdded, this, &ZnCGImpl::slotCartoonChanged);
    connect(layer, &ZnCGSubItem::signalCartoonAboutToBeRemoved, this,
            &ZnCGImpl::slotCartoonChanged);
    // A direct connection runs the slot at once in the thread that made the change, so the level
    // is recorded before the layer's signal call returns.
    connect(layer, &ZnCGSubItem::signalDataChanged, this, &ZnCGImpl::slotUpdateImage,
            Qt::DirectConnection);
  }
  emit signalItemInserted(position, layer);
  addPending(ZnCG_NS::CG_Update_LayerList);
}

// Takes the layer out of the page without deleting it. It is deselected first, while it is still
// in the list; the result is its old position, or -1 if it was not there.
int ZnCGImpl::takeCGItem(ZnCGSubItem* layer) {
  selector_->setSelectItem(layer, false, ZnCGItemSelector::SelectOnly);
  const int position = layers_.indexOf(layer);
  {
    QMutexLocker lock(&pageMutex_);
    // From here on, changes to the layer no longer mark this page.
    if (layer)
      disconnect(layer, nullptr, this, nullptr);
    if (position >= 0)
      layers_.removeAt(position);
  }
  // The layer has already left the list at this point, but the object still exists: DelCGItem
  // deletes it only after this call returns.
  emit signalItemAboutToBeRemoved(position, layer);
  addPending(ZnCG_NS::CG_Update_LayerList);
  return position;
}

void ZnCGImpl::DelCGItem(ZnCGSubItem* layer) {
  takeCGItem(layer);
  delete layer;
}

void ZnCGImpl::DelCGItem(int layerIndex) {
  if (ZnCGSubItem* layer = findByLayerIndex(layerIndex))
    DelCGItem(layer);
}

// Each pass removes the first layer, so the list shrinks until it is empty, and listeners get one
// removal signal per layer.
void ZnCGImpl::ClearItems() {
  while (!layers_.isEmpty())
    DelCGItem(layers_.first());
}

// With layers A B C D, source 0,2 and dest 1,3: C and then A are taken out, leaving B D; A goes in
// at 1, giving B A D, and C at 3, giving B A D C.
void ZnCGImpl::MoveLayer(const QVector<int>& source, const QVector<int>& dest) {
  ZnCGLayerMoves pairs;
  {
    QMutexLocker lock(&pageMutex_);
    // Checked under the same lock as the move, so the count cannot change in between.
    if (!isValidMove(source, dest, layers_.size())) {
      ZNCG_LOG_WARNING("zncg move layer refused: bad positions");
      return;
    }
    for (int i = source.size() - 1; i >= 0; --i) {
      const int p = source[i];
      // Prepending while walking backwards puts the pairs in the order of source again, so
      // pairs[i] belongs to dest[i].
      pairs.prepend(ZnCGLayerMove(layers_.takeAt(p), p));
    }
    for (int i = 0; i < pairs.size(); ++i)
      layers_.insert(dest[i], pairs[i].first);
  }
  emit signalItemMoved2(pairs, dest);
  addPending(ZnCG_NS::CG_Update_LayerList);
}

// Returns a copy of the list, so the caller can walk it without the lock. The layers themselves
// are not copied.
QList<ZnCGSubItem*> ZnCGImpl::GetItemList() {
  QMutexLocker lock(&pageMutex_);
  return layers_;
}

// Searches by the layer's own index, not its position in the list. Takes no lock itself.
ZnCGSubItem* ZnCGImpl::findByLayerIndex(int layerIndex) const {
  for (ZnCGSubItem* layer : layers_) {
    if (layer->GetLayerIndex() == layerIndex)
      return layer;
  }
  return nullptr;
}

QString ZnCGImpl::GetLayerNmaeByIndex(int layerIndex) {
  ZnCGSubItem* layer = findByLayerIndex(layerIndex);
  return layer ? layer->GetLayerName() : QString();
}

void ZnCGImpl::SetLayerNameByIndex(int layerIndex, const QString& name) {
  if (ZnCGSubItem* layer = findByLayerIndex(layerIndex))
    layer->SetLayerName(name);
}

void ZnCGImpl::SetLayerShowFlag(int layerIndex, ZnCG_NS::SubItemShowModel model) {
  // Keeps the show mode from changing while frame() is drawing the layers.
  QMutexLocker lock(&pageMutex_);
  if (ZnCGSubItem* layer = findByLayerIndex(layerIndex))
    layer->SetShowModel(model);
}

void ZnCGImpl::CopyCurLayers(ZnCG_NS::_copySubItem& out) {
  const QList<ZnCGSubItem*> selected = selector_->getSelected();
  {
    QMutexLocker lock(&pageMutex_);
    // Walks the page's list and not the selection, so the copies keep the page's layer order. The
    // two output lists run in parallel, one entry per layer in each.
    for (ZnCGSubItem* layer : qAsConst(layers_)) {
      if (!selected.contains(layer))
        continue;
      out.layers.append(layer->ObjectToJson());
      out.cartoonVisible.append(layer->GetCartoonVisible());
    }
  }
  out.rect = selectedRect_;
}

void ZnCGImpl::MarkResourceOnly() {
  for (ZnCGSubItem* layer : qAsConst(layers_))
    layer->MarkResource();
}

// ---- change levels ----

void ZnCGImpl::addPending(int level) {
  // Going through quint32 keeps a negative level from spreading its sign into bit 32 and above.
  // Since fetch_or only adds bits, levels from several changes pile up until frame() takes them.
  pending_.fetch_or(kDirtyBit | (quint64(quint32(level)) & kLevelMask));
}

void ZnCGImpl::addChange(int level) {
  if (inMacro_.load())
    macroLevel_.fetch_or(level);
  else
    addPending(level);
}

void ZnCGImpl::slotUpdateImage(ZnCG_NS::CG_Update_Level level) {
  // Done even inside a macro, because the selection rectangle is used directly and not derived
  // from the gathered level.
  if (level & (ZnCG_NS::CG_Update_Pos | ZnCG_NS::CG_Update_Size))
    recomputeSelectedRect();
  if (inMacro_.load()) {
    macroLevel_.fetch_or(level);
    return;
  }
  // During a preview a level of 0 marks nothing; outside one it still sets the dirty bit.
  if (previewState_.load() != ZnCG_NS::PreviewOff && level == 0)
    return;
  addPending(level);
}

void ZnCGImpl::slotCartoonChanged(ZnCartoon* cartoon) {
  Q_UNUSED(cartoon);
  addChange(ZnCG_NS::CG_Update_Cartoon);
}

void ZnCGImpl::beginMacro() {
  // Cleared before the flag goes up: the other way round, a level gathered in between would be
  // wiped. The flag is a plain bool, so macros do not nest and the first endMacro ends them all.
  macroLevel_.store(0);
  inMacro_.store(true);
}

void ZnCGImpl::endMacro() {
  inMacro_.store(false);
  const int level = macroLevel_.exchange(0);
  // Sets the dirty bit even when nothing was gathered. The level is signalled at once below and
  // again by the next frame that takes the pending bits.
  addPending(level);
  emit signalDataChanged(ZnCG_NS::CG_Update_Level(level));
}

// ---- selection ----

void ZnCGImpl::recomputeSelectedRect() {
  // Starts as a null rectangle, which united() ignores, so an empty selection leaves a null
  // result.
  QRectF rect;
  for (ZnCGSubItem* layer : qAsConst(selector_->getSelected())) {
    if (layer)
      rect = rect.united(layer->getNormalPolygon().boundingRect());
  }
  selectedRect_ = rect;
}

void ZnCGImpl::SlotLayerChoosedChanged() {
  recomputeSelectedRect();
  emit signalLayerChoosed();
}

// ---- resolution ----

void ZnCGImpl::slotSetCGResolution(QSize size) {
  // An empty size would push every layer off the page.
  if (size.width() < 1 || size.height() < 1)
    return;
  const QSize current = pageSize();
  // Layers are moved only when the page shrinks in at least one direction; growing leaves them
  // where they are.
  if (size.width() < current.width() || size.height() < current.height()) {
    const QRectF page(QPointF(0, 0), QSizeF(size));
    for (ZnCGSubItem* layer : qAsConst(layers_)) {
      QRectF r = layer->getNormalRect();
      if (r.left() < 0)
        r.moveLeft(0);
      if (r.top() < 0)
        r.moveTop(0);
      // The tolerance keeps a layer that just touches the edge from being moved because of
      // rounding. Going from 1920 to 1280 wide, a layer at x 1200 with width 200 ends at 1400, so
      // it moves to x 1080. Sizes never change: a layer 1500 wide ends up at x -220.
      if (!fuzzyEqual(page.intersected(r), r)) {
        if (r.right() > page.width())
          r.moveRight(page.width());
        if (r.bottom() > page.height())
          r.moveBottom(page.height());
      }
      layer->setNormalPos(r.topLeft());
    }
  }
  width_.store(size.width());
  height_.store(size.height());
  addChange(ZnCG_NS::CG_Update_Resolution);
}

// ---- time and preview ----

qint64 ZnCGImpl::GetCurTick() {
  QMutexLocker lock(&pageMutex_);
  return currentTick_;
}

void ZnCGImpl::SetCurTick(qint64 ms) {
  {
    QMutexLocker lock(&pageMutex_);
    if (ms == currentTick_)
      return;
    currentTick_ = ms;
  }
  // Makes the next frame report the tick through signalPreviewTick even though no preview runs.
  tickChanged_.store(true);
  addPending(ZnCG_NS::CG_Update_Tick);
}

void ZnCGImpl::SetPreView(bool on, bool global) {
  QMutexLocker lock(&pageMutex_);
  if (on) {
    previewState_.store(global ? ZnCG_NS::PreviewGlobal : ZnCG_NS::PreviewSelected);
    for (ZnCGSubItem* layer : qAsConst(layers_))
      layer->SetCartoonPreView(true, global);
    // Released before the signal, as a slot may call methods that take the lock.
    lock.unlock();
    emit signalPreviewStarted();
    return;
  }
  // Stopping a preview that is not running changes nothing and sends no signal.
  if (previewState_.load() == ZnCG_NS::PreviewOff)
    return;
  for (ZnCGSubItem* layer : qAsConst(layers_))
    layer->SetCartoonPreView(false, global);
  previewState_.store(ZnCG_NS::PreviewOff);
  // Makes the next preview set its start again from its own first frame.
  previewAnchorMs_ = -1;
  lock.unlock();
  emit signalPreviewStoped();
}

// ---- frame ----

void ZnCGImpl::ProcessCore(qint64 nowMs) {
  frame(nowMs, false);
}

bool ZnCGImpl::ProcessChangedCore(qint64 nowMs) {
  return frame(nowMs, true);
}

// Shared by both entry points. For output the renderer is told whether something changed, and the
// result says whether it drew; otherwise the frame is always drawn, and a pending change also
// refreshes the shown image.
bool ZnCGImpl::frame(qint64 nowMs, bool forOutput) {
  qint64 tick = 0;
  int previewState = ZnCG_NS::PreviewOff;
  bool tickChanged = false;
  bool drawn = false;
  {
    QMutexLocker lock(&pageMutex_);
    previewState = previewState_.load();
    if (previewState != ZnCG_NS::PreviewOff) {
      // The first preview frame fixes the start so that time goes on from the current tick: at
      // tick 500 and clock 10000 the anchor is 9500, and at clock 10040 the tick is 540.
      if (previewAnchorMs_ == -1)
        previewAnchorMs_ = nowMs - currentTick_;
      tick = nowMs - previewAnchorMs_;
    } else {
      tick = currentTick_;
    }
    if (renderer_) {
      const ZnCG_NS::PageFrame layers(layers_, tick, pageSize());
      if (forOutput) {
        drawn = renderer_->DrawChangedFrame(layers, pending_.load() & kDirtyBit);
      } else {
        renderer_->DrawFrame(layers);
        drawn = true;
      }
    }
    // The page time follows the preview, so stopping it leaves the page at the last tick drawn.
    currentTick_ = tick;
    tickChanged = tickChanged_.exchange(false);
  }
  // Read and cleared in one step, so a level added by another thread is reported either now or by
  // a later frame.
  const quint64 pending = pending_.exchange(0);
  if (pending & kDirtyBit) {
    if (forOutput) {
      QMutexLocker lock(&pageMutex_);
      // The read-back is put off until CreateShowImage asks for the picture, which spares output
      // frames that cost.
      shownStale_ = true;
    } else {
      // Takes pageMutex_ itself, which is why the drawing scope above has to be closed by now.
      readBack();
    }
    emit signalDataChanged(ZnCG_NS::CG_Update_Level(int(quint32(pending & kLevelMask))));
  }
  if (previewState != ZnCG_NS::PreviewOff || tickChanged)
    emit signalPreviewTick(tick);
  return drawn;
}

void ZnCGImpl::readBack() {
  QMutexLocker lock(&pageMutex_);
  shownStale_ = false;
  if (renderer_)
    renderer_->ReadBack(pageSize(), &shownImage_);
}

ZnCG_NS::DamageRegion ZnCGImpl::TakeOutputDamage() {
  QMutexLocker lock(&pageMutex_);
  return renderer_ ? renderer_->TakeOutputDamage() : ZnCG_NS::DamageRegion();
}

// Reads the output back only if a changed frame has been drawn since the last read; otherwise the
// kept image is returned as it is.
QImage ZnCGImpl::CreateShowImage() {
  QMutexLocker lock(&pageMutex_);
  if (shownStale_ && renderer_) {
    // The output holds the changed frame, or a later one.
    shownStale_ = false;
    renderer_->ReadBackOutput(pageSize(), &shownImage_);
  }
  return shownImage_;
}

void* ZnCGImpl::getSharedD3dHandle() {
  return renderer_ ? renderer_->OutputHandle() : nullptr;
}

void* ZnCGImpl::getSharedDragHandle() {
  return renderer_ ? renderer_->DragHandle() : nullptr;
}

void ZnCGImpl::updatePickOffset(const QPoint& offset) {
  QMutexLocker lock(&pageMutex_);
  if (!renderer_)
    return;
  // Picks only the chosen layers, at the page's current tick.
  const ZnCG_NS::PageFrame chosen(layers_, currentTick_, pageSize(),
                                  ZnCG_NS::PageFrame::Layers::Chosen);
  renderer_->DrawDragPicture(chosen, offset, selectedRect_);
}

// Draws the page at any given tick into the caller's texture; the page's own tick, pending changes
// and shown image stay untouched.
bool ZnCGImpl::RenderFrame(ZnRender::Texture* target, qint64 tickMs) {
  QMutexLocker lock(&pageMutex_);
  return renderer_ &&
         renderer_->DrawFrameTo(ZnCG_NS::PageFrame(layers_, tickMs, pageSize()), target);
}

// ---- stored form ----

QJsonObject ZnCGImpl::CGInfo2Json(int& err, bool withImage) {
  err = 0;
  QJsonObject page;
  const QSize size = pageSize();
  page.insert(QStringLiteral("CG_Name"), name_);
  page.insert(QStringLiteral("CG_UUID"), uuid_.toString());
  page.insert(QStringLiteral("CG_width"), size.width());
  page.insert(QStringLiteral("CG_height"), size.height());
  // GetCurTick and CreateShowImage each take pageMutex_ themselves, so both are called before this
  // method locks it.
  page.insert(QStringLiteral("CurrentTick"), GetCurTick());
  if (withImage) {
    const QImage shown = CreateShowImage();
    QByteArray png;
    // Without a picture the entry is still written, as an empty string.
    if (!shown.isNull()) {
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      shown.save(&buffer, "PNG");
    }
    templetImage_ = png.toBase64();
    page.insert(QStringLiteral("CG_TempletImage"), QString::fromLatin1(templetImage_));
  }
  QMutexLocker lock(&pageMutex_);
  QJsonArray array;
  // Stored from last to first because loading inserts each layer at position 0: A B C is written
  // as C B A and comes back as A B C.
  for (int i = layers_.size() - 1; i >= 0; --i) {
    const int before = array.size();
    array.append(layers_.at(i)->ObjectToJson());
    // An array that did not grow means the layer was not stored. This is reported through err, and
    // the remaining layers are still written.
    if (array.size() == before)
      err = 1;
  }
  page.insert(QStringLiteral("LayerS"), array);
  return page;
}

// Adds the stored layers to those already on the page; nothing is cleared first. Stored size and
// UUID are not read, so the page keeps its own. The macro gathers the levels of all insertions
// into one.
void ZnCGImpl::JsonToCGObject(const QJsonObject& page) {
  beginMacro();
  name_ = page.value(QStringLiteral("CG_Name")).toString().simplified();
  ZNCG_LOG_WARNING("zncg json to object,in");
  const QJsonArray array = page.value(QStringLiteral("LayerS")).toArray();
  // Built from the whole array before the first layer is made, and kept until the method returns.
  const ZnCGPictureBatch pictures(array, device_.get());
  for (const QJsonValue& value : array) {
    const QJsonObject element = value.toObject();
    const QJsonObject base = element.value(QStringLiteral("BaseSet")).toObject();
    const int type = base.value(QStringLiteral("type")).toInt();
    const int layerIndex = base.value(QStringLiteral("Layer_Index")).toInt();
    ZNCG_LOG_WARNING("zncg json to object,step 1");
    // A type this engine cannot make is left out; the rest of the page loads.
    ZnCGSubItem* layer =
        ZnCG_NS::IsLayerType(type) ? makeLayer(ZnCG_NS::CSoureType(type), layerIndex) : nullptr;
    if (!layer) {
      ZNCG_LOG_WARNING("zncg json to object,unknown layer type %d", type);
      continue;
    }
    // Loaded before insertCGItem connects its signals, so the changes made while loading do not
    // reach the page one by one.
    layer->JsonToObject(element);
    ZNCG_LOG_WARNING("zncg json to object,step 2");
    insertCGItem(0, layer);
    ZNCG_LOG_WARNING("zncg json to object,step 3");
    selector_->setSelectItem(layer, true, ZnCGItemSelector::SelectOnly);
  }
  ZNCG_LOG_WARNING("zncg json to object,out");
  // A missing tick reads as 0.
  SetCurTick(page.value(QStringLiteral("CurrentTick")).toInt());
  inMacro_.store(false);
  const int level = macroLevel_.exchange(0);
  addPending(level);
  emit signalDataChanged(ZnCG_NS::CG_Update_Level(level));
  // Covers what sent no signal of its own, such as the name that was set directly above.
  emit signalDataChanged(ZnCG_NS::CG_Update_All);
}
