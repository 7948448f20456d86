#include "ZnCGSubItemUi.h"

#include "canvas/ZnScreenClipingDlg.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>
#include <ZnCG/SourceItem/ZnCGSubItem.h>

ZnCGSubItemUi::ZnCGSubItemUi(ZnCG* page) : QObject(nullptr), page_(page) {}

ZnCGSubItemUi::~ZnCGSubItemUi() {
  delete clipDialog_;
}

// A channel layer gets its crop dialog once; it has no parent window.
void ZnCGSubItemUi::setSubItem(ZnCGSubItem* layer) {
  layer_ = layer;
  auto* channel = qobject_cast<ZnCGChannel*>(layer);
  if (!channel)
    return;
  if (!clipDialog_)
    clipDialog_ = new ZnScreenClipingDlg(page_);
  clipDialog_->setChannelLayer(channel);
}
