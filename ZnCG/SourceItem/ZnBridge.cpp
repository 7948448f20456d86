/*
 * Turns each XdataHeaders call into a signal carrying the same string.
 */
#include "ZnBridge.h"

ZnBridge* ZnBridge::instance() {
  return ZnPlatform::ProcessObject<ZnBridge>::Get([] { return new ZnBridge; });
}

void ZnBridge::XdataHeaders(const QString& headers) {
  emit SignalXdataHeaders(headers);
}
