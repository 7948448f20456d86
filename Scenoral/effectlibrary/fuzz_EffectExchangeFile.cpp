// Feeds arbitrary bytes to the exchange-file reader in both formats, and the
// same bytes as one stored effect, then touches what it accepted.
#include "effectlibrary/EffectExchangeFile.h"

#include <QJsonArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  volatile int sink = 0;
  for (auto format : {EffectExchangeFile::Cgef, EffectExchangeFile::Cgdb}) {
    const EffectExchangeFile::Contents contents = EffectExchangeFile::Read(bytes, format);
    for (const EffectExchangeFile::Entry& entry : contents.effects)
      sink = sink + entry.name.size() + entry.effect.value(QStringLiteral("move")).toArray().size();
    sink = sink + contents.problems.size();
  }
  sink = sink + EffectExchangeFile::Decode(bytes.toBase64()).size();
  (void)sink;
  return 0;
}
