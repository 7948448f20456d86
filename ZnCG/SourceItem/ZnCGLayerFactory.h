#pragma once

#include "ZnCGNamespace.h"
#include "ZnCG_global.h"

#include <functional>

class QObject;
class ZnCGSubItem;
namespace ZnRender {
class RenderDevice;
}

// Makes layers by type. Each layer type registers its maker from its own
// source file, so a new type needs no change here:
//   static const bool registered = ZnCGLayerFactory::Register(
//       ZnCG_NS::CSoureType_Image, [](ZnRender::RenderDevice* d, ZnCG_NS::CSoureType, QObject* p)
//           -> ZnCGSubItem* { return new ZnCGSingleImage(d, p); });
class ZNCG_EXPORT ZnCGLayerFactory {
 public:
  using Maker = std::function<ZnCGSubItem*(ZnRender::RenderDevice*, ZnCG_NS::CSoureType, QObject*)>;

  // False for a type outside 1 to 9 or one that already has a maker.
  static bool Register(ZnCG_NS::CSoureType type, Maker maker);
  // Null for a type outside 1 to 9 or without a maker.
  static ZnCGSubItem* Create(ZnCG_NS::CSoureType type, ZnRender::RenderDevice* device,
                             QObject* parent);
  static bool IsValidType(int type);
};
