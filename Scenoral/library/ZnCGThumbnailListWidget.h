#pragma once

#include "ZnListWidgetNoMouseEvent.h"

class ZnCG;
class ZnExhibitionPage;

// The page list beside the canvas: one row per open page, in the order of
// the open-page registry, each shown by a page-list item. Rows are reordered
// by dragging (the registry follows), a page is deleted when its item asks
// and the user confirms, Ctrl+C copies the current page and Ctrl+V asks the
// main window to paste.
class ZnCGThumbnailListWidget : public ZnListWidgetNoMouseEvent {
  Q_OBJECT

 public:
  // A drop this far below the top of a row goes after it.
  static constexpr int kDropAfterOffset = 67;

  explicit ZnCGThumbnailListWidget(QWidget* parent = nullptr);

  ZnExhibitionPage* pageItem(int row) const;
  // The page a row shows; null for a row without one.
  ZnCG* pageOf(int row) const;
  // The item showing page; null when no row shows it.
  ZnExhibitionPage* itemOf(const ZnCG* page) const;

 signals:
  void pastCg();

 public slots:
  void slotAddExhibitionPage(int index, ZnCG* pCG);
  void slotDel();

 protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The row a drop at y goes before, or -1 where there is none.
  int dropTarget(int y) const;
  // The selected rows that show a page, top first.
  QList<int> pageRows() const;
  void removeRowOf(ZnCG* page);
  void moveRowTo(int from, int to);
};
