// Feeds arbitrary bytes from a CG server through the frame reader, in
// pieces whose sizes the input chooses, and every frame through the message
// parser.
#include "IpOutput/ZnCGFrameReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  // The first byte sets the piece size, as TCP cuts a stream anywhere.
  const size_t piece = size_t(data[0] % 61) + 1;
  ZnCGFrameReader reader;
  QByteArray payload;
  for (size_t at = 1; at < size; at += piece) {
    const size_t n = std::min(piece, size - at);
    reader.Append(QByteArray(reinterpret_cast<const char*>(data + at), int(n)));
    for (;;) {
      const ZnCGFrameReader::Status status = reader.Next(&payload);
      if (status == ZnCGFrameReader::TooLarge)
        return 0;
      if (status == ZnCGFrameReader::NeedMore)
        break;
      QJsonObject message;
      ZnCGFrameReader::ParsePayload(payload, &message);
    }
  }
  return 0;
}
