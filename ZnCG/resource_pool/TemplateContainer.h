#pragma once

#include "ZnCG_global.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace ZnCG_NS {

// Writes the ".zn" template container: the file header, the JSON block (the
// project JSON as Qt binary JSON) and the pool block chunks, in that order.
// Reading goes through ResourcePool::GetResourceJson and AddResource.
class ZNCG_EXPORT TemplateContainer {
 public:
  // File header and JSON block head (34 bytes) for a JSON of jsonLength bytes.
  static QByteArray Head(quint32 width, quint32 height, quint32 pageCount, quint32 jsonLength);

  // Writes head, json and the pool chunks to an open device.
  static bool Write(QIODevice* device, quint32 width, quint32 height, quint32 pageCount,
                    const QByteArray& json, const QList<QByteArray>& poolChunks);

  // Atomic save: a failed save leaves an existing file as it was.
  static bool Save(const QString& path, quint32 width, quint32 height, quint32 pageCount,
                   const QByteArray& json, const QList<QByteArray>& poolChunks);
};

}  // namespace ZnCG_NS
