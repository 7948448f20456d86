/*
 * Keeps a producer's size and handle together under one mutex. The signals go out after the lock
 * is released, so a directly connected slot can call the getters without deadlock.
 */
#include "CGChannelChunk.h"

#include <QMutexLocker>

CGChannelChunk::CGChannelChunk() : QObject(nullptr) {}

CGChannelChunk::~CGChannelChunk() = default;

void CGChannelChunk::updateSizeAndHandle(QSize size, void* handle) {
  bool changed = false;
  {
    QMutexLocker lock(&mutex_);
    changed = size != size_ || handle != handle_;
    size_ = size;
    handle_ = handle;
  }
  if (changed)
    emit signalSrcChanged();
  emit signalImageUpdate();
}

QSize CGChannelChunk::getSize() const {
  QMutexLocker lock(&mutex_);
  return size_;
}

void* CGChannelChunk::getSharedHandle() const {
  QMutexLocker lock(&mutex_);
  return handle_;
}
