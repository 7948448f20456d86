#pragma once

#include "ZnCGSubItem.h"

// Layer of type 1: one picture, decoded once into the texture. Its file
// travels through a pool entry (an image blob) named by "handle_str".
class ZNCG_EXPORT ZnCGSingleImage : public ZnCGSubItem {
  Q_OBJECT

 public:
  ZnCGSingleImage(ZnRender::RenderDevice* device, QObject* parent);
  ~ZnCGSingleImage() override;

  QJsonObject ObjectToJsonImpl() override;
  void JsonToObjectImpl(const QJsonObject& advancedSet) override;
  void ResetStatusImpl(bool previewing) override;

  void SetImage(const ZnCG_NS::CGImgInfo& info);

 protected:
  bool RefreshTextureByLock(qint64 layerMs) override;

 private:
  void ReadImage();

  ZnCG_NS::CGImgInfo image_;
};
