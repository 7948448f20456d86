/*
 * Keeps a project as Qt binary JSON plus media blocks in one template container. Saving fills in
 * the document's head, asks each page for its JSON while the shared ResourcePool is marking, takes
 * the media blocks from the pool, and only then opens the target file, so a page or document that
 * fails earlier does not touch the disk. Reading goes the other way: the pool's reader gives the
 * document bytes, which must parse and hold a width.
 */
#include "ZnProjectFile.h"

#include "Dump/ZnLog.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/resource_pool/ResourcePool.h>
#include <ZnCG/resource_pool/TemplateContainer.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using ZnCG_NS::ResourcePool;

namespace {

const QString kPictureKey = QStringLiteral("CG_TempletImage");

// Ends the pool's marking however the save ends.
struct MarkingProcedure {
  MarkingProcedure() { ResourcePool::Instance()->StartProcedure(); }
  ~MarkingProcedure() { ResourcePool::Instance()->StopProcedure(); }
};

QString tooLargeText(const QString& pageName) {
  return QStringLiteral(
             "CG页“%1”的素材超过了工程文件能容纳的大小,未保存!\n"
             "请减少该页的素材后再保存。")
      .arg(pageName);
}

// Unbuffered, so a write the disk refuses fails at once and the old file is
// kept: a buffered QSaveFile would lose that failure in its final flush and
// put a cut file in place.
bool writeAtomically(const QString& path, const QSize& size, quint32 pageCount,
                     const QByteArray& json, const QList<QByteArray>& resource) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return false;
  if (!ZnCG_NS::TemplateContainer::Write(&file, quint32(size.width()), quint32(size.height()),
                                         pageCount, json, resource)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

int ZnProjectFile::ReadDocument(QFile* file, QJsonObject& document) {
  // A file the caller has already opened is used as it stands, and one opened here is left open
  // for the caller.
  if (!file->isOpen() && !file->open(QIODevice::ReadOnly))
    return ReadMissing;
  const QByteArray bytes = ResourcePool::Instance()->GetResourceJson(file);
  // Validation turns damaged bytes into a null document, whose object is empty; document is
  // therefore overwritten even when the result is ReadIncompatible.
  const QJsonDocument parsed = QJsonDocument::fromBinaryData(bytes, QJsonDocument::Validate);
  document = parsed.object();
  if (parsed.isEmpty() || !document.contains(QStringLiteral("width")))
    return ReadIncompatible;
  return ReadOk;
}

bool ZnProjectFile::Save(const QString& path, const QList<ZnCG*>& pages, const QSize& size, int fps,
                         const QString& version, QString& error,
                         const QHash<QUuid, QByteArray>& storedPictures) {
  QJsonObject document;
  document.insert(QStringLiteral("CG_Size"), pages.size());
  document.insert(QStringLiteral("cmd"), QStringLiteral("init"));
  document.insert(QStringLiteral("width"), size.width());
  document.insert(QStringLiteral("height"), size.height());
  document.insert(QStringLiteral("fps"), fps);
  document.insert(QStringLiteral("version"), version);

  QList<QByteArray> resource;
  {
    MarkingProcedure marking;
    QJsonArray array;
    for (ZnCG* page : pages) {
      int err = 0;
      // An append the array refuses leaves its size unchanged: with two pages stored, before is 2,
      // and a size still 2 afterwards means the third did not go in.
      const int before = array.size();
      QJsonObject object = page->CGInfo2Json(err, true);
      const QByteArray stored = storedPictures.value(page->GetUUID());
      // The page's own picture wins; a missing key reads as an empty string too, so both cases
      // fall back to the stored text.
      if (!stored.isEmpty() && object.value(kPictureKey).toString().isEmpty())
        object.insert(kPictureKey, QString::fromLatin1(stored));
      array.append(object);
      // A page cut to fit would be saved as something else than it is.
      if (err != 0 || array.size() == before) {
        error = tooLargeText(page->GetCGName());
        return false;
      }
    }
    document.insert(QStringLiteral("CGS"), array);
    // Taken inside the block, before marking's destructor calls StopProcedure; resource is
    // declared outside to outlive it.
    resource = ResourcePool::Instance()->SerializationAdvance(false);
  }
  if (resource.isEmpty()) {
    error = QStringLiteral("素材无法写入工程文件,未保存!");
    return false;
  }
  const QByteArray json = QJsonDocument(document).toBinaryData();
  if (json.isEmpty()) {
    error = QStringLiteral("工程内容超过了工程文件能容纳的大小,未保存!");
    return false;
  }
  if (!writeAtomically(path, size, quint32(pages.size()), json, resource)) {
    ZN_LOG("save cg file failed, name = %s", path.toUtf8().constData());
    error = QStringLiteral("文件写入失败,请重试或另存为! \n") + path;
    return false;
  }
  return true;
}
