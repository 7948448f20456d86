#pragma once

#include "PictureLimit.h"
#include "ZnCGSubItem.h"

#include <atomic>
#include <future>
#include <memory>
#include <vector>

// Layer of type 1: one picture, decoded once into the texture, which is its
// only decoded copy. Its file travels through a pool entry (an image blob)
// named by "handle_str".
class ZNCG_EXPORT ZnCGSingleImage : public ZnCGSubItem {
  Q_OBJECT

 public:
  ZnCGSingleImage(ZnRender::RenderDevice* device, QObject* parent);
  ~ZnCGSingleImage() override;

  QJsonObject ObjectToJsonImpl() override;
  void JsonToObjectImpl(const QJsonObject& advancedSet) override;
  void ResetStatusImpl(bool previewing) override;

  void SetImage(const ZnCG_NS::CGImgInfo& info);
  // As SetImage, but the picture is decoded and written into the texture on
  // a thread of the picture loader, so the caller does not wait for it: the
  // layer takes the size the file's header declares at once, and shows the
  // picture once it is in the texture (signalDataChanged then; a picture
  // refused or damaged sets the media fault instead; one too large for the
  // limit, as its header tells, before LoadImage returns). A later SetImage
  // or LoadImage wins over a load still on its way.
  void LoadImage(const ZnCG_NS::CGImgInfo& info);
  // Whether a picture asked for with LoadImage is still on its way.
  bool IsLoading() const { return loading_; }
  // The picture of info as the layer shows it; null (and logged, with what
  // went wrong in fault) when it is larger than limit or does not decode.
  // Any thread.
  static QImage DecodePicture(const ZnCG_NS::CGImgInfo& info, const PictureLimit& limit,
                              ZnCG_NS::MediaFault* fault = nullptr);
  // The decoder's picture of info into picture, whose memory is reused when
  // its size and format fit. A picture larger than limit is refused from its
  // header, before decoding. Any thread.
  static ZnCG_NS::MediaFault DecodeInto(const ZnCG_NS::CGImgInfo& info, QImage* picture,
                                        const PictureLimit& limit);
  // A decoded picture in the format the layer keeps.
  static QImage ShownPicture(QImage picture);

 protected:
  bool RefreshTextureByLock(qint64 layerMs) override;

 private:
  void ReadImage();
  // Shows picture, or texture when it was written with the picture
  // elsewhere (picture may then be null). A layer whose file stays in the
  // pool need not keep the decoded picture: the texture is its only copy.
  void InstallPicture(const QImage& picture, ZnRender::TexturePtr texture = nullptr,
                      bool keepPicture = true);

  // Holds the pool entry whose memory image_'s file refers to (null when
  // image_ owns its bytes).
  void pinEntry(void* handle);
  // Drops the loads on their way: those not begun never begin, and their
  // results are not installed.
  void cancelLoads();
  // With the loads that ended forgotten.
  void pruneLoads();

  ZnCG_NS::CGImgInfo image_;
  void* pinnedEntry_ = nullptr;
  // Loads on the loader's threads; the destructor waits for them, so each
  // may post its result to the layer. GUI thread.
  std::vector<std::future<void>> loads_;
  std::shared_ptr<std::atomic<bool>> loadCancelled_;
  quint64 loadTicket_ = 0;
  bool loading_ = false;
};
