#pragma once

#include "ZnCGNamespace.h"

#include <QByteArray>
#include <QList>

namespace ZnCG_NS {

// The payload of still-image (type 0) and image-sequence (type 1) pool
// entries: a count, then per picture its name, format and encoded file.
class ZNCG_EXPORT ImageBlob {
 public:
  // Formats are written in lower case.
  static QByteArray Encode(const QList<CGImgInfo>& images);
  // The same bytes in pieces: each file uncopied, between the small pieces
  // that frame it.
  static QList<QByteArray> EncodePieces(const QList<CGImgInfo>& images);
  // Reads every record; false (and out untouched) when the blob is damaged or
  // truncated, so a layer keeps what it showed before.
  static bool Decode(const QByteArray& blob, QList<CGImgInfo>* out);
  // The same, with each record's file referring to blob's memory instead of
  // a copy: valid while that memory is.
  static bool DecodeInPlace(const QByteArray& blob, QList<CGImgInfo>* out);

 private:
  static bool decode(const QByteArray& blob, QList<CGImgInfo>* out, bool inPlace);
};

}  // namespace ZnCG_NS
