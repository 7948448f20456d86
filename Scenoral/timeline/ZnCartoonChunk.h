#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

class ZnCartoon;

// One animation of a layer on the timeline: its times in ms and the frame
// range the rows view lays out. Dragged times go straight to the animation.
class ZnCartoonChunk : public QObject {
  Q_OBJECT

 public:
  explicit ZnCartoonChunk(QObject* parent = nullptr);

  void setCartoon(ZnCartoon* cartoon);
  ZnCartoon* getCartoon() const { return cartoon_; }

  void setFrameRange(const QPointF& range) { frameRange_ = range; }
  QPointF getFrameRange() const { return frameRange_; }
  QString getName() const { return name_; }
  qint64 getDelayMs() const { return delayMs_; }
  qint64 getDurationMs() const { return durationMs_; }
  bool isSelected() const { return selected_; }
  int getRepeat() const { return repeat_; }
  bool isEndless() const { return endless_; }
  // The animation's own times, exact, for undoing a drag.
  float getDelaySeconds() const { return delayS_; }
  float getDurationSeconds() const { return durationS_; }

  void setSelected(bool selected);
  void setDelayMs(double ms);
  void setDurationMs(qint64 ms);

  // Snapshot copy of the times, unbound.
  ZnCartoonChunk& operator=(const ZnCartoonChunk& other);

 signals:
  void SignalCartoonChunkChanged();

 public slots:
  void SlotUpdate();

 private:
  QPointF frameRange_;
  QString name_;
  qint64 delayMs_ = 0;
  qint64 durationMs_ = 0;
  bool selected_ = false;
  int repeat_ = 1;
  bool endless_ = false;
  float delayS_ = 0.0f;
  float durationS_ = 0.0f;
  ZnCartoon* cartoon_ = nullptr;
};
