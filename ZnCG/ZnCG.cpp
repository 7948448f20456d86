/*
 * Gives a page its outward face: one QObject that owns a ZnCGImpl and puts all the page's work in
 * its hands. Creation goes through createCg, which builds the object, checks the device, makes the
 * resources and only then enters the page id in the global settings. From there calls go down to
 * impl_ and signals come back up through the connections made in the constructor. The forwarding
 * methods keep no state and do no null check, because impl_ is set in the constructor and cleared
 * only at the end of the destructor.
 */
#include "ZnCG.h"

#include "ZnCGGlobalSetting.h"
#include "render_system/RenderSystem.h"

#include <QDateTime>

#include <memory>

namespace {

// Types that cross from the compositor thread in queued signals.
void registerMetaTypes() {
  // A function-local static is initialised once, and thread-safely, so the first page registers
  // the types and later pages skip the lambda.
  static const bool done = [] {
    // The strings repeat the spelling used in the signal declarations, because Qt may look up the
    // type of a queued argument by that name.
    qRegisterMetaType<ZnCG_NS::CG_Update_Level>("ZnCG_NS::CG_Update_Level");
    qRegisterMetaType<ZnCGSubItem*>("ZnCGSubItem*");
    qRegisterMetaType<ZnCGLayerMove>("ZnCGLayerMove");
    qRegisterMetaType<ZnCGLayerMoves>("ZnCGLayerMoves");
    qRegisterMetaType<QVector<int>>("QVector<int>");
    return true;
  }();
  Q_UNUSED(done);
}

}  // namespace

ZnCG::ZnCG(const ZnCG_NS::CG_Common_Info& info) : QObject(nullptr) {
  // Runs before the connections exist, so a queued emission can already copy its arguments.
  registerMetaTypes();
  // Signals that impl_ emits while it is being constructed are not forwarded, as the connections
  // are made afterwards.
  impl_ = new ZnCGImpl(info, this);
  // Automatic connections: queued when a frame emits on another thread.
  connect(impl_, &ZnCGImpl::signalPreviewTick, this, &ZnCG::signalPreviewTick);
  connect(impl_, &ZnCGImpl::signalDataChanged, this, &ZnCG::signalDataChanged);
  connect(impl_, &ZnCGImpl::signalItemInserted, this, &ZnCG::signalItemInserted);
  connect(impl_, &ZnCGImpl::signalItemAboutToBeRemoved, this, &ZnCG::signalItemAboutToBeRemoved);
  connect(impl_, &ZnCGImpl::signalItemMoved2, this, &ZnCG::signalItemMoved2);
  connect(impl_, &ZnCGImpl::signalPasteLayer, this, &ZnCG::signalPasteLayer);
  connect(impl_, &ZnCGImpl::signalLayerChoosed, this, &ZnCG::signalLayerChoosed);
  connect(impl_, &ZnCGImpl::signalPreviewStarted, this, &ZnCG::signalPreviewStarted);
  connect(impl_, &ZnCGImpl::signalPreviewStoped, this, &ZnCG::signalPreviewStoped);
}

// The caller owns the returned page and must delete it, since it has no QObject parent. On failure
// the unique_ptr destroys the half-made page through the normal destructor.
ZnCG* ZnCG::createCg(ZnCG_NS::CG_Common_Info info) {
  std::unique_ptr<ZnCG> page(new ZnCG(info));
  // The order matters: without a device the test stops at once and CreateResources is not called.
  if (!page->impl_->HasDevice() || !page->impl_->CreateResources())
    return nullptr;
  ZnCGGlobalSetting::instance().addCgId(page->impl_->PageId());
  // Records that the id was added, so that the destructor of a page that failed above does not
  // remove an id it never entered.
  page->idRegistered_ = true;
  return page.release();
}

ZnCG::~ZnCG() {
  // The compositor keeps plain pointers: a page deleted while registered
  // would be drawn after it is freed.
  ZnCG_NS::RenderSystem::ForgetPage(this);
  // Must come before impl_ is deleted, because the id is read from it.
  if (idRegistered_)
    ZnCGGlobalSetting::instance().removeCgId(impl_->PageId());
  // Deleted here, not as a child, so that the removals it announces still
  // reach this object's listeners.
  delete impl_;
  // The QObject base destructor still runs after this, so code reached from there must not call
  // the forwarding methods.
  impl_ = nullptr;
}

