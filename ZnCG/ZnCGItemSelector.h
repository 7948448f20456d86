#pragma once

#include "ZnCG_global.h"

#include <QList>
#include <QObject>

class ZnCGSubItem;

// The selected layers of one page, in the order they were picked. Keeps each
// layer's chosen flag in step with the list. GUI thread only.
class ZNCG_EXPORT ZnCGItemSelector : public QObject {
  Q_OBJECT

 public:
  // 0: the layer becomes the only selected one; any other value adds it.
  enum SelectionMode { SelectOnly = 0, SelectAdd = 1 };

  ZnCGItemSelector();
  ~ZnCGItemSelector() override;

  void setSelectItem(ZnCGSubItem* layer, bool select, SelectionMode mode);
  void setSelectItem(const QList<ZnCGSubItem*>& layers);
  void clearSelected(bool emitSignal);
  QList<ZnCGSubItem*>& getSelected() { return selected_; }

 signals:
  void signalSelectChanged();

 private:
  QList<ZnCGSubItem*> selected_;
};
