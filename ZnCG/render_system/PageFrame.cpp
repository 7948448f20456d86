/*
 * Walks a page's layers at one tick and sums up what each would draw, so that a renderer can
 * compare two frames without drawing them. Look goes through ForEach, which locks, describes and
 * unlocks one layer at a time; its entries outlive the locks and keep the layer pointer for
 * ForEachOf to lock again.
 */
#include "PageFrame.h"

#include "SourceItem/ZnCGSubItem.h"

#include <platform/render/RenderDevice.h>

#include <algorithm>
#include <iterator>

namespace ZnCG_NS {

PageFrame::PageFrame(const QList<ZnCGSubItem*>& layers, qint64 tick, const QSize& pageSize,
                     Layers which)
    : layers_(layers), tick_(tick), pageSize_(pageSize), which_(which) {
  // What the page fills in before asking a layer.
  base_.time = tick;
  base_.pageRect = QRectF(0, 0, pageSize.width(), pageSize.height());
  base_.progress = 1.0;
}

bool PageFrame::Drawn::operator==(const Drawn& other) const {
  // An entry that draws more differs even from itself, so searching a list for it finds nothing.
  if (drawsMore || other.drawsMore)
    return false;
  const ZnCGItemTransform& a = values;
  const ZnCGItemTransform& b = other.values;
  return layer == other.layer && textureVersion == other.textureVersion &&
         videoChannel == other.videoChannel && a.pageRect == b.pageRect &&
         a.textureRect == b.textureRect && a.displayRect == b.displayRect &&
         a.progress == b.progress && a.shaderType == b.shaderType && a.opacity == b.opacity &&
         a.angle == b.angle &&
         std::equal(std::begin(a.shaderArgs), std::end(a.shaderArgs), std::begin(b.shaderArgs));
}

// Needs a frame that still holds its lock: after Release the layer is null and the version reads
// 0.
PageFrame::Drawn PageFrame::Describe(const LayerFrame& layer) {
  const ZnCGItemImage& record = layer.Record();
  Drawn drawn;
  drawn.layer = layer.Layer();
  drawn.textureVersion = record.texture ? record.texture->Version() : 0;
  drawn.values = record;
  drawn.videoChannel = layer.IsVideoChannel();
  drawn.drawsMore = bool(record.postDraw);
  return drawn;
}

QVector<PageFrame::Drawn> PageFrame::Look() const {
  QVector<Drawn> looked;
  ForEach([&looked](const LayerFrame& layer) { looked.append(Describe(layer)); });
  return looked;
}

bool PageFrame::takes(ZnCGSubItem* layer) const {
  if (!layer)
    return false;
  return which_ == Layers::Chosen ? layer->Choose() : !layer->IsInEdit();
}

}  // namespace ZnCG_NS
