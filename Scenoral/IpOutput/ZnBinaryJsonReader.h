#pragma once

#include <QByteArray>
#include <QJsonDocument>

// Reads a document in Qt 5's binary JSON form (what QJsonDocument::
// toBinaryData writes) with every offset and length checked against the
// bytes present. Qt's own reader trusts a size field that wraps around, so
// bytes from outside must come through here. Bytes after the document are
// ignored, as the protocol appends raw data to some documents.
class ZnBinaryJsonReader {
 public:
  // Containers nested deeper than this are refused rather than recursed
  // into; so are documents with more values than 4-byte words.
  static constexpr int kMaxDepth = 64;

  // False, with *document untouched, when data holds no well-formed
  // document.
  static bool Read(const QByteArray& data, QJsonDocument* document);
};
