// Writes small PSD files from the public format for the reader's tests:
// header, colour-mode data, resources, layer records with channel data in
// any of the four compressions, document-level blocks and the composite.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QVector>

#include <zlib.h>

namespace PsdFixture {

// Builds PSD data in memory by appending big-endian fields to byte arrays. Channels are encoded by
// LayerInfo, whose result LayerSection wraps, and Document::build joins that with the header, the
// resources and the composite. Lengths are normally taken from the data, while the override and
// adjust fields let a test state a wrong one or supply raw bytes. The remaining helpers make
// sample planes and the bodies of particular blocks.
enum Compression { Raw = 0, PackBits = 1, Zip = 2, ZipPredicted = 3 };

inline void U8(QByteArray& b, int v) { b.append(char(v & 0xFF)); }
// Negative values come out in two's complement: -2 is written as FF FE.
inline void U16(QByteArray& b, int v) {
  U8(b, v >> 8);
  U8(b, v);
}
// The 64-bit parameter lets a test state lengths beyond the signed 32-bit range: 3000000000
// becomes B2 D0 5E 00.
inline void U32(QByteArray& b, qint64 v) {
  U16(b, int((v >> 16) & 0xFFFF));
  U16(b, int(v & 0xFFFF));
}
// Copies exactly four bytes, so the code must have at least that many; short ones are padded with
// spaces by the caller.
inline void Key(QByteArray& b, const char* k) { b.append(k, 4); }
inline void F64(QByteArray& b, double v) {
  quint64 bits;
  memcpy(&bits, &v, 8);
  // Shifting from the top byte down gives big-endian output on any host: 1.0 starts with 3F F0.
  for (int i = 7; i >= 0; --i) U8(b, int(bits >> (8 * i)));
}
// The multiple is counted from base, so a field inside a larger buffer can be padded relative to
// its own start.
inline void PadTo(QByteArray& b, int multiple, int base = 0) {
  while ((b.size() - base) % multiple) U8(b, 0);
}

// One row of PackBits: runs of three or more equal bytes repeat, the rest
// go out as literals of at most 128 bytes.
inline QByteArray PackRow(const QByteArray& row) {
  QByteArray out;
  int i = 0;
  const int n = row.size();
  while (i < n) {
    int run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      // The header byte of a repeat is 257 minus the run: 254 for 3 bytes, 129 for 128.
      U8(out, 257 - run);
      out.append(row[i]);
      i += run;
      continue;
    }
    int start = i, len = 0;
    while (i < n && len < 128) {
      // A literal ends where a run of three begins, leaving that run to the outer loop: A A B B B
      // gives 01 A A, then FE B. The test cannot succeed on the first byte, as such a run was
      // handled above, so a literal has at least one byte.
      if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
      ++i;
      ++len;
    }
    U8(out, len - 1);
    out.append(row.mid(start, len));
  }
  return out;
}

inline QByteArray Deflate(const QByteArray& data) {
  // The worst-case size goes in and compress replaces it with the real one, to which the buffer is
  // then cut.
  uLongf size = compressBound(uLong(data.size()));
  QByteArray out(int(size), 0);
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
           uLong(data.size()));
  out.resize(int(size));
  return out;
}

// Horizontal delta per row, the inverse of the reader's prediction.
inline QByteArray Predict(QByteArray data, int rowWidth, int depth) {
  const int rowBytes = depth == 16 ? 2 * rowWidth : rowWidth;
  for (int r = 0; r + rowBytes <= data.size(); r += rowBytes) {
    uchar* row = reinterpret_cast<uchar*>(data.data()) + r;
    if (depth == 16) {
      // Going right to left keeps the left neighbour unchanged until it has been subtracted: 10,
      // 12, 15 becomes 10, 2, 3.
      for (int x = rowWidth - 1; x >= 1; --x) {
        const unsigned cur = unsigned(row[2 * x]) << 8 | row[2 * x + 1];
        const unsigned prev = unsigned(row[2 * x - 2]) << 8 | row[2 * x - 1];
        // Differences wrap at 16 bits, so 1 after 2 gives FFFF, and adding it back with the same
        // wrap restores 1.
        const unsigned d = (cur - prev) & 0xFFFF;
        row[2 * x] = uchar(d >> 8);
        row[2 * x + 1] = uchar(d);
      }
    } else {
      for (int x = rowWidth - 1; x >= 1; --x) row[x] = uchar(row[x] - row[x - 1]);
    }
  }
  return data;
}

