#include "ZnBridge.h"

ZnBridge* ZnBridge::instance() {
  static ZnBridge* bridge = new ZnBridge();
  return bridge;
}

void ZnBridge::XdataHeaders(const QString& headers) {
  emit SignalXdataHeaders(headers);
}
