/*
 * Compares what the editor's main window shows with the pages and layers the registry holds, and
 * collects each difference as a line of text. Check takes the page list and the current index once
 * and hands them to the helpers: first the page list, then the parts that follow the current page,
 * then the storyboard of each page. The helpers append to one shared list and carry on after a
 * mismatch, so a single call reports several differences. Rows are matched by position, and a side
 * that has run out counts as null. Describe gives the engine's side alone as text.
 */
#include "EditorConsistency.h"

#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "canvas/ZnCGShowWidget.h"
#include "core/GlobalUndoGroup.h"
#include "library/ZnCGLineEditLabel.h"
#include "library/ZnCGThumbnailListWidget.h"
#include "library/ZnExhibitionPage.h"
#include "timeline/StoryBoardItem.h"
#include "timeline/StoryBoardListWidget.h"
#include "timeline/Storyboard.h"
#include "timeline/TimelineWidget.h"
#include "timeline/ZnCGUi.h"
#include "timeline/ZnSubItemChunk.h"
#include "timeline/ZnTimeLineDrawWidget.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>

#include <QLabel>
#include <QSet>
#include <QStackedWidget>

namespace EditorConsistency {

namespace {

// Null is a normal argument here: messages are also written for rows where one side has no page.
QString nameOf(const ZnCG* page) {
  return page ? page->GetCGName() : QStringLiteral("(none)");
}

QString layerName(ZnCGSubItem* layer) {
  return layer ? layer->GetLayerName() : QStringLiteral("(none)");
}

// Walks the rows that exist in the list. Pages without a row show up only through the count, while
// surplus rows are also reported one by one.
void checkPageList(const ZnOnair_Studio& window, const QList<CGInfo>& pages, int current,
                   QStringList& problems) {
  const ZnCGThumbnailListWidget* list = window.form().ThumbnailListWidget;
  if (list->count() != pages.size())
    problems << QStringLiteral("page list has %1 rows for %2 pages")
                    .arg(list->count())
                    .arg(pages.size());
  for (int i = 0; i < list->count(); ++i) {
    const ZnExhibitionPage* item = list->pageItem(i);
    if (!item) {
      problems << QStringLiteral("page row %1 has no item").arg(i);
      continue;
    }
    // With three rows for two pages, row 2 expects null, and its message says the registry has
    // "(none)" there.
    ZnCG* expected = i < pages.size() ? pages[i].cg : nullptr;
    if (item->GetCG() != expected)
      problems << QStringLiteral("page row %1 shows %2, the registry has %3 there")
                      .arg(i)
                      .arg(nameOf(item->GetCG()), nameOf(expected));
    // The item keeps a pointer back to its list row. Both directions must agree, or acting on the
    // item would reach a different row.
    if (item->GetListWidgetItem() != list->item(i))
      problems << QStringLiteral("page row %1's item belongs to another row").arg(i);
    if (item->numberLabel()->text() != QString::number(i + 1))
      problems
          << QStringLiteral("page row %1 is numbered %2").arg(i).arg(item->numberLabel()->text());
    // Compared with the page the item itself holds, not the expected one, so a row showing the
    // wrong page is not reported a second time for its label.
    if (item->GetCG() && item->nameLabel()->text() != item->GetCG()->GetCGName())
      problems << QStringLiteral("page row %1 is labelled %2 for page %3")
                      .arg(i)
                      .arg(item->nameLabel()->text(), nameOf(item->GetCG()));
    // Exactly the current row may have the look. If current is -1, no row may have it.
    if (item->IsSelected() != (i == current))
      problems << QStringLiteral("page row %1 %2 the current look")
                      .arg(i)
                      .arg(item->IsSelected() ? "has" : "lacks");
  }
  // Without a current page the list's own current row is left unchecked.
  if (current >= 0 && list->currentRow() != current)
    problems << QStringLiteral("page list's current row %1, current page %2")
                    .arg(list->currentRow())
                    .arg(current);
  const QString shown =
      window.form().m_pCurrentPageNum->text() + " / " + window.form().m_pTotalPageNum->text();
  // The index counts from 0 and the display from 1: index 1 of 3 pages reads "2 / 3", and index -1
  // with no pages reads "0 / 0".
  const QString expected = QStringLiteral("%1 / %2").arg(current + 1).arg(pages.size());
  if (shown != expected)
    problems << QStringLiteral("页面 %1 shown for %2").arg(shown, expected);
}

// Checks the parts of the window that change together on a page switch: registry, canvas, undo
// stack and visible storyboard.
void checkCurrentPage(const ZnOnair_Studio& window, const QList<CGInfo>& pages, int current,
                      QStringList& problems) {
  ZnCGManager* registry = ZnCGManager::instance();
  // An index outside the list gives null, and the registry must then have no current page either.
  // The remaining checks need a page and are skipped.
  ZnCG* page = current >= 0 && current < pages.size() ? pages[current].cg : nullptr;
  if (registry->GetCurCG() != page)
    problems << QStringLiteral("registry's current page is not at its current index");
  if (!page)
    return;
  if (window.canvas()->getCG() != page)
    problems << QStringLiteral("canvas shows %1, current page %2")
                    .arg(nameOf(window.canvas()->getCG()), nameOf(page));
  if (GlobalUndoGroup::instance()->activeStack() != pages[current].undoStack)
    problems << QStringLiteral("undo acts on another page than %1").arg(nameOf(page));
  if (window.form().m_uiCGInfoStackedWidget->currentWidget() != pages[current].ui->getStoryboard())
    problems << QStringLiteral("storyboard on screen is not %1's").arg(nameOf(page));
}

// Needs both info.cg and info.ui to be set; Check filters out the pages where one is missing. The
// page's layer list is the reference for the storyboard rows, the timeline rows and the
// companions.
void checkStoryboard(const CGInfo& info, QStringList& problems) {
  const QList<ZnCGSubItem*> layers = info.cg->GetItemList();
  const QString page = nameOf(info.cg);
  ZnScenoral::Storyboard* storyboard = info.ui->getStoryboard();
  const StoryBoardListWidget* list = storyboard->listWidget();
  if (list->topLevelItemCount() != layers.size())
    problems << QStringLiteral("%1: storyboard has %2 rows for %3 layers")
                    .arg(page)
                    .arg(list->topLevelItemCount())
                    .arg(layers.size());
  // Filled from the rows marked in the tree, by the layer each row widget holds, and compared with
  // the page's own selection at the end.
  QSet<ZnCGSubItem*> selectedRows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const StoryBoardItem* row = list->rowAt(i);
    ZnCGSubItem* layer = i < layers.size() ? layers[i] : nullptr;
    if (!row) {
      problems << QStringLiteral("%1: storyboard row %2 has no row widget").arg(page).arg(i);
      // A row without a widget adds nothing to selectedRows, so if it is selected the selection
      // check may report it too.
      continue;
    }
    if (row->getSubItem() != layer)
      problems << QStringLiteral("%1: storyboard row %2 shows %3, the page has %4 there")
                      .arg(page)
                      .arg(i)
                      .arg(layerName(row->getSubItem()), layerName(layer));
    if (row->getTreeItem() != list->topLevelItem(i))
      problems << QStringLiteral("%1: storyboard row %2's widget belongs to another row")
                      .arg(page)
                      .arg(i);
    // Measured against the layer expected at this position, so a row showing the wrong layer can
    // give two lines, one for the layer and one for the label.
    if (layer && row->nameLabel()->text() != layer->GetLayerName())
      problems << QStringLiteral("%1: storyboard row %2 is labelled %3 for %4")
                      .arg(page)
                      .arg(i)
                      .arg(row->nameLabel()->text(), layer->GetLayerName());
    // The storyboard also finds rows by layer. That lookup must lead to the same widget as the
    // position does.
    if (layer && storyboard->rowOf(layer) != row)
      problems
          << QStringLiteral("%1: %2's row is recorded elsewhere").arg(page, layer->GetLayerName());
    if (list->topLevelItem(i)->isSelected() && row->getSubItem())
      selectedRows.insert(row->getSubItem());
  }
  const QList<ZnSubItemChunk*>& timeline = storyboard->getTimelineWidget()->rowsView()->rows();
  // Runs to the longer of the two lists, so missing and surplus timeline rows are both named by
  // position and need no count of their own. With two rows for three layers, i = 2 shows "(none)"
  // against the third layer.
  for (int i = 0; i < qMax(timeline.size(), layers.size()); ++i) {
    ZnCGSubItem* shown = i < timeline.size() ? timeline[i]->getSubItem() : nullptr;
    ZnCGSubItem* layer = i < layers.size() ? layers[i] : nullptr;
    if (shown != layer)
      problems << QStringLiteral("%1: timeline row %2 shows %3, the page has %4 there")
                      .arg(page)
                      .arg(i)
                      .arg(layerName(shown), layerName(layer));
  }
  for (ZnCGSubItem* layer : layers) {
    if (!info.ui->getSubItemUi(layer))
      problems << QStringLiteral("%1: %2 has no companion").arg(page, layer->GetLayerName());
  }
  const QList<ZnCGSubItem*> chosen = info.cg->SelectedLayer();
  // Compared as sets, since the order of selection does not matter. The message gives only sizes,
  // so "1 layers selected, 1 rows selected" means that the two sides chose different layers.
  if (QSet<ZnCGSubItem*>(chosen.begin(), chosen.end()) != selectedRows)
    problems << QStringLiteral("%1: %2 layers selected, %3 rows selected")
                    .arg(page)
                    .arg(chosen.size())
                    .arg(selectedRows.size());
}

}  // namespace

// The page list and index are read once, so all helpers judge against the same state.
QStringList Check(const ZnOnair_Studio& window) {
  QStringList problems;
  ZnCGManager* registry = ZnCGManager::instance();
  const QList<CGInfo> pages = registry->GetCGInfoList();
  const int current = registry->GetCurIndex();
  checkPageList(window, pages, current, problems);
  checkCurrentPage(window, pages, current, problems);
  // Goes through all pages, not just the current one, so a storyboard that is off screen has to be
  // in step as well.
  for (const CGInfo& info : pages) {
    if (info.cg && info.ui)
      checkStoryboard(info, problems);
  }
  return problems;
}

// Two pages, the second without layers, come out as "A[x,y] B[]".
QString Describe() {
  QStringList pages;
  for (const CGInfo& info : ZnCGManager::instance()->GetCGInfoList()) {
    QStringList layers;
    for (ZnCGSubItem* layer : info.cg->GetItemList())
      layers << layer->GetLayerName();
    pages << nameOf(info.cg) + "[" + layers.join(',') + "]";
  }
  return pages.join(' ');
}

}  // namespace EditorConsistency
