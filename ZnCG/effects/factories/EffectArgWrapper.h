#pragma once

#include "ZnCG_global.h"

class QJsonObject;

namespace ZnRender {
class RenderDevice;
}

// What an animation hands to the effect factories for one rebuild of its
// segment lists.
struct EffectArgWrapper {
  double duration = 0.0;        // ms: the animation's float seconds widened, times 1000
  QJsonObject* args = nullptr;  // the working copy; not owned
  ZnRender::RenderDevice* device = nullptr;  // the page's device; not owned
};
