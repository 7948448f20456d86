// Fuzz target of the workbook readers. The first byte chooses the format
// (0 xlsx, 1 xls, anything else csv); the rest is the file.
#include <platform/workbook/WorkbookReader.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  static const char* const kSuffixes[] = {".xlsx", ".xls", ".csv"};
  const char* suffix = kSuffixes[data[0] < 2 ? data[0] : 2];
  const QString path = QDir::temp().filePath(
      QStringLiteral("zn_fuzz_workbook_%1%2").arg(QCoreApplication::applicationPid()).arg(suffix));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
  }
  QString error;
  if (const auto reader = ZnPlatform::WorkbookReader::open(path, &error)) {
    for (const QString& sheet : reader->sheetNames()) {
      ZnPlatform::SheetCells cells;
      reader->usedRange(sheet, &cells, &error);
    }
  }
  QFile::remove(path);
  return 0;
}
