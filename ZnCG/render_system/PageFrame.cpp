#include "PageFrame.h"

#include "SourceItem/ZnCGSubItem.h"

namespace ZnCG_NS {

PageFrame::PageFrame(const QList<ZnCGSubItem*>& layers, qint64 tick, const QSize& pageSize,
                     Layers which)
    : layers_(layers), tick_(tick), pageSize_(pageSize), which_(which) {
  // What the page fills in before asking a layer.
  base_.time = tick;
  base_.pageRect = QRectF(0, 0, pageSize.width(), pageSize.height());
  base_.progress = 1.0;
}

bool PageFrame::takes(ZnCGSubItem* layer) const {
  if (!layer)
    return false;
  return which_ == Layers::Chosen ? layer->Choose() : !layer->IsInEdit();
}

}  // namespace ZnCG_NS
