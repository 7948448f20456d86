#pragma once

#include "ZnCGNamespace.h"

#include <platform/render/RenderDevice.h>

#include <QImage>
#include <QJsonArray>
#include <QThreadPool>

#include <future>
#include <memory>
#include <unordered_map>

// The pictures of a page's still-image layers, decoded and uploaded into
// textures of the page's device ahead, on threads of its own, while the page
// loads: each layer takes its picture and texture when its turn comes
// instead of doing that work on the loading thread, so it runs on all
// cores. Lives on the loading thread for the length of one page load.
class ZnCGPictureBatch {
 public:
  struct Picture {
    // The blob's last record; its file refers to the pool entry's memory.
    ZnCG_NS::CGImgInfo file;
    // The picture written in straight alpha; null when the device could not
    // make or write it on the pool thread.
    ZnRender::TexturePtr texture;
    QImage image;        // without a texture only; null when the file does not decode
    bool found = false;  // false when the blob holds no record
    // Why there is neither texture nor image: the picture was refused as
    // too large or does not decode.
    ZnCG_NS::MediaFault fault;
  };

  // Starts decoding the pictures that the stored layers name in the pool.
  ZnCGPictureBatch(const QJsonArray& layers, ZnRender::RenderDevice* device);
  // Waits for decodes still running.
  ~ZnCGPictureBatch();
  ZnCGPictureBatch(const ZnCGPictureBatch&) = delete;
  ZnCGPictureBatch& operator=(const ZnCGPictureBatch&) = delete;

  // The batch of the page loading on this thread, or null.
  static ZnCGPictureBatch* Current();
  // Waits for the picture of the pool entry and hands it over; false when
  // the batch did not decode that entry or handed it over already (the
  // layer then reads it itself).
  bool Take(void* handle, Picture* out);

 private:
  ZnCGPictureBatch* previous_;
  // Declared before the tasks' results: its threads, which render, end
  // last.
  QThreadPool threads_;
  std::unordered_map<void*, std::future<Picture>> pictures_;
};
