// Any datagram may arrive on the discovery port: a reply must parse without
// a crash, and an accepted one names the server by the sender's address.
#include "IpOutput/ZnNetworkDiscovery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray datagram(reinterpret_cast<const char*>(data), int(size));
  const QHostAddress sender(QStringLiteral("127.0.0.1"));
  networkEndpoint endpoint;
  if (!ZnNetworkDiscovery::ParseServerReply(datagram, sender, 42, &endpoint))
    return 0;
  if (endpoint.address != sender || endpoint.lastSeenMs != 42 ||
      !endpoint.displayText.startsWith(QStringLiteral("127.0.0.1(")))
    std::abort();
  return 0;
}
