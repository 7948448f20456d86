// Subtitle files come from anywhere: any bytes must decode without a crash,
// into no lines when refused and into lines without line breaks otherwise.
#include "ZnWidget/ZnSubtitleFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
  QStringList lines{QStringLiteral("stale")};
  const ZnSubtitleFile::Result result = ZnSubtitleFile::Decode(bytes, &lines);
  if (result != ZnSubtitleFile::Ok && !lines.isEmpty())
    std::abort();
  for (const QString& line : lines) {
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
      std::abort();
  }
  return 0;
}
