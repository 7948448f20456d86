#pragma once

#include "ZnCG_global.h"

#include <QMutex>
#include <QObject>
#include <QSize>

// One shared video source for channel layers: the size and the shared handle
// of a texture that a producer renders into on its own device.
class ZNCG_EXPORT CGChannelChunk : public QObject {
  Q_OBJECT

 public:
  CGChannelChunk();
  ~CGChannelChunk() override;

  // Called by the producer, from any thread.
  void updateSizeAndHandle(QSize size, void* handle);
  QSize getSize() const;
  void* getSharedHandle() const;

 signals:
  void signalImageUpdate();
  // The texture must be opened again.
  void signalSrcChanged();

 private:
  // The producer writes from its thread while layers read.
  mutable QMutex mutex_;
  QSize size_;
  void* handle_ = nullptr;
};
