#pragma once

#include "ZnCGSubItem.h"

#include <QPointer>
#include <QRect>
#include <QSize>

class CGChannelChunk;

// Layer of type 4: where a live video channel sits on the page. It shows a
// green placeholder naming the channel; bound to a shared source it copies
// the source, or its cropped part, into its texture every frame.
class ZNCG_EXPORT ZnCGChannel : public ZnCGSubItem {
  Q_OBJECT

 public:
  static constexpr int kPlaceholderWidth = 1280;
  static constexpr int kPlaceholderHeight = 720;

  ZnCGChannel(ZnRender::RenderDevice* device, QObject* parent);
  ~ZnCGChannel() override;

  int GetChannelIndex();
  QSize GetChannelResolution();
  QRect GetTarget();
  bool isCliping();

  void SetChannelIndex(int index);
  void SetChannelResolution(QSize size);
  void SetTarget(const QRect& target);
  void setCliping(bool clipping);

  // The chunk is not owned; the producer keeps its texture alive until it
  // hands over a new handle or the layer is detached.
  void SetChunk(CGChannelChunk* chunk);
  void detachChunk();

  QJsonObject ObjectToJsonImpl() override;
  void JsonToObjectImpl(const QJsonObject& advancedSet) override;
  void ResetStatusImpl(bool previewing) override;

 public slots:
  void slotSrcChanged();

 protected:
  bool RefreshTextureByLock(qint64 layerMs) override;
  // "通道" and the index, or "通道PIP"; "(裁剪)" when the target is not the
  // whole source. Caller holds the mutex.
  QString PlaceholderText();

 private:
  void CreatImage();
  void initD3dTexture();
  void uninitD3dTexture();

  int channelIndex_ = -1;
  QRect target_;
  QSize resolution_;
  // Guarded: a producer may go away without detaching first.
  QPointer<CGChannelChunk> chunk_;
  bool clipping_ = false;
  // The chunk's texture opened on the page's device.
  ZnRender::TexturePtr sharedTexture_;
};
