#include "RenderDevice.h"

#include "RecordingDevice.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace ZnRender {
namespace {

struct Backends {
  QMutex mutex;
  RenderDevice::Factory override;
  QHash<QString, RenderDevice::Factory> named;
};

Backends& backends() {
  static Backends b;
  return b;
}

}  // namespace

void RenderDevice::SetBackendFactory(Factory factory) {
  QMutexLocker lock(&backends().mutex);
  backends().override = std::move(factory);
}

void RenderDevice::RegisterBackend(const QString& name, Factory factory) {
  QMutexLocker lock(&backends().mutex);
  backends().named.insert(name, std::move(factory));
}

std::unique_ptr<RenderDevice> RenderDevice::Create() {
  Factory factory;
  {
    QMutexLocker lock(&backends().mutex);
    factory = backends().override;
    if (!factory) {
      QString wanted = QString::fromLatin1(qgetenv("ZN_RENDER_BACKEND"));
      if (wanted.isEmpty())
        wanted = QStringLiteral("opengl");
      factory = backends().named.value(wanted);
    }
  }
  if (factory)
    return factory();
  return std::make_unique<RecordingDevice>();
}

}  // namespace ZnRender
