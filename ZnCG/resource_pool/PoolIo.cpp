#include "PoolIo.h"

#include "ZnCGLog.h"

#include <QFileInfo>

#include <algorithm>

namespace ZnCG_NS {
namespace PoolIo {

std::unique_ptr<QFile> OpenRegularFile(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile())
    return nullptr;
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly))
    return nullptr;
  return file;
}

QByteArray ReadWhole(QFile* file, bool* ok) {
  if (!file || !file->seek(0))
    return QByteArray();
  const qint64 size = file->size();
  if (size > kMaxArrayBytes) {
    ZNCG_LOG_ERROR("file too large to read at once, path = %s", qPrintable(file->fileName()));
    if (ok)
      *ok = false;
    return QByteArray();
  }
  return file->read(size);
}

// An array of size bytes, filled by fill, for media read from a template.
// From one huge page on, the bytes start on a huge-page boundary and the

QString SafeFileName(const QString& path) {
  const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  QString name = path.mid(cut + 1);
  name.remove(QChar(0));
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return QStringLiteral("file");
  return name;
}

}  // namespace PoolIo
}  // namespace ZnCG_NS
