/*
 * Binds a controller to one page and keeps a companion object per layer, created and deleted as
 * the page reports insertions and removals. The storyboard is bound after the companions exist.
 * The same companion map serves crop dialog lookups from the canvas and finds the data layers
 * affected when a data table is renamed, deleted or refreshed.
 */
#include "ZnCGUi.h"

#include "core/CGEventManager.h"
#include "Storyboard.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "ZnCGSubItemUi.h"
#include "canvas/ZnCGShowWidget.h"
#include "http/ZnXDataBinder.h"

#include <ZnCG/SourceItem/ZnXData.h>
#include <ZnCG/ZnCG.h>

namespace {

// Every controller registers this same function, so the page picks the controller. The result is
// null if any link is absent, or if the layer is no channel and so has no dialog.
ZnScreenClipingDlg* clipDialogOf(ZnCG* page, ZnCGSubItem* layer) {
  ZnCGManager* registry = ZnCGManager::instance();
  ZnCGUi* controller = registry ? registry->GetCGUi(page) : nullptr;
  ZnCGSubItemUi* companion = controller ? controller->getSubItemUi(layer) : nullptr;
  return companion ? companion->getClipDialog() : nullptr;
}

}  // namespace

ZnCGUi::ZnCGUi(QWidget* storyboardParent) : QObject(nullptr) {
  storyboard_ = new ZnScenoral::Storyboard(storyboardParent);
  // A double click on a channel on the canvas opens the crop dialog its
  // companion keeps.
  ZnCGShowWidget::setCropDialogLookup(clipDialogOf);
  if (ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance()) {
    connect(settings, &ZnCGEditGlobalSetting::signalUpdateXDataTableName, this,
            &ZnCGUi::slotUpdateXDataTableName);
    connect(settings, &ZnCGEditGlobalSetting::signalDeleteXDataTableName, this,
            &ZnCGUi::slotDeleteXDataTableName);
  }
  if (CGEventManager* events = CGEventManager::instance())
    connect(events, &CGEventManager::signalUpdateXData, this, &ZnCGUi::slotUpdateXData);
  if (ZnCGManager* registry = ZnCGManager::instance()) {
    storyboard_->setFocusProxy(registry->GetShowWidget());
    // The callbacks capture nothing and act on the controller passed in, so a later controller
    // registering them again changes nothing.
    registry->SetControllerCalls(
        {[](ZnCGUi* ui, ZnCG* cg) { ui->setCG(cg); }, [](ZnCGUi* ui) { delete ui; }});
  }
}

ZnCGUi::~ZnCGUi() {
  clearCG();
  // The QPointer is null if the parent widget has already deleted the storyboard, and deleting
  // null does nothing.
  delete storyboard_;
}

void ZnCGUi::setCG(ZnCG* page) {
  // Unbinds the previous page first, so a null page just clears the binding.
  clearCG();
  page_ = page;
  if (!page_)
    return;
  connect(page_, &ZnCG::signalItemInserted, this, &ZnCGUi::slotItemInserted);
  connect(page_, &ZnCG::signalItemAboutToBeRemoved, this, &ZnCGUi::slotItemDel);
  for (ZnCGSubItem* layer : page_->GetItemList())
    slotItemInserted(-1, layer);
  if (storyboard_)
    storyboard_->setCG(page_);
}

// page_ is a plain pointer used for the disconnects, so this must run while the page still exists.
// Calling it again is harmless because page_ is null by then.
void ZnCGUi::clearCG() {
  if (!page_)
    return;
  for (auto& entry : companions_)
    delete entry.second;
  companions_.clear();
  disconnect(page_, &ZnCG::signalItemInserted, this, &ZnCGUi::slotItemInserted);
  disconnect(page_, &ZnCG::signalItemAboutToBeRemoved, this, &ZnCGUi::slotItemDel);
  page_ = nullptr;
}

ZnCGSubItemUi* ZnCGUi::getSubItemUi(ZnCGSubItem* layer) const {
  // Uses find, as operator[] would add a null companion for an unknown layer.
  const auto found = companions_.find(layer);
  return found != companions_.end() ? found->second : nullptr;
}

void ZnCGUi::slotItemInserted(int, ZnCGSubItem* pItem) {
  // A layer that already has a companion keeps it; replacing the map entry would leak the old one.
  if (!pItem || companions_.count(pItem))
    return;
  auto* companion = new ZnCGSubItemUi(page_);
  companion->setSubItem(pItem);
  companions_[pItem] = companion;
}

void ZnCGUi::slotItemDel(int, ZnCGSubItem* p) {
  const auto found = companions_.find(p);
  if (found == companions_.end())
    return;
  delete found->second;
  companions_.erase(found);
}

// Runs f on data layers whose table name matches exactly. f may change the layer, but must not add
// or remove companions while the map is being walked.
template <typename F>
void ZnCGUi::forDataLayersOf(const QString& tableName, F f) {
  for (const auto& entry : companions_) {
    ZnCGSubItem* layer = entry.first;
    if (layer->ItemType() != ZnCG_NS::CSoureType_XData)
      continue;
    auto* data = qobject_cast<ZnXData*>(layer);
    if (data && data->GetTable() == tableName)
      f(data);
  }
}

void ZnCGUi::slotUpdateXDataTableName(QString oldTableName, QString newTableName) {
  forDataLayersOf(oldTableName, [&](ZnXData* data) { data->SetTable(newTableName); });
}

void ZnCGUi::slotDeleteXDataTableName(QString tableName) {
  forDataLayersOf(tableName, [](ZnXData* data) {
    // With its table name cleared, the layer no longer matches later updates for the deleted
    // table.
    data->SetTable(QString());
    data->SetContent(QStringList{QString()}, QStringList{QString()}, {});
  });
}

void ZnCGUi::slotUpdateXData(std::string tableName) {
  forDataLayersOf(QString::fromStdString(tableName), ZnXDataBinder::fill);
}
