#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

class ZnCartoon;
class ZnCartoonChunk;
class ZnCGSubItem;

// One layer on the timeline: its times in ms, the frame ranges the rows
// view lays out, and one ZnCartoonChunk per animation. Movie layers and
// picture sequences of two or more pictures show their media's play range,
// whose edges edit the media in-point and length. Dragged times go straight
// to the layer.
class ZnSubItemChunk : public QObject {
  Q_OBJECT

 public:
  enum Kind { KindPlain = 0, KindMovie = 1, KindSequence = 2 };

  explicit ZnSubItemChunk(QObject* parent = nullptr);
  ~ZnSubItemChunk() override;

  void setSubItem(ZnCGSubItem* layer);
  void clearSubItem();
  ZnCGSubItem* getSubItem() const { return layer_; }

  bool isOpenEnd() const { return openEnd_; }
  QPointF getLayerFrameRange() const { return layerFrameRange_; }
  QPointF getBarFrameRange() const { return barFrameRange_; }
  void setLayerFrameRange(const QPointF& range) { layerFrameRange_ = range; }
  void setBarFrameRange(const QPointF& range) { barFrameRange_ = range; }
  QString getName() const { return name_; }
  qint64 getStartMs() const { return startMs_; }
  qint64 getLengthMs() const { return lengthMs_; }
  bool isChosen() const { return chosen_; }
  int getKind() const { return kind_; }
  qint64 getLayerDelayMs() const { return layerDelayMs_; }
  qint64 getLayerDurationMs() const { return layerDurationMs_; }
  bool isCartoonShown() const { return cartoonShown_; }
  const QList<ZnCartoonChunk*>& getCartoons() const { return cartoons_; }
  ZnCartoonChunk* getSelectedCartoon() const { return selectedCartoon_; }

  // The shortest length an edge drag leaves a bar (one frame of the page).
  void setMinLengthMs(qint64 ms) { minLengthMs_ = ms > 0 ? ms : 1; }

  // Snapshot copy of the times and of every animation bar, unbound.
  ZnSubItemChunk& operator=(const ZnSubItemChunk& other);

  void setStartMs(qint64 ms);
  void setLengthMs(qint64 ms);
  void moveToMs(qint64 ms);

 signals:
  void SignalSubItemChunkChanged();

 public slots:
  void SlotModelDataUpdate(int level);
  void SlotSubitemUpdate();
  void SlotCartoonAdd(ZnCartoon* cartoon);
  void SlotCartoonDel(ZnCartoon* cartoon);
  void SlotCartoonSelectedChanged(ZnCartoon* cartoon);

 private:
  ZnCartoonChunk* appendCartoon(ZnCartoon* cartoon);
  qint64 mediaInPoint() const;
  void setMediaInPoint(qint64 ms);
  void setMediaLength(qint64 ms);

  bool openEnd_ = false;
  QPointF layerFrameRange_;
  QPointF barFrameRange_;
  QString name_;
  qint64 startMs_ = 0;
  qint64 lengthMs_ = 0;
  bool chosen_ = false;
  int kind_ = KindPlain;
  qint64 layerDelayMs_ = 0;
  qint64 layerDurationMs_ = 0;
  ZnCGSubItem* layer_ = nullptr;
  bool cartoonShown_ = true;
  QList<ZnCartoonChunk*> cartoons_;
  ZnCartoonChunk* selectedCartoon_ = nullptr;
  qint64 minLengthMs_ = 40;
};
