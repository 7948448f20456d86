// Any body may come back from the cloud service: the envelope must read
// without a crash, and a reply is never a success and a refusal at once.
#include "http/CloudReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CloudReply reply =
      CloudReply::fromBody(QByteArray(reinterpret_cast<const char*>(data), int(size)));
  if (reply.succeeded() && reply.refused())
    std::abort();
  return 0;
}
