#pragma once

#include "ZnCGSubItem.h"

class ZnCGImageReadThread;

// Layer of types 3 (a list of pictures) and 7 (one animated file): pictures
// shown at a fixed frame rate within a play range, like a short movie. The
// reader thread owns the pictures; the layer copies its current one into the
// texture. The files travel as one image-sequence pool entry.
class ZNCG_EXPORT ZnCGImageSerise : public ZnCGSubItem {
  Q_OBJECT

 public:
  ZnCGImageSerise(ZnRender::RenderDevice* device, ZnCG_NS::CSoureType type, QObject* parent);
  ~ZnCGImageSerise() override;

  // An empty list changes nothing.
  void SetImageByFileList(const QList<ZnCG_NS::CGImgInfo>& files);
  void SetFrameRate(double fps);
  int GetFrameRate();
  int GetImageCount();
  int GetSourceSize();
  // In-point and range length, in ms from the first frame.
  void SetMovieDelay(qint64 ms);
  void SetMovieDuration(qint64 ms);
  qint64 GetMovieDelay();
  qint64 GetMovieDuration();

  void SetLoop(bool loop) override;
  bool IsLoop() override;
  void ResetStatusImpl(bool previewing) override;
  QJsonObject ObjectToJsonImpl() override;
  void JsonToObjectImpl(const QJsonObject& advancedSet) override;

 protected:
  bool RefreshTextureByLock(qint64 layerMs) override;

 private:
  void KillTimer();
  void set_null_image();
  void FillCurImg(const QImage& picture);
  bool CopyToTexture();
  bool Hide();

  QImage firstPicture_;
  QImage frameImage_;
  qint64 lastTick_ = -1;
  int lastShownIndex_ = -1;
  ZnCGImageReadThread* reader_;
};
