/*
 * Keeps one process-wide table from layer type to maker: layer source files fill it through static
 * initialisers, and Create looks a maker up and calls it.
 */
#include "ZnCGLayerFactory.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

constexpr int kFirstType = ZnCG_NS::CSoureType_Image;
constexpr int kLastType = ZnCG_NS::CSoureType_Movie;

struct Registry {
  QMutex mutex;  // makers register during library load, from any thread
  QHash<int, ZnCGLayerFactory::Maker> makers;
};

Registry& registry() {
  // Built on first call, so a static initialiser in another source file can register before this
  // file's own statics exist.
  static Registry r;
  return r;
}

}  // namespace

bool ZnCGLayerFactory::IsValidType(int type) {
  return type >= kFirstType && type <= kLastType;
}

bool ZnCGLayerFactory::Register(ZnCG_NS::CSoureType type, Maker maker) {
  if (!IsValidType(type) || !maker)
    return false;
  QMutexLocker lock(&registry().mutex);
  if (registry().makers.contains(type))
    return false;
  registry().makers.insert(type, std::move(maker));
  return true;
}

ZnCGSubItem* ZnCGLayerFactory::Create(ZnCG_NS::CSoureType type, ZnRender::RenderDevice* device,
                                      QObject* parent) {
  if (!IsValidType(type))
    return nullptr;
  Maker maker;
  {
    QMutexLocker lock(&registry().mutex);
    // Copied out so the maker runs without the lock; an unregistered type gives an empty function,
    // hence null.
    maker = registry().makers.value(type);
  }
  return maker ? maker(device, type, parent) : nullptr;
}
