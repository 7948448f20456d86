/*
 * Builds the fixed head of a template and sends head, JSON and pool chunks to a device in file
 * order, stopping at the first write that falls short. Save runs the same path against a temporary
 * file that replaces the target only on commit, so the result of Write decides whether the old
 * file is kept. Integers go out little-endian whatever the host.
 */
#include "TemplateContainer.h"

#include "ResourcePool.h"

#include <QSaveFile>
#include <QtEndian>

namespace ZnCG_NS {

namespace {

constexpr quint8 kVersion = 0;

void AppendUInt32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

// A short write counts as a failure; empty input succeeds without touching the device.
bool WriteAll(QIODevice* device, const QByteArray& bytes) {
  return bytes.isEmpty() || device->write(bytes) == bytes.size();
}

}  // namespace

QByteArray TemplateContainer::Head(quint32 width, quint32 height, quint32 pageCount,
                                   quint32 jsonLength) {
  QByteArray head;
  // 21 bytes of file header (4 + 1 + 4 * 4) and 13 of JSON block head (4 + 1 + 4 + 4).
  head.reserve(34);
  AppendUInt32(head, quint32(ResourcePool::HeadMagicNumber));
  head.append(char(kVersion));
  AppendUInt32(head, width);
  AppendUInt32(head, height);
  AppendUInt32(head, pageCount);
  AppendUInt32(head, 0);
  AppendUInt32(head, quint32(ResourcePool::JsonMagicNumber));
  head.append(char(kVersion));
  AppendUInt32(head, jsonLength);
  AppendUInt32(head, 0);
  return head;
}

bool TemplateContainer::Write(QIODevice* device, quint32 width, quint32 height, quint32 pageCount,
                              const QByteArray& json, const QList<QByteArray>& poolChunks) {
  // An empty chunk list means the pool could not build its block.
  if (!device || !device->isWritable() || poolChunks.isEmpty())
    return false;
  if (!WriteAll(device, Head(width, height, pageCount, quint32(json.size()))) ||
      !WriteAll(device, json))
    return false;
  for (const QByteArray& chunk : poolChunks) {
    if (!WriteAll(device, chunk))
      return false;
  }
  return true;
}

bool TemplateContainer::Save(const QString& path, quint32 width, quint32 height, quint32 pageCount,
                             const QByteArray& json, const QList<QByteArray>& poolChunks) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  if (!Write(&file, width, height, pageCount, json, poolChunks)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace ZnCG_NS
