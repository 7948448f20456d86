#include "WorkbookReader.h"

#include "CsvReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace ZnPlatform {

namespace {

enum class Kind { Xlsx, Xls, Csv, None };

// Files of an unknown extension are read as CSV only when they begin as text.
constexpr qint64 kTextProbeBytes = 4096;

Kind kindOf(const QString& path) {
  QFile file(path);
  QByteArray head;
  if (file.open(QIODevice::ReadOnly)) {
    head = file.read(kTextProbeBytes);
    if (head.startsWith("PK\x03\x04"))
      return Kind::Xlsx;
    if (head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
      return Kind::Xls;
  }
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm"))
    return Kind::Xlsx;
  if (suffix == QLatin1String("xls"))
    return Kind::Xls;
  // A file that cannot be opened goes on, to fail with the reason why.
  if (suffix == QLatin1String("csv") || !file.isOpen())
    return Kind::Csv;
  return CsvReader::isText(head, file.atEnd()) ? Kind::Csv : Kind::None;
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
    case Kind::None:
      *error = QStringLiteral("not a workbook");
      return nullptr;
  }
  return nullptr;
}

}  // namespace ZnPlatform
