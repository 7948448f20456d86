#include "WorkbookReader.h"

#include "CsvReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace ZnPlatform {

namespace {

enum class Kind { Xlsx, Xls, Csv };

Kind kindOf(const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04"))
      return Kind::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
      return Kind::Xls;
  }
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm"))
    return Kind::Xlsx;
  if (suffix == QLatin1String("xls"))
    return Kind::Xls;
  return Kind::Csv;
}

}  // namespace

std::unique_ptr<WorkbookReader> WorkbookReader::open(const QString& path, QString* error) {
  if (!QFileInfo(path).isFile()) {
    *error = QStringLiteral("no such file");
    return nullptr;
  }
  switch (kindOf(path)) {
    case Kind::Xlsx:
      return XlsxReader::open(path, error);
    case Kind::Xls:
      return XlsReader::open(path, error);
    case Kind::Csv:
      return CsvReader::open(path, error);
  }
  return nullptr;
}

}  // namespace ZnPlatform
