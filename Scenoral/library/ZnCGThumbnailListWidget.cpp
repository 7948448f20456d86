#include "ZnCGThumbnailListWidget.h"

#include "core/ZnCGManager.h"
#include "ZnExhibitionPage.h"
#include "ZnRowDrag.h"
#include "core/ZnStyleSheet.h"
#include "dialogs/ZnMsgDlg.h"

#include <ZnCG/ZnCG.h>

#include <QDropEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>

#include <algorithm>

ZnCGThumbnailListWidget::ZnCGThumbnailListWidget(QWidget* parent)
    : ZnListWidgetNoMouseEvent(parent) {
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragEnabled(true);
  setDefaultDropAction(Qt::MoveAction);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  ZnCGManager* registry = ZnCGManager::instance();
  connect(registry, &ZnCGManager::signalCGAdd, this,
          &ZnCGThumbnailListWidget::slotAddExhibitionPage);
  // A page deleted elsewhere takes its row along.
  connect(registry, &ZnCGManager::signalCGAbouttoDel, this,
          [this](int, ZnCG* page) { removeRowOf(page); });
  // Rows follow the registry's order; connected before any item numbers
  // itself from the rows.
  connect(registry, &ZnCGManager::signalCGIndexChanged, this, &ZnCGThumbnailListWidget::moveRowTo);
  setObjectName(QStringLiteral("ThumbnailListWidget"));
  setStyleSheet(ReadEditorStyleSheet(QStringLiteral("default.qss")));
  setAutoScrollMargin(35);
}

ZnExhibitionPage* ZnCGThumbnailListWidget::pageItem(int row) const {
  QListWidgetItem* listRow = item(row);
  return listRow ? qobject_cast<ZnExhibitionPage*>(itemWidget(listRow)) : nullptr;
}

ZnCG* ZnCGThumbnailListWidget::pageOf(int row) const {
  ZnExhibitionPage* page = pageItem(row);
  return page ? page->GetCG() : nullptr;
}

ZnExhibitionPage* ZnCGThumbnailListWidget::itemOf(const ZnCG* page) const {
  for (int i = 0; page && i < count(); ++i) {
    if (pageOf(i) == page)
      return pageItem(i);
  }
  return nullptr;
}

void ZnCGThumbnailListWidget::slotAddExhibitionPage(int, ZnCG* pCG) {
  if (!pCG)
    return;
  auto* page = new ZnExhibitionPage(this);
  connect(page, &ZnExhibitionPage::signalDelExhibitionPage, this,
          &ZnCGThumbnailListWidget::slotDel);
  // The registry decides which page is current, not the rows coming and going.
  const QSignalBlocker quiet(this);
  auto* row = new QListWidgetItem(this);
  // In place first: the item finds its number through the list.
  setItemWidget(row, page);
  page->SetCG(pCG, row);
  // Sized once it shows its name in the list's style, so nothing is cut off.
  page->ensurePolished();
  // Its layout still holds the sizes from before the style came.
  page->layout()->invalidate();
  page->layout()->activate();
  row->setSizeHint(page->sizeHint());
}

void ZnCGThumbnailListWidget::slotDel() {
  auto* page = qobject_cast<ZnExhibitionPage*>(sender());
  if (!page)
    return;
  QString question = QStringLiteral("该CG正在IP输出,确定删除吗(IP输出不会停止)?");
  const int state = page->GetSendStatus();
  if (state == ZnCG_NS::SendType(0))
    question = QStringLiteral("确定删除该CG页吗?");
  else if (state == 4)
    question = QStringLiteral("该CG正在SDI/HDMI输出,删除会停止输出,确定继续吗?");
  QPointer<ZnExhibitionPage> guard(page);
  ZnMsgDlg dialog(question, 1);
  dialog.exec();
  if (!guard || dialog.m_nResult != ZnMsgDlg::ResultYes)
    return;
  if (state == 4)
    page->slotCancelPublish();
  ZnCG* cg = page->GetCG();
  {
    const QSignalBlocker quiet(this);
    delete takeItem(row(page->GetListWidgetItem()));
  }
  if (cg)
    ZnCGManager::instance()->remove(cg);
}

void ZnCGThumbnailListWidget::removeRowOf(ZnCG* page) {
  for (int i = 0; i < count(); ++i) {
    if (pageOf(i) == page) {
      const QSignalBlocker quiet(this);
      delete takeItem(i);
      return;
    }
  }
}

void ZnCGThumbnailListWidget::moveRowTo(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= count() || to >= count())
    return;
  // The row keeps its item widget and stays current if it was.
  const QSignalBlocker quiet(this);
  model()->moveRow(QModelIndex(), from, QModelIndex(), to > from ? to + 1 : to);
}

int ZnCGThumbnailListWidget::dropTarget(int y) const {
  if (count() == 0)
    return -1;
  if (QListWidgetItem* on = itemAt(QPoint(viewport()->width() / 2, y))) {
    const int onRow = row(on);
    return y > visualItemRect(on).top() + kDropAfterOffset ? onRow + 1 : onRow;
  }
  if (y < visualItemRect(item(0)).top())
    return 0;
  if (y > visualItemRect(item(count() - 1)).top())
    return count();
  return -1;
}

QList<int> ZnCGThumbnailListWidget::pageRows() const {
  QList<int> rows;
  for (QListWidgetItem* selected : selectedItems()) {
    if (itemWidget(selected))
      rows << row(selected);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ZnCGThumbnailListWidget::dragMoveEvent(QDragMoveEvent* event) {
  ZnListWidgetNoMouseEvent::dragMoveEvent(event);
  // A drop is taken wherever it has a place, on the dragged row too.
  if (event->source() == this && !pageRows().isEmpty() && dropTarget(event->pos().y()) >= 0)
    event->acceptProposedAction();
  else
    event->ignore();
}

void ZnCGThumbnailListWidget::dropEvent(QDropEvent* event) {
  const QList<int> sources = pageRows();
  if (sources.isEmpty())
    return;
  const int target = dropTarget(event->pos().y());
  if (target < 0) {
    event->ignore();
    return;
  }
  const int below = int(std::count_if(sources.begin(), sources.end(),
                                      [target](int source) { return source < target; }));
  const int from = sources.first();
  const int to = target - below;
  // The list moves nothing itself: its rows follow the registry's move.
  event->acceptProposedAction();
  ZnCGManager::instance()->move(from, to);
}

void ZnCGThumbnailListWidget::startDrag(Qt::DropActions) {
  QModelIndexList rows;
  for (int row : pageRows())
    rows << model()->index(row, 0);
  ZnRowDrag::Exec(this, rows);
}

void ZnCGThumbnailListWidget::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (control && event->key() == Qt::Key_C) {
    if (ZnExhibitionPage* page = pageItem(currentRow()))
      page->slotCopy();
    return;
  }
  if (control && event->key() == Qt::Key_V)
    emit pastCg();
  // Every other key is swallowed: the current row never moves by keyboard.
}
