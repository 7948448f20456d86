// Fuzz target of the feed parser: any bytes as the body of a feed.
#include "requestData/RssFeedParser.h"
#include "requestData/XDataTableBuild.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XDataTableBuild table;
  QString error;
  RssFeedParser::parse(QByteArray(reinterpret_cast<const char*>(data), int(size)), &table, &error);
  return 0;
}
