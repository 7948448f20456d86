/*
 * Starts and stops the preview on whichever page is current at the call, and remembers in running_
 * whether one was started, so stop() can be called freely before edits.
 */
#include "ZnStudioPreview.h"

#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/ZnCGWordWindow.h"

#include <ZnCG/ZnCG.h>

ZnStudioPreview::ZnStudioPreview(ZnOnair_Studio* window) : QObject(window), window_(window) {}

void ZnStudioPreview::stop() {
  ZnCG* cg = ZnCGManager::instance()->GetCurCG();
  // Does nothing without a started preview or a current page.
  if (!running_ || !cg)
    return;
  running_ = false;
  cg->SetPreView(false, true);
}

void ZnStudioPreview::slotGlobalPreview() {
  // The preview plays the page as stored: an open text edit is written back first.
  window_->canvas()->getWordWindow()->myHide();
  slotPreviewCartoon(true);
}

void ZnStudioPreview::slotPreviewCartoon(bool bGlobal) {
  ZnCG* cg = ZnCGManager::instance()->GetCurCG();
  if (!cg) {
    ZnOnair_Studio::showMessage(QStringLiteral("无可预览的CG内容."));
    return;
  }
  cg->SetPreView(true, bGlobal);
  // Set after the page check, so a refused preview leaves nothing to stop.
  running_ = true;
}
