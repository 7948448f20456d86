#pragma once

// What the benchmarks of templates full of pictures share: photo-like
// pictures, the editor's save of one page, opening it again, and the
// process's memory figures.

#include "ZnCG.h"
#include "resource_pool/ResourcePool.h"
#include "resource_pool/TemplateContainer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRandomGenerator>

#include <chrono>
#include <cmath>
#include <memory>

#include <unistd.h>

namespace ZnBench {

// Smooth shapes with fine grain, so that PNG compresses it about as much as
// a photograph.
inline QByteArray photoPng(const QSize& size, int seed) {
  QImage image(size, QImage::Format_RGB32);
  QRandomGenerator random(quint32(seed + 1));
  for (int y = 0; y < size.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const double u = x / 300.0 + seed, v = y / 200.0;
      const int grain = int(random.bounded(12u));
      const int r = int(120 + 90 * std::sin(u + v)) + grain;
      const int g = int(110 + 80 * std::cos(u * 0.7 - v * 1.3)) + grain;
      const int b = int(100 + 70 * std::sin(u * 1.9 + seed)) + grain;
      row[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

inline bool syncFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadWrite) && ::fsync(file.handle()) == 0;
}

// The editor's save of one page of the page size: pictures into the pool,
// container written atomically and synced.
inline bool savePage(ZnCG* page, const QString& path, const QSize& pageSize) {
  ZnCG_NS::ResourcePool* pool = ZnCG_NS::ResourcePool::Instance();
  pool->StartProcedure();
  int err = 0;
  const QJsonObject json = page->CGInfo2Json(err, true);
  const QList<QByteArray> chunks = pool->SerializationAdvance(false);
  pool->StopProcedure();
  const QJsonObject project{{"cmd", "init"},
                            {"CG_Size", 1},
                            {"width", pageSize.width()},
                            {"height", pageSize.height()},
                            {"fps", 25},
                            {"version", "bench"},
                            {"CGS", QJsonArray{json}}};
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  const QByteArray binary = QJsonDocument(project).toBinaryData();
  QT_WARNING_POP
  return err == 0 && !chunks.isEmpty() &&
         ZnCG_NS::TemplateContainer::Save(path, quint32(pageSize.width()),
                                          quint32(pageSize.height()), 1, binary, chunks);
}

// Reads a container saved by savePage into the pool: its project, empty
// when it cannot be read.
inline QJsonObject readTemplate(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QJsonObject();
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  const QJsonObject project = QJsonDocument::fromBinaryData(
                                  ZnCG_NS::ResourcePool::Instance()->GetResourceJson(&file))
                                  .object();
  QT_WARNING_POP
  if (!ZnCG_NS::ResourcePool::Instance()->AddResource(&file))
    return QJsonObject();
  return project;
}

// The page of a project read by readTemplate, made with its layers.
inline std::unique_ptr<ZnCG> openPage(const QJsonObject& project) {
  std::unique_ptr<ZnCG> page(
      ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("open")}));
  page->JsonToCGObject(project.value("CGS").toArray().first().toObject());
  return page;
}

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 without it.
inline long statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field))
      return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
  }
  return -1;
}

// What a fresh process's open of a template saved by savePage cost.
struct TimedOpen {
  QJsonObject project;
  std::unique_ptr<ZnCG> page;  // null when the file could not be read
  double readMs = 0;           // the container into the pool
  double openMs = 0;           // that and the page made, pictures in textures
  long residentBeforeKb = 0;   // the process before the open
  long peakKb = 0;             // the process's peak after it
};

// Opens the template as the editor does, the rendering layer up first.
inline TimedOpen openTimed(const QString& path) {
  std::unique_ptr<ZnCG> warm(ZnCG::createCg(ZnCG_NS::CG_Common_Info{}));
  warm.reset();
  TimedOpen opened;
  opened.residentBeforeKb = statusKb("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  auto msSinceStart = [&start] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  opened.project = readTemplate(path);
  if (opened.project.isEmpty())
    return opened;
  opened.readMs = msSinceStart();
  opened.page = openPage(opened.project);
  if (QOpenGLContext* context = QOpenGLContext::currentContext())
    context->functions()->glFinish();
  opened.openMs = msSinceStart();
  opened.peakKb = statusKb("VmHWM:");
  return opened;
}

}  // namespace ZnBench