// Encodes planes (each rows x rowBytes bytes) the way the composite stores
// them: one row table and one zlib stream over all planes.
inline QByteArray EncodePlanes(const QVector<QByteArray>& planes, int compression, int rowWidth, int rows,
                               int depth) {
  QByteArray out;
  U16(out, compression);
  QByteArray all;
  for (const QByteArray& p : planes) all.append(p);
  // The row size comes from the first plane, so all planes need the same size. With no rows it is
  // 0, which avoids a division by zero.
  const int rowBytes = rows > 0 && !planes.isEmpty() ? planes[0].size() / rows : 0;
  switch (compression) {
    case Raw: out.append(all); break;
    case PackBits: {
      // The table of packed row lengths for all planes precedes the first row's data: 3 planes of
      // 4 rows give 12 entries, or 24 bytes.
      QByteArray table, data;
      for (const QByteArray& p : planes)
        for (int r = 0; r < rows; ++r) {
          const QByteArray packed = PackRow(p.mid(r * rowBytes, rowBytes));
          U16(table, packed.size());
          data.append(packed);
        }
      out.append(table).append(data);
      break;
    }
    case Zip: out.append(Deflate(all)); break;
    case ZipPredicted: out.append(Deflate(Predict(all, rowWidth, depth))); break;
    // An unknown number writes the compression word and no data.
    default: break;
  }
  return out;
}

struct Channel {
  int id = 0;
  QByteArray plane;  // decoded samples
  int compression = Raw;
  QByteArray encodedOverride;  // when set, written instead of the plane's encoding
  // Any value from 0 up replaces the stated length without changing the data written.
  qint64 lengthOverride = -1;
};

struct Layer {
  int top = 0, left = 0, bottom = 0, right = 0;
  QVector<Channel> channels;
  const char* blendSignature = "8BIM";
  const char* blendKey = "norm";
  int opacity = 255;
  int clipping = 0;
  int flags = 0;
  int filler = 0;
  QByteArray mask;            // mask data after its length field
  // Stays as set when blendRangesData is given, so change both unless the mismatch is wanted.
  qint64 blendRangesLength = 8;  // with the grey range only
  QByteArray blendRangesData;     // when empty: zeros of the stated length
  QByteArray name = "Layer";
  QByteArray info;  // additional information blocks
  // Added to the stated length of the extra data only; the bytes themselves stay the same.
  qint64 extraLengthAdjust = 0;
  // Used to encode the channels and not written in the record, so it should match the depth of the
  // document.
  int depth = 8;
};

// The stated length leaves out the padding: 5 bytes of data give length 5 and 6 bytes written.
inline QByteArray InfoBlock(const char* key, const QByteArray& data) {
  QByteArray b;
  Key(b, "8BIM");
  Key(b, key);
  U32(b, data.size());
  b.append(data);
  PadTo(b, 2);
  return b;
}

inline QByteArray ResourceBlock(int id, const QByteArray& data, const char* signature = "8BIM") {
  QByteArray b;
  Key(b, signature);
  U16(b, id);
  U16(b, 0);  // empty name, padded to even
  U32(b, data.size());
  b.append(data);
  PadTo(b, 2);
  return b;
}

// The rectangle comes first because LayerInfo reads it back to size the mask channel.
inline QByteArray Mask20(int top, int left, int bottom, int right, int color, int flags) {
  QByteArray m;
  U32(m, top);
  U32(m, left);
  U32(m, bottom);
  U32(m, right);
  U8(m, color);
  U8(m, flags);
  U16(m, 0);
  return m;
}

inline QByteArray EncodeChannel(const Channel& c, int rowWidth, int rows, int depth) {
  // The test is for null, so an override that is empty but not null writes no bytes at all, not
  // even a compression word.
  if (!c.encodedOverride.isNull()) return c.encodedOverride;
  return EncodePlanes({c.plane}, c.compression, rowWidth, rows, depth);
}

