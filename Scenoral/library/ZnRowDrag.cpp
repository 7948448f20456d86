#include "ZnRowDrag.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPixmap>

void ZnRowDrag::Exec(QAbstractItemView* view, const QModelIndexList& rows) {
  if (!view || rows.isEmpty())
    return;
  QMimeData* data = view->model()->mimeData(rows);
  if (!data)
    return;
  auto* drag = new QDrag(view);
  drag->setMimeData(data);
  QRect area;
  for (const QModelIndex& row : rows)
    area |= view->visualRect(row);
  area &= view->viewport()->rect();
  // The rows as they look, item widgets included.
  if (!area.isEmpty()) {
    drag->setPixmap(view->viewport()->grab(area));
    drag->setHotSpot(view->viewport()->mapFromGlobal(QCursor::pos()) - area.topLeft());
  }
  // The drag object goes when the drag is over; what it reports is not used.
  drag->exec(Qt::MoveAction, Qt::MoveAction);
}
