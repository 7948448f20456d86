/*
 * Changes the settings of several animations as one undo step. Make reads the present settings of
 * each animation as its before state and notes the layer and list position where it finds it.
 * apply looks each one up again by that place, so the command keeps no animation pointer between
 * runs; redo writes the after settings and undo the before ones.
 */
#include "CartoonGroupCommand.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/effects/ZnCartoon.h>

#include <QtGlobal>

// Durations and delays are compared exactly, without a tolerance.
bool CartoonGroupCommand::Settings::sameButId(const Settings& other) const {
  return durationS == other.durationS && delayS == other.delayS && repeat == other.repeat &&
         name == other.name;
}

CartoonGroupCommand::Settings CartoonGroupCommand::Read(const ZnCartoon* cartoon) {
  return Settings{cartoon->GetDuration(), cartoon->GetDelayTime(), cartoon->GetRepeat(),
                  cartoon->GetCartoonName(), cartoon->GetCartoonId()};
}

void CartoonGroupCommand::Apply(ZnCartoon* cartoon, const Settings& s) {
  cartoon->SetDuration(s.durationS);
  cartoon->SetDelayTime(s.delayS);
  cartoon->SetRepeat(s.repeat);
  cartoon->SetCartoonName(s.name);
  // Last: the new id tells the animation tree that the group changed.
  cartoon->SetCartoonId(s.id);
}

CartoonGroupCommand* CartoonGroupCommand::Make(ZnCG* cg, const QVector<ZnCartoon*>& group,
                                               const QVector<Settings>& after) {
  // The two lists run in parallel: after.at(i) belongs to group.at(i), so their sizes must match.
  if (!cg || group.isEmpty() || group.size() != after.size())
    return nullptr;
  QVector<Entry> entries;
  const QList<ZnCGSubItem*> layers = cg->GetItemList();
  for (int i = 0; i < group.size(); ++i) {
    Entry entry{{}, -1, Read(group.at(i)), after.at(i)};
    for (ZnCGSubItem* layer : layers) {
      const QList<CartoonResource>& list = layer->GetCartoonList();
      for (int k = 0; k < list.size(); ++k) {
        if (list.at(k).cartoon == group.at(i)) {
          entry.layer = LayerRef{cg->GetUUID(), layer->GetLayerIndex()};
          entry.index = k;
        }
      }
    }
    // An index still at -1 means no layer lists this animation; one such miss drops the whole
    // group, and nothing has been written by then.
    if (entry.index < 0)
      return nullptr;
    entries.append(entry);
  }
  return new CartoonGroupCommand(cg, std::move(entries));
}

CartoonGroupCommand::CartoonGroupCommand(ZnCG* cg, QVector<Entry> entries)
    : CGBaseCommand(cg), entries_(std::move(entries)) {}

void CartoonGroupCommand::apply(bool after) {
  for (const Entry& entry : qAsConst(entries_)) {
    ZnCGSubItem* layer = resolve(entry.layer);
    // An entry whose layer or position is gone is skipped; the others still get their settings.
    if (!layer || entry.index >= layer->GetCartoonList().size())
      continue;
    if (ZnCartoon* cartoon = layer->GetCartoonList().at(entry.index).cartoon)
      Apply(cartoon, after ? entry.after : entry.before);
  }
}

void CartoonGroupCommand::redo() {
  apply(true);
  // The first run happens while the layers are still selected; later runs
  // select them again.
  if (pushed_)
    restoreSelection();
  pushed_ = true;
}

void CartoonGroupCommand::undo() {
  apply(false);
  restoreSelection();
}
