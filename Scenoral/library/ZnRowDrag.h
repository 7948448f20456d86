#pragma once

#include <QModelIndexList>

class QAbstractItemView;

// The drag of a list's rows. The lists of pages and layers move their rows
// only when the pages or layers they show report a move, so a drag never
// takes rows out of its list, whatever action the window system reports
// for the drop.
class ZnRowDrag {
 public:
  // Drags rows of view (a picture of them under the pointer) until the drop.
  static void Exec(QAbstractItemView* view, const QModelIndexList& rows);
};
