/*
 * Turns a list of pictures into one length-prefixed byte string and back. Encoding builds a list
 * of pieces, which Encode joins into a single array. Both public decoders run the same loop and
 * differ only in whether file bytes are copied or viewed.
 */
#include "ImageBlob.h"

#include "MySerialReader.h"
#include "PoolIo.h"

namespace ZnCG_NS {

namespace {

using PoolIo::AppendUInt32;

void AppendBlock(QByteArray& out, const QByteArray& block) {
  AppendUInt32(out, quint32(block.size()));
  out.append(block);
}

}  // namespace

QByteArray ImageBlob::Encode(const QList<CGImgInfo>& images) {
  return PoolIo::Join(EncodePieces(images));
}

QList<QByteArray> ImageBlob::EncodePieces(const QList<CGImgInfo>& images) {
  QList<QByteArray> pieces;
  QByteArray frame;
  AppendUInt32(frame, quint32(images.size()));
  for (const CGImgInfo& image : images) {
    AppendBlock(frame, image.name.toUtf8());
    AppendBlock(frame, image.format.toLower().toUtf8());
    AppendUInt32(frame, 0);
    AppendUInt32(frame, quint32(image.bytes.size()));
    // The count shares the first picture's frame, so two pictures give four pieces: frame, file,
    // frame, file.
    pieces.append(frame);
    pieces.append(image.bytes);
    frame.clear();
  }
  if (!frame.isEmpty())
    pieces.append(frame);  // no images: the count alone
  return pieces;
}

bool ImageBlob::Decode(const QByteArray& blob, QList<CGImgInfo>* out) {
  return decode(blob, out, false);
}

bool ImageBlob::DecodeInPlace(const QByteArray& blob, QList<CGImgInfo>* out) {
  return decode(blob, out, true);
}

bool ImageBlob::decode(const QByteArray& blob, QList<CGImgInfo>* out, bool inPlace) {
  MySerialReader reader(blob);
  const quint32 count = reader.ReadUInt32();
  QList<CGImgInfo> images;
  // A damaged count of billions does not run that long: the first read past the end clears Ok()
  // and stops the loop.
  for (quint32 i = 0; i < count && reader.Ok(); ++i) {
    CGImgInfo image;
    image.name = QString::fromUtf8(reader.Read(reader.ReadUInt32()));
    image.format = QString::fromUtf8(reader.Read(reader.ReadUInt32()));
    reader.ReadUInt32();  // reserved
    const quint32 length = reader.ReadUInt32();
    image.bytes = inPlace ? reader.View(length) : reader.Read(length);
    if (reader.Ok())
      images.append(image);
  }
  if (!reader.Ok())
    return false;
  // Assigned only after every record has been read, so a failure part way leaves the caller's list
  // alone.
  if (out)
    *out = images;
  return true;
}

}  // namespace ZnCG_NS
