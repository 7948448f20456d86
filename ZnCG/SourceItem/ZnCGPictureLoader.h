#pragma once

#include "PictureLimit.h"

#include <platform/render/RenderDevice.h>

#include <QByteArray>
#include <QImage>
#include <QThreadPool>

#include <functional>

// Threads that decode pictures and write them into textures for layers
// whose host must not wait for that (the editor adding pictures), and the
// two ways a decoded picture gets into a texture, which page loads share.
class ZnCGPictureLoader {
 public:
  // Made on first use, which is on the GUI thread: the threads' rendering
  // surfaces can only be made there.
  static ZnCGPictureLoader* Instance();
  ~ZnCGPictureLoader();
  ZnCGPictureLoader(const ZnCGPictureLoader&) = delete;
  ZnCGPictureLoader& operator=(const ZnCGPictureLoader&) = delete;

  // Runs task on one of the loader's threads, in the order asked.
  void Start(std::function<void()> task);

  // A new texture of device holding decoded in straight alpha; null when
  // the device cannot make or write it. Any thread.
  static ZnRender::TexturePtr Upload(ZnRender::RenderDevice* device, const QImage& decoded);
  // The picture of file decoded a band of rows at a time straight into a
  // new texture, so no decoded copy of the whole is ever made; null when
  // the band reader does not take the file, the picture is beyond limit,
  // or it turns out damaged (the whole-picture path then decides, as for
  // any other file). Any thread.
  static ZnRender::TexturePtr UploadInBands(ZnRender::RenderDevice* device,
                                            const QByteArray& file, const PictureLimit& limit);

 private:
  ZnCGPictureLoader();

  QThreadPool threads_;
};
