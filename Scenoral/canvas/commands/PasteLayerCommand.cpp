/*
 * Builds layers from copied JSON at construction, then has redo insert them into the page and undo
 * take them out. The objects are kept in made_ between those steps, so a repeated redo inserts the
 * same layers without reading the JSON again.
 */
#include "PasteLayerCommand.h"

#include "canvas/LayerFactory.h"

#include <QVariantMap>

namespace {

constexpr int kNudge = 5;

}  // namespace

PasteLayerCommand::PasteLayerCommand(ZnCG* page, ZnCG_NS::_copySubItem copied, QPoint cgPoint,
                                     QUndoCommand* parent)
    : CGBaseCommand(page, parent), pastePoint_(cgPoint), copyRect_(copied.rect) {
  const QPoint origin = copyRect_.topLeft().toPoint();
  for (int i = 0; i < copied.layers.size(); ++i) {
    const QJsonObject& object = copied.layers.at(i);
    if (!page)
      break;
    const QVariantMap base = object.value(QStringLiteral("BaseSet")).toObject().toVariantMap();
    const int type = base.value(QStringLiteral("type")).toInt();
    // An unknown type or a failed creation skips this layer; the rest still paste.
    ZnCGSubItem* layer =
        ZnCG_NS::IsLayerType(type) ? page->newCGItem(ZnCG_NS::CSoureType(type)) : nullptr;
    if (!layer)
      continue;
    layer->JsonToObject(object);
    // The stored form does not hold whether the animations were shown.
    layer->SetCartoonVisible(copied.cartoonVisible.value(i));
    const QPoint copiedAt(base.value(QStringLiteral("x")).toInt(),
                          base.value(QStringLiteral("y")).toInt());
    // A null paste point, which includes (0,0), shifts the copied position by 5 both ways.
    // Otherwise the layer keeps its offset in the group: origin (10,10), layer (30,10) and paste
    // point (100,50) give (120,50).
    const QPoint wanted =
        pastePoint_.isNull() ? copiedAt + QPoint(kNudge, kNudge) : pastePoint_ + copiedAt - origin;
    layer->setNormalPos(QPointF(GetFreeLayerPos(page, wanted)));
    made_.emplace_back(refOf(layer), layer);
  }
  setText(QStringLiteral("Paste layers,count = %1").arg(made_.size()));
}

PasteLayerCommand::~PasteLayerCommand() = default;

void PasteLayerCommand::redo() {
  if (!cg)
    return;
  QList<LayerRef> refs;
  // Last first, so that the first copied layer ends on top.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    // A layer already released gives null and is not inserted again, yet its reference still joins
    // the selection.
    if (ZnCGSubItem* layer = it->release())
      cg->insertCGItem(0, layer);
    refs.append(it->ref());
  }
  select(resolve(refs), true);
}

void PasteLayerCommand::undo() {
  if (!cg)
    return;
  takeOut(made_);
  selectRecorded(true);
}
