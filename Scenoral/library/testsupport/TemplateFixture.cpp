/*
 * Turns page names and colours into a JSON project document and saves it, along with the
 * serialized resource pool, as a template file. Colours become PNG thumbnails inside the document.
 * Writing a category repeats the page writer for its names and stops at the first one that fails,
 * so files written before the failure stay on disk.
 */
#include "TemplateFixture.h"

#include <ZnCG/resource_pool/ResourcePool.h>
#include <ZnCG/resource_pool/TemplateContainer.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace TemplateFixture {

namespace {

QString thumbnail(const QColor& colour) {
  if (!colour.isValid())
    return QString();
  QImage image(320, 180, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // A JSON string cannot hold raw bytes, so the PNG goes in as Base64, which is plain Latin-1
  // text.
  return QString::fromLatin1(png.toBase64());
}

}  // namespace

bool Write(const QString& path, const QList<Page>& pages) {
  QJsonArray cgs;
  for (const Page& page : pages) {
    QJsonObject object{{"CG_Name", page.first}, {"LayerS", QJsonArray()}};
    const QString picture = thumbnail(page.second);
    // The key is left out altogether, not stored empty, when the colour gave no picture.
    if (!picture.isEmpty())
      object.insert(QStringLiteral("CG_TempletImage"), picture);
    cgs.append(object);
  }
  const QJsonObject document{
      {"width", 1920}, {"height", 1080}, {"fps", 25}, {"CG_Size", cgs.size()}, {"CGS", cgs}};
  QDir().mkpath(QFileInfo(path).absolutePath());
  // The pool is shared by the whole process, so whatever it holds at this moment goes into the
  // file too. Serialization runs between the start and stop calls.
  ZnCG_NS::ResourcePool::Instance()->StartProcedure();
  const QList<QByteArray> pool = ZnCG_NS::ResourcePool::Instance()->SerializationAdvance(false);
  ZnCG_NS::ResourcePool::Instance()->StopProcedure();
  return ZnCG_NS::TemplateContainer::Save(path, 1920, 1080, quint32(cgs.size()),
                                          QJsonDocument(document).toBinaryData(), pool);
}

bool WriteCategory(const QString& root, const QString& category, const QStringList& names) {
  if (!QDir().mkpath(root + QLatin1Char('/') + category))
    return false;
  for (const QString& name : names) {
    if (!Write(root + QLatin1Char('/') + category + QLatin1Char('/') + name + QStringLiteral(".zn"),
               {{name, QColor(Qt::darkCyan)}}))
      return false;
  }
  return true;
}

}  // namespace TemplateFixture
