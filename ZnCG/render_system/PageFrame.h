#pragma once

#include "LayerFrame.h"
#include "ZnCG_global.h"

#include <QList>
#include <QSize>
#include <QVector>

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

  // What one layer put into a frame. Two frames whose lists of these are
  // equal draw the same pixels, unless a layer draws something of its own
  // after its quad (then no two are equal).
  struct Drawn {
    ZnCGSubItem* layer = nullptr;
    quint64 textureVersion = 0;
    ZnCGItemTransform values;  // its time is not compared: the rest is what it made
    bool videoChannel = false;
    bool drawsMore = false;
    bool operator==(const Drawn& other) const;
    bool operator!=(const Drawn& other) const { return !(*this == other); }
  };
  static Drawn Describe(const LayerFrame& layer);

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

  // Asks every layer for its record, bottom to top, as ForEach does (the
  // layers bring their textures up to date), and tells what each would draw.
  QVector<Drawn> Look() const;
  // Hands draw the records of the layers a Look found, bottom to top, each
  // locked again but not asked to refresh twice in a frame; returns what was
  // handed (a layer may have been hidden meanwhile).
  template <typename Draw>
  QVector<Drawn> ForEachOf(const QVector<Drawn>& looked, Draw&& draw) const {
    QVector<Drawn> drawn;
    drawn.reserve(looked.size());
    for (const Drawn& entry : looked) {
      const LayerFrame frame(entry.layer, base_, false);
      if (!frame)
        continue;
      drawn.append(Describe(frame));
      draw(frame);
    }
    return drawn;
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