// Channels are encoded first because the records, which come before all channel data, have to
// state the encoded lengths.
inline QByteArray LayerInfo(const QVector<Layer>& layers, int countOverride = 0) {
  QByteArray records, data;
  QVector<QByteArray> channelData;
  for (const Layer& l : layers) {
    for (const Channel& c : l.channels) {
      // The user mask is sized by the mask's rectangle and not the layer's. This needs at least 16
      // bytes of mask data.
      const bool userMask = c.id == -2 && !l.mask.isEmpty();
      int w = l.right - l.left, h = l.bottom - l.top;
      if (userMask) {
        const QByteArray& m = l.mask;
        auto at = [&](int o) {
          return int(uchar(m[o]) << 24 | uchar(m[o + 1]) << 16 | uchar(m[o + 2]) << 8 | uchar(m[o + 3]));
        };
        h = at(8) - at(0);
        w = at(12) - at(4);
      }
      channelData.append(EncodeChannel(c, w, h, l.depth));
    }
  }
  // Counts through channelData in the order of the first loop; both loops must visit layers and
  // channels alike.
  int k = 0;
  for (const Layer& l : layers) {
    U32(records, l.top);
    U32(records, l.left);
    U32(records, l.bottom);
    U32(records, l.right);
    U16(records, l.channels.size());
    for (const Channel& c : l.channels) {
      U16(records, c.id);
      U32(records, c.lengthOverride >= 0 ? c.lengthOverride : channelData[k].size());
      ++k;
    }
    Key(records, l.blendSignature);
    Key(records, l.blendKey);
    U8(records, l.opacity);
    U8(records, l.clipping);
    U8(records, l.flags);
    U8(records, l.filler);
    QByteArray extra;
    U32(extra, l.mask.size());
    extra.append(l.mask);
    U32(extra, l.blendRangesLength);
    extra.append(l.blendRangesData.isEmpty() ? QByteArray(int(l.blendRangesLength), 0) : l.blendRangesData);
    // Padding counts from the name's length byte: "Layer" takes 1 + 5 = 6 bytes and is padded to
    // 8.
    const int nameStart = extra.size();
    U8(extra, l.name.size());
    extra.append(l.name);
    PadTo(extra, 4, nameStart);
    extra.append(l.info);
    U32(records, extra.size() + l.extraLengthAdjust);
    records.append(extra);
  }
  for (const QByteArray& c : channelData) data.append(c);
  QByteArray body;
  // Zero means no override. A negative count is written in two's complement, which in the format
  // marks the first alpha channel as the merged transparency.
  U16(body, countOverride ? countOverride : layers.size());
  body.append(records).append(data);
  // Padding comes before the length is taken, so here the length includes it, unlike in InfoBlock.
  PadTo(body, 2);
  QByteArray out;
  U32(out, body.size());
  out.append(body);
  return out;
}

// The defaults describe a valid RGB picture of 4 by 3 pixels, so a test sets only what it is
// about.
struct Document {
  int width = 4, height = 3, channels = 3, depth = 8, mode = 3;
  const char* signature = "8BPS";
  int version = 1;
  QByteArray colorModeData;
  QByteArray resources;  // resource blocks
  bool emptyLayerSection = true;
  QByteArray layerSection;  // the whole section body when set (after its length)
  QVector<QByteArray> planes;  // composite planes
  int compression = Raw;
  QByteArray compositeOverride;  // image data section when set

  QByteArray build() const {
    QByteArray b;
    Key(b, signature);
    U16(b, version);
    // Six reserved bytes of the header, which are zero.
    b.append(QByteArray(6, 0));
    U16(b, channels);
    // The format puts height before width.
    U32(b, height);
    U32(b, width);
    U16(b, depth);
    U16(b, mode);
    U32(b, colorModeData.size());
    b.append(colorModeData);
    U32(b, resources.size());
    b.append(resources);
    U32(b, layerSection.size());
    b.append(layerSection);
    if (!compositeOverride.isNull()) {
      b.append(compositeOverride);
    } else {
      // Planes missing from the channel count are added as zeros; surplus ones are written all the
      // same.
      QVector<QByteArray> p = planes;
      // One-bit rows round up to whole bytes, so a width of 10 takes 2.
      const int rowBytes = depth == 1 ? (width + 7) / 8 : width * depth / 8;
      while (p.size() < channels) p.append(QByteArray(rowBytes * height, 0));
      b.append(EncodePlanes(p, compression, width, height, depth));
    }
    return b;
  }
};

// A document whose header claims a composite of the given size while its
// zlib stream holds only a few zero bytes.
inline QByteArray ShortStreamComposite(int width, int height, int channels, int depth, int mode,
                                       int compression = Zip) {
  Document d;
  d.width = width;
  d.height = height;
  d.channels = channels;
  d.depth = depth;
  d.mode = mode;
  U16(d.compositeOverride, compression);
  // The stream is complete but inflates to just 8 bytes, however large the header's picture is.
  d.compositeOverride.append(Deflate(QByteArray(8, 0)));
  return d.build();
}

// Layer and mask section: layer info, an empty global mask, then blocks.
inline QByteArray LayerSection(const QByteArray& layerInfo, const QByteArray& blocks = QByteArray()) {
  QByteArray s = layerInfo;
  // A zero length stands for the global mask. The length of the whole section is added by
  // Document::build.
  U32(s, 0);
  s.append(blocks);
  return s;
}

