#pragma once

// A layer for the engine's tests: draws a texture of its own when told to,
// and notes what the base hands it.

#include "SourceItem/ZnCGSubItem.h"

#include <QImage>
#include <QJsonObject>
#include <QList>

#include <functional>
#include <thread>

namespace ZnCGTest {

class FakeLayer : public ZnCGSubItem {
 public:
  explicit FakeLayer(ZnRender::RenderDevice* device,
                     ZnCG_NS::CSoureType type = ZnCG_NS::CSoureType_Image,
                     QObject* parent = nullptr)
      : ZnCGSubItem(device, type, parent) {}

  QJsonObject ObjectToJsonImpl() override { return advanced; }
  void JsonToObjectImpl(const QJsonObject& advancedSet) override { loadedAdvanced = advancedSet; }
  void ResetStatusImpl(bool previewing) override { resets << previewing; }

  void MakeTexture(const QSize& size) { ResetTexture(size, false); }
  // A picture of its own at rect, without a signal.
  void SetPicture(const QImage& picture, const QRectF& rect) {
    ResetTexture(picture.size(), false);
    WriteTexture(picture);
    setNormalRect(rect, false);
  }
  void SetChosen(bool chosen) { Choose(chosen); }
  // Whether another thread finds the layer mutex taken.
  bool LockedElsewhere() {
    bool got = false;
    std::thread other([&] {
      got = mutex_.try_lock();
      if (got)
        mutex_.unlock();
    });
    other.join();
    return !got;
  }

  QJsonObject advanced;  // what the layer stores as its own settings
  QJsonObject loadedAdvanced;
  QList<bool> resets;
  bool drawable = true;
  int refreshes = 0;
  qint64 lastLocalMs = -1;
  std::function<void()> onRefresh;  // runs inside each refresh, layer locked

 protected:
  bool RefreshTextureByLock(qint64 layerMs) override {
    ++refreshes;
    lastLocalMs = layerMs;
    if (onRefresh)
      onRefresh();
    return drawable;
  }
};

}  // namespace ZnCGTest
