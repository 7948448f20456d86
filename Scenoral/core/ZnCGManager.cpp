/*
 * Keeps the open pages in order, with one index naming the current page, and signals each change
 * to its listeners. Adding a page appends its record, announces it and then makes it current
 * through SetCurIndex. Removal works the other way round: the record leaves the list, the current
 * page changes, the coming deletion is announced, and only then are the objects deleted. Lookups
 * go by page pointer through IndexOf, because positions shift when pages are moved or removed.
 */
#include "ZnCGManager.h"

#include "Dump/ZnLog.h"
#include "GlobalUndoGroup.h"
#include "ZnCGEditGlobalSetting.h"

#include <ZnCG/ZnCG.h>

#include <QUndoStack>

namespace {
constexpr int kUndoLimit = 20;
}  // namespace

ZnCGManager::ZnCGManager() : QObject(nullptr) {
  qRegisterMetaType<ZnCG*>("ZnCG*");
}

ZnCGManager::~ZnCGManager() {
  removeAll();
}

ZnCG* ZnCGManager::pageAt(int index) const {
  return index >= 0 && index < infos_.size() ? infos_.at(index).cg : nullptr;
}

// The page goes last, so the undo stack and the controller are torn down while it still exists.
void ZnCGManager::destroyInfo(const CGInfo& info) const {
  delete info.undoStack;
  if (info.ui && controllerCalls_.destroy)
    controllerCalls_.destroy(info.ui);
  delete info.cg;
}

void ZnCGManager::insert(const CGInfo& info) {
  if (info.undoStack) {
    // QUndoStack takes a limit only while it is empty, so the stack must arrive without commands.
    info.undoStack->setUndoLimit(kUndoLimit);
    if (GlobalUndoGroup* group = GlobalUndoGroup::instance())
      group->addStack(info.undoStack);
  }
  infos_.append(info);
  // Bound before signalCGAdd, so slots that look up the controller find it ready.
  if (info.ui && controllerCalls_.bind)
    controllerCalls_.bind(info.ui, info.cg);
  const int last = infos_.size() - 1;
  ZN_LOG("open cg file, step 1.2.1");
  emit signalCGAdd(last, info.cg);
  ZN_LOG("open cg file, step 1.2.2");
  SetCurIndex(last);
}

void ZnCGManager::remove(ZnCG* cg) {
  const int position = IndexOf(cg);
  if (position < 0)
    return;
  const CGInfo info = infos_.takeAt(position);
  // The stored index keeps naming the page on screen, so the change signal
  // below reports that page as the old one.
  if (position == current_)
    current_ = -1;
  else if (position < current_)
    --current_;
  // The page that slid into the gap becomes current, or the new last one if the end was removed.
  // With A, B, C, removing B selects C at 1; removing C selects B at 1; removing a sole page gives
  // -1.
  SetCurIndex(position == infos_.size() ? position - 1 : position);
  // The record has left the list but the page is still alive: slots may use the pointer, while
  // IndexOf already returns -1 for it.
  emit signalCGAbouttoDel(position, cg);
  destroyInfo(info);
}

void ZnCGManager::removeAll() {
  const int oldIndex = current_;
  ZnCG* oldPage = pageAt(oldIndex);
  current_ = -1;
  // Sent before anything is deleted, so the old page's pointer is still valid in the slots.
  emit signalCurCGChanged(-1, nullptr, oldIndex, oldPage);
  while (!infos_.isEmpty()) {
    const CGInfo info = infos_.takeFirst();
    emit signalCGAbouttoDel(0, info.cg);
    destroyInfo(info);
  }
  infos_.clear();
}

void ZnCGManager::move(int from, int to) {
  if (from < 0 || from >= infos_.size() || to < 0 || to >= infos_.size())
    return;
  // Taken before the move, after which current_ may name another page. With A, B, C and B shown,
  // moving 0 to 2 gives B, C, A, and B is found again at 0.
  ZnCG* shown = pageAt(current_);
  infos_.move(from, to);
  if (ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance())
    settings->SetFileChanged(true);
  emit signalCGIndexChanged(from, to);
  if (from == current_) {
    SetCurIndex(to);
    return;
  }
  // A page carried across the shown one shifts it: follow it by pointer.
  current_ = IndexOf(shown);
}

// An index out of range selects no page: -1 and a null pointer are signalled.
void ZnCGManager::SetCurIndex(int index) {
  const int oldIndex = current_;
  current_ = index >= 0 && index < infos_.size() ? index : -1;
  emit signalCurCGChanged(current_, pageAt(current_), oldIndex, pageAt(oldIndex));
}

ZnCG* ZnCGManager::GetCurCG() const {
  return pageAt(current_);
}

int ZnCGManager::IndexOf(ZnCG* cg) const {
  if (!cg)
    return -1;
  for (int i = 0; i < infos_.size(); ++i) {
    if (infos_.at(i).cg == cg)
      return i;
  }
  return -1;
}

ZnCGUi* ZnCGManager::GetCGUi(ZnCG* cg) const {
  const int index = IndexOf(cg);
  return index < 0 ? nullptr : infos_.at(index).ui;
}

QUndoStack* ZnCGManager::GetUndoStack(ZnCG* cg) const {
  const int index = IndexOf(cg);
  return index < 0 ? nullptr : infos_.at(index).undoStack;
}

void ZnCGManager::RenameCG(ZnCG* cg, const QString& name) {
  if (cg)
    cg->SetCGName(GetUniqueName(cg, name, 0));
}

// The page itself is left out of the comparison, so it can keep its own name. If other pages bear
// "A" and "A - 副本", a search from 0 returns "A - 副本 (2)".
QString ZnCGManager::GetUniqueName(ZnCG* cg, const QString& name, int n) const {
  for (;; ++n) {
    QString candidate = name;
    if (n == 1)
      candidate = QStringLiteral("%1 - 副本").arg(name);
    else if (n >= 2)
      candidate = QStringLiteral("%1 - 副本 (%2)").arg(name, QString::number(n));
    bool taken = false;
    for (const CGInfo& info : infos_) {
      if (info.cg != cg && info.cg && info.cg->GetCGName() == candidate) {
        taken = true;
        break;
      }
    }
    if (!taken)
      return candidate;
  }
}

QString GetCGErrorText(int code) {
  switch (code) {
    case -2:
      return QStringLiteral(
          "本CG素材大小超过了限定(50M)!\n\n操作已经生效,但可能与预期不符("
          "内容被随机删减到限定大小内)！");
    case -1:
      return QStringLiteral("创建CG失败,可能的原因:显卡资源不足!");
    default:
      return QStringLiteral("未知错误");
  }
}
