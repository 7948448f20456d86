/*
 * Compares a live row or bar with the snapshot taken at the press and pushes the difference onto
 * the page's undo stack. A row's old times are first written back to its layer, then the changes
 * are pushed inside one macro. An animation bar needs a single command that carries both its old
 * and new times. Both paths make the layer the page's only selection before they push, and return
 * early when the compared times are equal.
 */
#include "ZnTimelineDragUndo.h"

#include "core/ZnCGManager.h"
#include "ZnCartoonChunk.h"
#include "ZnSubItemChunk.h"
#include "canvas/commands/CartoonTimeCommand.h"
#include "canvas/commands/LayerPropertyCommands.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/SourceItem/ZnCGMovieLayer.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGItemSelector.h>

#include <QUndoStack>

namespace {

// The layer's times as the row shows them, after the engine reported them.
struct RowTimes {
  qint64 delayMs;
  qint64 durationMs;
  qint64 inPointMs;
  qint64 mediaLengthMs;
};

// The in point is the bar's start relative to the layer's delay: a start of 1500 with a delay of
// 1000 gives 500.
RowTimes timesOf(const ZnSubItemChunk& row) {
  return RowTimes{row.getLayerDelayMs(), row.getLayerDurationMs(),
                  row.getStartMs() - row.getLayerDelayMs(), row.getLengthMs()};
}

QUndoStack* stackOf(ZnCG* page) {
  ZnCGManager* registry = ZnCGManager::instance();
  return registry ? registry->GetUndoStack(page) : nullptr;
}

// The commands act on the page's selection: the dragged layer alone.
void selectAlone(ZnCG* page, ZnCGSubItem* layer) {
  // This replaces the user's selection, which is not put back after the commit.
  page->getSelector()->setSelectItem(QList<ZnCGSubItem*>{layer});
}

// Layers that are neither a movie nor an image sequence are left untouched.
void setMedia(ZnCGSubItem* layer, qint64 inPointMs, qint64 lengthMs) {
  if (auto* movie = qobject_cast<ZnCGMovieLayer*>(layer)) {
    movie->SetMovieDelay(inPointMs);
    movie->SetMovieDuration(lengthMs);
  } else if (auto* sequence = qobject_cast<ZnCGImageSerise*>(layer)) {
    sequence->SetMovieDelay(inPointMs);
    sequence->SetMovieDuration(lengthMs);
  }
}

void pushMedia(QUndoStack* stack, ZnCG* page, ZnCGSubItem* layer, const RowTimes& was,
               const RowTimes& now) {
  const bool movie = qobject_cast<ZnCGMovieLayer*>(layer) != nullptr;
  if (now.inPointMs != was.inPointMs) {
    if (movie)
      stack->push(new MovieLayerDelayCommand(page, now.inPointMs));
    else
      stack->push(new ImageSeriesDelayLayerCommand(page, now.inPointMs));
  }
  if (now.mediaLengthMs != was.mediaLengthMs) {
    if (movie)
      stack->push(new MovieLayerDurationCommand(page, now.mediaLengthMs));
    else
      stack->push(new ImageSeriesDurLayerCommand(page, now.mediaLengthMs));
  }
}

}  // namespace

namespace ZnTimelineDragUndo {

void commitRow(ZnCG* page, ZnSubItemChunk* row, const ZnSubItemChunk& before) {
  ZnCGSubItem* layer = row->getSubItem();
  QUndoStack* stack = stackOf(page);
  if (!layer || !stack)
    return;
  // Both sets are copied by value before the old times are written back, so the dragged values
  // survive that write.
  const RowTimes was = timesOf(before);
  const RowTimes now = timesOf(*row);
  const bool media = row->getKind() != ZnSubItemChunk::KindPlain;
  ZnCartoonChunk* firstBar = row->getCartoons().isEmpty() ? nullptr : row->getCartoons().first();
  const ZnCartoonChunk* firstBefore =
      before.getCartoons().isEmpty() ? nullptr : before.getCartoons().first();
  // Only the first bar is compared, and a row without bars in either state counts as not moved.
  const bool cartoonMoved =
      firstBar && firstBefore && firstBar->getDelaySeconds() != firstBefore->getDelaySeconds();
  const bool layerChanged =
      now.delayMs != was.delayMs || now.durationMs != was.durationMs ||
      (media && (now.inPointMs != was.inPointMs || now.mediaLengthMs != was.mediaLengthMs));
  if (!layerChanged && !cartoonMoved)
    return;

  // The commands read the old times from the layer: give them back first.
  layer->SetDelayTime(was.delayMs);
  layer->SetDurationTime(was.durationMs);
  if (media)
    setMedia(layer, was.inPointMs, was.mediaLengthMs);
  // Read before the pushes, so the new delay given to CartoonTimeCommand does not depend on what
  // they do to the bar.
  const float cartoonNowS = firstBar ? firstBar->getDelaySeconds() : 0.0f;

  selectAlone(page, layer);
  // QUndoStack runs a command's redo as soon as it is pushed, so the layer must already hold its
  // old times here.
  stack->beginMacro(QString());
  if (media)
    pushMedia(stack, page, layer, was, now);
  // The command gets the bar's start, not the bare delay: delay 1000 with in point 500 passes
  // 1500.
  if (now.delayMs != was.delayMs)
    stack->push(new TimeInLayerCommand(page, now.delayMs + now.inPointMs));
  if (!media && now.durationMs != was.durationMs)
    stack->push(new TimeDurationLayerCommand(page, now.durationMs));
  if (cartoonMoved) {
    stack->push(
        new CartoonTimeCommand(page, layer, 0, {firstBefore->getDelaySeconds(), cartoonNowS},
                               {firstBar->getDurationSeconds(), firstBar->getDurationSeconds()}));
  }
  stack->endMacro();
}

void commitCartoon(ZnCG* page, ZnSubItemChunk* row, ZnCartoonChunk* bar,
                   const ZnCartoonChunk& before) {
  ZnCGSubItem* layer = row ? row->getSubItem() : nullptr;
  QUndoStack* stack = stackOf(page);
  // The command addresses the bar by its position, so a bar no longer in the row gives -1 and
  // nothing is pushed.
  const int index = row ? row->getCartoons().indexOf(bar) : -1;
  if (!layer || !stack || index < 0)
    return;
  if (bar->getDelaySeconds() == before.getDelaySeconds() &&
      bar->getDurationSeconds() == before.getDurationSeconds())
    return;
  selectAlone(page, layer);
  stack->push(new CartoonTimeCommand(page, layer, index,
                                     {before.getDelaySeconds(), bar->getDelaySeconds()},
                                     {before.getDurationSeconds(), bar->getDurationSeconds()}));
}

}  // namespace ZnTimelineDragUndo