// A plane of one repeated sample (at depth 16 the value is a 16-bit word).
inline QByteArray Fill(int count, int value, int depth = 8) {
  QByteArray p;
  // The count is in samples, so depth 16 yields twice as many bytes.
  for (int i = 0; i < count; ++i) {
    if (depth == 16)
      U16(p, value);
    else
      U8(p, value);
  }
  return p;
}

// A plane with a little variety so every compression has work to do.
inline QByteArray Pattern(int width, int height, int seed, int depth = 8) {
  QByteArray p;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The left half is constant along a row and gives PackBits runs, while the right half steps
      // by 29 and gives literals. Width 8, seed 1 and row 0 give 37 four times, then 129, 158,
      // 187, 216.
      const int v = (x < width / 2) ? (seed * 37 + y * 11) & 0xFF : (x * 29 + y * 7 + seed * 13) & 0xFF;
      if (depth == 16)
        U16(p, v << 8 | ((x + y) & 0xFF));
      else
        U8(p, v);
    }
  return p;
}

// Resource 1036: a JPEG thumbnail of the image.
inline QByteArray JpegThumbnail(const QImage& image, bool progressive = false) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "JPEG");
  writer.setQuality(95);
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  QByteArray d;
  U32(d, 1);
  U32(d, image.width());
  U32(d, image.height());
  // Rows are stated as padded to 4 bytes: a width of 5 at 24 bits is 120 bits, which rounds up to
  // 16 bytes.
  U32(d, (image.width() * 24 + 31) / 32 * 4);
  U32(d, (image.width() * 24 + 31) / 32 * 4 * image.height());
  U32(d, jpeg.size());
  U16(d, 24);
  U16(d, 1);
  d.append(jpeg);
  return d;
}

// Descriptor pieces.
inline void UnicodeString(QByteArray& b, const QString& s) {
  // The count is in UTF-16 units, so a character outside the basic plane counts as two.
  U32(b, s.size());
  for (QChar c : s) U16(b, c.unicode());
}
inline QByteArray RgbColorObject(double r, double g, double bl, const char* first = "Rd  ") {
  QByteArray b;
  UnicodeString(b, QString());
  U32(b, 0);
  Key(b, "RGBC");
  U32(b, 3);
  // Values go by position, not by key: with "Grn " first, r is written under "Grn ", g under "Rd
  // " and bl under "Bl  ". This lets a test change the key order.
  const char* keys[3] = {first, strcmp(first, "Rd  ") == 0 ? "Grn " : "Rd  ", "Bl  "};
  const double values[3] = {r, g, bl};
  for (int i = 0; i < 3; ++i) {
    U32(b, 0);
    Key(b, keys[i]);
    Key(b, "doub");
    F64(b, values[i]);
  }
  return b;
}

// The body is a version and a descriptor with one item; the version is a parameter so that a test
// can send another.
inline QByteArray SolidColorFill(double r, double g, double b, int version = 16) {
  QByteArray d;
  U32(d, version);
  UnicodeString(d, QString());
  U32(d, 0);
  Key(d, "null");
  U32(d, 1);
  U32(d, 0);
  Key(d, "Clr ");
  Key(d, "Objc");
  d.append(RgbColorObject(r, g, b));
  return d;
}

inline QByteArray TypeTool(const QString& text, int index = 3) {
  QByteArray d;
  U16(d, 1);
  // Entries 0 and 3 are 1 and the rest 0, which is the identity transform.
  for (int i = 0; i < 6; ++i) F64(d, i == 0 || i == 3 ? 1.0 : 0.0);
  U16(d, 50);
  U32(d, 16);
  UnicodeString(d, QString());
  U32(d, 0);
  Key(d, "TxLr");
  // Must equal the number of items written below: text, index, orientation and one extra.
  U32(d, 4);
  U32(d, 0);
  Key(d, "Txt ");
  Key(d, "TEXT");
  UnicodeString(d, text);
  // A key that is not four characters long is preceded by its length, here 9.
  U32(d, 9);
  d.append("TextIndex");
  Key(d, "long");
  U32(d, index);
  U32(d, 0);
  Key(d, "Ornt");
  Key(d, "enum");
  U32(d, 0);
  Key(d, "Ornt");
  U32(d, 0);
  Key(d, "Hrzn");
  // A key the reader does not look for, so its value has to be skipped by type.
  U32(d, 5);
  d.append("Other");
  Key(d, "doub");
  F64(d, 2.5);
  return d;
}

inline QByteArray SectionDivider(int type, const char* blend = nullptr) {
  QByteArray d;
  U32(d, type);
  // Without a blend key the block is the 4-byte type alone; with one it is 12 bytes.
  if (blend) {
    Key(d, "8BIM");
    Key(d, blend);
  }
  return d;
}

}  // namespace PsdFixture
