#pragma once

#include "LayerFrame.h"
#include "ZnCG_global.h"

#include <QList>
#include <QSize>

class ZnCGSubItem;

namespace ZnCG_NS {

// One frame of a page's layers (list position 0 = top) at a tick: hands a
// drawer each layer's record that has something to draw, bottom to top,
// with that layer's lock held for the call. The lock is let go before the
// next layer is asked, so a frame never holds two layer locks: a GUI slot
// that reads another layer inside a signal sent under a layer's lock
// cannot deadlock with it.
class ZNCG_EXPORT PageFrame {
 public:
  // Shown: every layer that is not being edited in place (the page output).
  // Chosen: the selected layers, edited or not (the drag picture).
  enum class Layers { Shown, Chosen };

  PageFrame(const QList<ZnCGSubItem*>& layers, qint64 tick, const QSize& pageSize,
            Layers which = Layers::Shown);

  qint64 Tick() const { return tick_; }
  const QSize& PageSize() const { return pageSize_; }

  template <typename Draw>
  void ForEach(Draw&& draw) const {
    if (pageSize_.isEmpty())
      return;
    for (int i = layers_.size() - 1; i >= 0; --i) {
      if (!takes(layers_.at(i)))
        continue;
      const LayerFrame frame(layers_.at(i), base_);
      if (frame)
        draw(frame);
    }
  }

 private:
  bool takes(ZnCGSubItem* layer) const;

  QList<ZnCGSubItem*> layers_;
  qint64 tick_;
  QSize pageSize_;
  Layers which_;
  ZnCGItemImage base_;
};

}  // namespace ZnCG_NS