QString ZnCG::GetPageId() const {
  return impl_->PageId();
}
QUuid ZnCG::GetUUID() const {
  return impl_->GetUUID();
}
void ZnCG::SetUUID(const QUuid& uuid) {
  impl_->SetUUID(uuid);
}
int ZnCG::GetCGIndex() const {
  return impl_->GetCGIndex();
}
int ZnCG::getCGFPS() const {
  return impl_->getCGFPS();
}
QString ZnCG::GetCGName() const {
  return impl_->GetCGName();
}
void ZnCG::SetCGName(const QString& name) {
  impl_->SetCGName(name);
}
QSize ZnCG::getCGResolution() const {
  return impl_->getCGResolution();
}
void ZnCG::SetCGResolution(const QSize& size) {
  impl_->SetCGResolution(size);
}
ZnCGItemSelector* ZnCG::getSelector() const {
  return impl_->getSelector();
}
// Returns a reference, not a copy: a caller that needs the list beyond the page's life has to copy
// it.
const QList<ZnCGSubItem*>& ZnCG::SelectedLayer() const {
  return impl_->SelectedLayer();
}
QRectF ZnCG::GetSelectedRect() const {
  return impl_->GetSelectedRect();
}
ZnCG_NS::SendType ZnCG::GetSend() const {
  return impl_->GetSend();
}
void ZnCG::SetSend(ZnCG_NS::SendType send) {
  impl_->SetSend(send);
}

ZnCGSubItem* ZnCG::newCGItem(ZnCG_NS::CSoureType type) {
  return impl_->newCGItem(type);
}
ZnCGSubItem* ZnCG::AddCGItem(ZnCG_NS::CSoureType type) {
  return impl_->AddCGItem(type);
}
void ZnCG::insertCGItem(int position, ZnCGSubItem* layer) {
  impl_->insertCGItem(position, layer);
}
int ZnCG::takeCGItem(ZnCGSubItem* layer) {
  return impl_->takeCGItem(layer);
}
void ZnCG::DelCGItem(ZnCGSubItem* layer) {
  impl_->DelCGItem(layer);
}
void ZnCG::DelCGItem(int layerIndex) {
  impl_->DelCGItem(layerIndex);
}
void ZnCG::ClearItems() {
  impl_->ClearItems();
}
void ZnCG::MoveLayer(const QVector<int>& source, const QVector<int>& dest) {
  impl_->MoveLayer(source, dest);
}
QList<ZnCGSubItem*> ZnCG::GetItemList() const {
  return impl_->GetItemList();
}
QString ZnCG::GetLayerNmaeByIndex(int layerIndex) const {
  return impl_->GetLayerNmaeByIndex(layerIndex);
}
void ZnCG::SetLayerNameByIndex(int layerIndex, const QString& name) {
  impl_->SetLayerNameByIndex(layerIndex, name);
}
void ZnCG::SetLayerShowFlag(int layerIndex, ZnCG_NS::SubItemShowModel model) {
  impl_->SetLayerShowFlag(layerIndex, model);
}
void ZnCG::CopyCurLayers(ZnCG_NS::_copySubItem& out) {
  impl_->CopyCurLayers(out);
}
void ZnCG::MarkResourceOnly() {
  impl_->MarkResourceOnly();
}

qint64 ZnCG::GetCurTick() const {
  return impl_->GetCurTick();
}
void ZnCG::SetCurTick(qint64 ms) {
  impl_->SetCurTick(ms);
}
void ZnCG::SetPreView(bool on, bool global) {
  impl_->SetPreView(on, global);
}
int ZnCG::GetPreviewStatus() const {
  return impl_->GetPreviewStatus();
}
void ZnCG::beginMacro() {
  impl_->beginMacro();
}
void ZnCG::endMacro() {
  impl_->endMacro();
}
// The caller supplies the time here. ProcessCartoon and ProcessChangedCartoon pass milliseconds
// since the epoch, so a caller that mixes them with this method should use the same clock.
void ZnCG::ProcessCore(qint64 nowMs) {
  impl_->ProcessCore(nowMs);
}
// Reads the wall clock, which follows changes to the system time.
void ZnCG::ProcessCartoon() {
  impl_->ProcessCore(QDateTime::currentMSecsSinceEpoch());
}
bool ZnCG::ProcessChangedCartoon() {
  return impl_->ProcessChangedCore(QDateTime::currentMSecsSinceEpoch());
}
// Reading also resets what is reported next, so two readers of one page would each get only part
// of the damage.
ZnCG_NS::DamageRegion ZnCG::TakeOutputDamage() {
  return impl_->TakeOutputDamage();
}
QImage ZnCG::CreateShowImage() const {
  return impl_->CreateShowImage();
}
void* ZnCG::getSharedD3dHandle() const {
  return impl_->getSharedD3dHandle();
}
void* ZnCG::getSharedDragHandle() const {
  return impl_->getSharedDragHandle();
}
void ZnCG::updatePickOffset(const QPoint& offset) {
  impl_->updatePickOffset(offset);
}
// No clock is read here: the caller chooses the moment to draw, and can ask for any tick without
// first calling SetCurTick.
bool ZnCG::RenderFrame(ZnRender::Texture* target, qint64 tickMs) {
  return impl_->RenderFrame(target, tickMs);
}

QJsonObject ZnCG::CGInfo2Json(int& err, bool withImage) {
  return impl_->CGInfo2Json(err, withImage);
}
// The second argument has no effect; true and false load the page alike.
void ZnCG::JsonToCGObject(const QJsonObject& page, bool unused) {
  Q_UNUSED(unused);
  impl_->JsonToCGObject(page);
}
QByteArray ZnCG::getTempletImage() const {
  return impl_->getTempletImage();
}
