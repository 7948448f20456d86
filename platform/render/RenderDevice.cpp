/*
 * Chooses which kind of device Create() makes and hands out texture versions. A factory set by
 * SetBackendFactory wins; otherwise the name from the environment, or the default, is looked up
 * among the registered ones. The table sits behind one mutex.
 */
#include "RenderDevice.h"

#include "GLDevice.h"
#include "RecordingDevice.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <atomic>

namespace ZnRender {
namespace {

const char kDefaultBackend[] = "opengl";

struct Backends {
  Backends() {
    named.insert(QLatin1String(kDefaultBackend), [] { return GLDevice::Make(); });
    named.insert(QStringLiteral("recording"), [] { return std::make_unique<RecordingDevice>(); });
  }
  QMutex mutex;
  RenderDevice::Factory override;
  QHash<QString, RenderDevice::Factory> named;
};

// Built on first use, so a backend may register even from a static initialiser.
Backends& backends() {
  static Backends b;
  return b;
}

// Caller holds the mutex.
QString wantedBackendLocked() {
  const QString wanted = QString::fromLatin1(qgetenv("ZN_RENDER_BACKEND"));
  return wanted.isEmpty() ? QLatin1String(kDefaultBackend) : wanted;
}

}  // namespace

quint64 NextTextureVersion() {
  static std::atomic<quint64> last{0};
  // fetch_add returns the old value, so the first caller gets 1.
  return last.fetch_add(1) + 1;
}

void RenderDevice::SetBackendFactory(Factory factory) {
  QMutexLocker lock(&backends().mutex);
  backends().override = std::move(factory);
}

void RenderDevice::RegisterBackend(const QString& name, Factory factory) {
  QMutexLocker lock(&backends().mutex);
  backends().named.insert(name, std::move(factory));
}

QString RenderDevice::MissingBackend() {
  QMutexLocker lock(&backends().mutex);
  if (backends().override)
    return QString();
  const QString wanted = wantedBackendLocked();
  return backends().named.contains(wanted) ? QString() : wanted;
}

std::unique_ptr<RenderDevice> RenderDevice::Create() {
  Factory factory;
  QString wanted;
  {
    // The factory is copied under the lock and run after it: one that itself called
    // RegisterBackend would otherwise deadlock on this non-recursive mutex.
    QMutexLocker lock(&backends().mutex);
    factory = backends().override;
    if (!factory) {
      wanted = wantedBackendLocked();
      factory = backends().named.value(wanted);
    }
  }
  if (factory)
    return factory();
  // Never a silent recording device: a program that draws nothing would
  // look as if it worked.
  qCritical("no rendering backend named \"%s\"", qPrintable(wanted));
  return nullptr;
}

}  // namespace ZnRender
