// The PSD reader over files written by the fixture generator from the public
// format, damaged variants of them, and files written by ImageMagick.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "psd/PsdReader.h"
#include "psd/PsdRender.h"
#include "psd/testdata/PeakResident.h"
#include "psd/testdata/PsdFixtureWriter.h"

using namespace PsdFixture;

namespace {

// Deleter that lets unique_ptr release a document through PsdFreeDocument instead of delete.
// unique_ptr does not call its deleter on a null pointer, so a refused load that leaves no
// document needs no special case in the tests.
struct DocFree {
  void operator()(PsdDocument* d) const { PsdFreeDocument(d); }
};
using DocPtr = std::unique_ptr<PsdDocument, DocFree>;

// A plain RGB document of 4 x 3 pixels with distinct planes.
Document BaseRgb(int compression = Raw) {
  // Only the planes and the compression are set here; size, depth, mode and channel count come
  // from the defaults of Document, which must stay in step with 4 x 3 planes. The seeds 1, 2 and 3
  // keep red, green and blue apart, so a swapped or shifted plane shows up in a comparison.
  Document d;
  d.planes = {Pattern(4, 3, 1), Pattern(4, 3, 2), Pattern(4, 3, 3)};
  d.compression = compression;
  return d;
}

// Builds a layer whose channels stand in the order alpha, red, green, blue. Tests address channels
// by position: with alpha, channels[1] is red and channels[3] is blue; without it, red is
// channels[0]. The seeds, 9 for alpha and 4 to 6 for the colours, are repeated by tests that work
// out expected pixels.
Layer RgbLayer(int top, int left, int bottom, int right, int compression = Raw, int depth = 8,
               bool alpha = true) {
  Layer l;
  l.top = top;
  l.left = left;
  l.bottom = bottom;
  l.right = right;
  l.depth = depth;
  const int w = right - left, h = bottom - top;
  if (alpha)
    l.channels.append({-1, Pattern(w, h, 9, depth), compression, {}, -1});
  for (int c = 0; c < 3; ++c)
    l.channels.append({c, Pattern(w, h, c + 4, depth), compression, {}, -1});
  return l;
}

// Puts the layers, and after them optional tagged blocks, on top of the 4 x 3 base document. The
// composite therefore stays valid whatever the layers hold, and a refusal can be put down to the
// layer section.
Document WithLayers(const QVector<Layer>& layers, const QByteArray& blocks = QByteArray()) {
  Document d = BaseRgb();
  d.layerSection = LayerSection(LayerInfo(layers), blocks);
  return d;
}

// Writes a colour as five big-endian words, 10 bytes: the space, then four components. Components
// take the full 16 bits, so a value meant to come out as 0x11 is passed as 0x1100, as oldEffects
// does.
QByteArray ColorRecord(int space, int c0, int c1, int c2, int c3 = 0) {
  QByteArray b;
  U16(b, space);
  U16(b, c0);
  U16(b, c1);
  U16(b, c2);
  U16(b, c3);
  return b;
}

// Writes the 28-byte thumbnail header, six 32-bit values and two 16-bit ones, and then the stream.
// The header states 2 x 2 pixels whatever picture follows; cmykJpegThumbnail still reads pixel 15
// of a 4 x 4 one. A sizeOverride of 0 or more replaces the stated stream length, to claim more
// bytes than there are.
QByteArray Thumbnail(int format, int bits, const QByteArray& jpeg, qint64 sizeOverride = -1) {
  QByteArray d;
  U32(d, format);
  U32(d, 2);
  U32(d, 2);
  U32(d, 8);
  U32(d, 16);
  U32(d, sizeOverride >= 0 ? sizeOverride : jpeg.size());
  U16(d, bits);
  U16(d, 1);
  d.append(jpeg);
  return d;
}

// Assembles one pattern from the inside out, since an outer length can be written only once its
// content is complete: channel, channel list, pattern. The number of planes is free and need not
// suit the mode, which patterns uses to hand over surplus channels.
QByteArray PatternBlock(int version, int mode, int width, int height,
                        const QVector<QByteArray>& planes) {
  QByteArray p;
  U32(p, version);
  U32(p, mode);
  U16(p, height);
  U16(p, width);
  UnicodeString(p, "pat");
  U8(p, 3);
  p.append("id1");
  QByteArray list;
  U32(list, 0);
  U32(list, 0);
  U32(list, height);
  U32(list, width);
  U32(list, planes.size());
  // The length before a channel covers its 23 bytes of fields plus the samples. A 2 x 2 plane thus
  // gets a length of 27, and the flag and the length itself add 8 bytes outside that count.
  for (const QByteArray& plane : planes) {
    QByteArray ch;
    U32(ch, 8);
    U32(ch, 0);
    U32(ch, 0);
    U32(ch, height);
    U32(ch, width);
    U16(ch, 8);
    U8(ch, 0);
    ch.append(plane);
    U32(list, 1);
    U32(list, ch.size());
    list.append(ch);
  }
  U32(p, 3);
  U32(p, list.size());
  p.append(list);
  QByteArray out;
  // The length is taken before padding, so the filler bytes lie outside it. A reader that steps by
  // the length alone would miss the start of the next pattern whenever the length is not a
  // multiple of 4.
  U32(out, p.size());
  out.append(p);
  PadTo(out, 4);
  return out;
}

// Opens the given number of descriptors inside one another. Each level has a single item, "nest",
// whose "Objc" type announces a further descriptor, and the bytes stop after the last
// announcement. Nothing closes the chain, so a reader that follows it by recursion goes as deep as
// the count asks.
QByteArray NestedDescriptor(int depth) {
  QByteArray b;
  for (int i = 0; i < depth; ++i) {
    UnicodeString(b, QString());
    U32(b, 0);
    Key(b, "null");
    U32(b, 1);
    U32(b, 0);
    Key(b, "nest");
    Key(b, "Objc");
  }
  return b;
}

}  // namespace

// Most tests build a file in memory, change one thing, write it to the temporary directory and
// load it through the public entry point. Tests with a _data partner run once for each row of that
// table. Expected statuses appear partly as plain numbers and partly as kPsd constants.
class tst_PsdReader : public QObject {
  Q_OBJECT

 private:
  // The directory and its files go away with the test object. The index gives each written file a
  // name of its own, so a later write cannot change a file that a Stream still has open.
  QTemporaryDir m_dir;
  int m_fileIndex = 0;

  // Returns the path as encoded bytes because the reader takes a char pointer, or an empty array
  // if the file could not be opened. The QFile closes on return, which flushes it, so the reader
  // finds the complete content.
  QByteArray writeFile(const QByteArray& bytes) {
    const QString path = m_dir.filePath(QStringLiteral("f%1.psd").arg(m_fileIndex++));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
      return QByteArray();
    f.write(bytes);
    return QFile::encodeName(path);
  }

  // Hands over whatever PsdLoad left in raw, on failure too, so a test can check that a refusal
  // yields no document. The reset also frees the document the DocPtr held before; pointers into
  // that one are dead after a second load.
  PsdStatus load(const QByteArray& bytes, DocPtr* doc, int tag = kPsdLoadWhole) {
    const QByteArray path = writeFile(bytes);
    PsdDocument* raw = nullptr;
    const PsdStatus status = PsdLoad(&raw, path.constData(), tag);
    doc->reset(raw);
    return status;
  }

  // A document over the given bytes with only its stream open.
  struct Stream {
    // Zeroed so that the buffer state starts empty; only the file handle and the size are then
    // filled in. The destructor closes the stream and frees nothing else, so records that a test
    // reads through doc stay the test's own to free.
    PsdDocument doc = {};
    explicit Stream(const QByteArray& path, qint64 size) {
      doc.file = PsdOpenFile(path.constData());
      doc.fileSize = int32_t(size);
    }
    ~Stream() { PsdCloseStream(&doc); }
  };

 private slots:
  // Qt Test runs this first and skips the test functions if it fails, so the others can rely on
  // the directory being there.
  void initTestCase() { QVERIFY(m_dir.isValid()); }

  void entryPoints() {
    // A pointer value that is recognisable but is not a document. It is only compared, to show
    // that a call refused for its null path leaves the caller's pointer as it was.
    PsdDocument* doc = reinterpret_cast<PsdDocument*>(this);
    QCOMPARE(PsdLoad(nullptr, "x", 0), int(kPsdNoResultPlace));
    QCOMPARE(PsdLoad(&doc, nullptr, 0), int(kPsdNoFile));
    QCOMPARE(doc, reinterpret_cast<PsdDocument*>(this));
    QCOMPARE(PsdLoad(&doc, m_dir.filePath("missing.psd").toLocal8Bit().constData(), 0),
             int(kPsdNoFile));
    QCOMPARE(PsdFreeDocument(nullptr), int(kPsdNoResultPlace));
    QCOMPARE(PsdLoadExif(&doc, "x"), int(kPsdNotRead));
    DocPtr loaded;
    QCOMPARE(load(BaseRgb().build(), &loaded), 0);
    QVERIFY(loaded);
    // After a successful load the file is closed and the read buffer released, so the document
    // keeps its decoded data without holding on to the stream.
    QVERIFY(!loaded->file);
    QVERIFY(!loaded->readBuffer);
  }

  // 9000 bytes are more than two buffers of 4096, so reads can end on a buffer edge, pass it and
  // run into the end of the file. The value i * 7 differs between neighbours, so a position off by
  // one is noticed.
  void streamReads() {
    QByteArray bytes(9000, 0);
    for (int i = 0; i < bytes.size(); ++i)
      bytes[i] = char(i * 7);
    const QByteArray path = writeFile(bytes);
    QByteArray out(9000, 0);
    {
      Stream s(path, bytes.size());
      // A request of exactly 4096 bytes still goes through the buffer: it is filled completely and
      // then used up, with fill and position both at 4096.
      QCOMPARE(PsdRead(&s.doc, out.data(), 4096), 4096);
      QCOMPARE(s.doc.bufferFill, 4096);
      QCOMPARE(s.doc.bufferPos, 4096);
      QCOMPARE(PsdRead(&s.doc, out.data(), -1), int(kPsdInvalid));
      QCOMPARE(PsdSkip(&s.doc, -1), int(kPsdInvalid));
      // The refused negative read and skip have not moved the stream, so the next word comes from
      // bytes 4096 and 4097. These hold 0x00 and 0x07, as 4096 * 7 is a multiple of 256, and the
      // high byte comes first.
      QCOMPARE(PsdReadU16(&s.doc), quint16(uchar(bytes[4096]) << 8 | uchar(bytes[4097])));
      // Skips stop at the end of the file and reads there give zeros.
      QCOMPARE(PsdSkip(&s.doc, 100000), 9000 - 4098);
      QCOMPARE(PsdReadU32(&s.doc), 0u);
      // The read past the end did not add to the count: consumed stays at the file size and does
      // not run on to 9004.
      QCOMPARE(s.doc.consumed, 9000);
    }
    Stream s(path, bytes.size());
    // One byte more than the buffer holds: such a read goes straight to the caller's memory and
    // leaves the buffer empty. Together with the 4096-byte read above it pins down where the two
    // paths part.
    QCOMPARE(PsdRead(&s.doc, out.data(), 4097), 4097);
    QCOMPARE(s.doc.bufferFill, 0);
    QCOMPARE(out.left(4097), bytes.left(4097));
    // Going back must also work after a read that bypassed the buffer. Byte 10 holds 70, so a
    // stream left at its old position would not match.
    PsdRewindTo(&s.doc, 10);
    QCOMPARE(int(PsdReadU8(&s.doc)), int(uchar(bytes[10])));
  }

  // Some writers state the layer section one byte short of what they put
  // in it; the image data still starts where the stated length ends.
  void sectionLengthOneShort() {
    Document d = WithLayers({RgbLayer(0, 0, 2, 2)});
    // The lengths inside the section were worked out before this cut and are not adjusted, so they
    // no longer agree with the number of bytes that are there.
    d.layerSection.chop(1);
    DocPtr doc;
    QCOMPARE(load(d.build(), &doc), 0);
    QCOMPARE(int(doc->layerCount), 1);
    const QByteArray r = Pattern(4, 3, 1);
    // Pixel 11 is the last of the 4 x 3 composite. Had the reader begun the image data one byte
    // early or late, the red sample here would come from a neighbouring position or the next
    // plane.
    QCOMPARE((doc->compositePixels[11] >> 16) & 0xFF, quint32(uchar(r[11])));
  }

  // Each row is a file with one thing changed, the load tag and the status it must give. Rows with
  // status 0 sit next to refused ones to show that the change itself, and not the fixture around
  // it, causes the refusal.
  void refusals_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("status");
    // Builds the file at the moment of the call, so the caller may go on changing or reassigning
    // the same Document for the next row. The tag comes last here, to be left out when it is 0,
    // but goes into the table before the status.
    auto row = [](const char* name, const Document& d, int status, int tag = 0) {
      QTest::newRow(name) << d.build() << tag << status;
    };
    QTest::newRow("empty file") << QByteArray() << 0 << -5;
    // The file header is 26 bytes long, so 20 bytes end in the middle of the width field. Being
    // cut off gives the same status as an empty file.
    QTest::newRow("short header") << BaseRgb().build().left(20) << 0 << -5;
    Document d = BaseRgb();
    d.signature = "8BPX";
    row("signature", d, -200);
    d = BaseRgb();
    d.version = 2;
    row("version 2", d, -201);
    struct HeaderCase {
      const char* name;
      int width, height, channels, depth, mode;
    };
    // Most values lie just outside what the format allows: it permits up to 30000 pixels a side
    // and 56 channels, so 30001 and 57 are the first values beyond. The base document is taken
    // afresh for each case, so one bad field is not carried into the next.
    const HeaderCase headers[] = {{"height 0", 4, 0, 3, 8, 3},   {"width 30001", 30001, 3, 3, 8, 3},
                                  {"channels 0", 4, 3, 0, 8, 3}, {"channels 57", 4, 3, 57, 8, 3},
                                  {"depth 32", 4, 3, 3, 32, 3},  {"mode 5", 4, 3, 3, 8, 5},
                                  {"mode 10", 4, 3, 3, 8, 10}};
    for (const HeaderCase& h : headers) {
      d = BaseRgb();
      d.width = h.width;
      d.height = h.height;
      d.channels = h.channels;
      d.depth = h.depth;
      d.mode = h.mode;
      d.compositeOverride = QByteArray("");
      row(h.name, d, -10);
    }
    // The 10-byte colour record is followed by the opacity as a word. The value 101 is the first
    // above 100 percent.
    QByteArray opacity = ColorRecord(0, 0, 0, 0);
    U16(opacity, 101);
    U16(opacity, 0);
    struct ResourceCase {
      const char* name;
      QByteArray block;
      int status;
      int tag;
    };
    // Cuts off the 28-byte header that Thumbnail writes itself, leaving the bare JPEG stream. The
    // rows below can then pair a good stream with a header that is wrong in one field.
    const QByteArray jpeg = JpegThumbnail(QImage(2, 2, QImage::Format_RGB32)).mid(28);
    // The same raw thumbnail block is used three times: the load with tag 0 refuses it, while
    // loads of only the composite or only the layers succeed because they do not judge the
    // thumbnail. The last row states 5000 bytes more than the block holds.
    const ResourceCase resources[] = {
        {"resource signature", ResourceBlock(1005, QByteArray(16, 0), "8BIX"), -400, 0},
        {"display opacity 101", ResourceBlock(1007, opacity), -12, 0},
        {"rights flag 2", ResourceBlock(1034, QByteArray(1, 2)), -12, 0},
        {"effects visible 2", ResourceBlock(1042, QByteArray(1, 2)), -12, 0},
        {"raw thumbnail", ResourceBlock(1036, Thumbnail(0, 24, QByteArray(16, 0))), -12, 0},
        {"raw thumbnail, composite only", ResourceBlock(1036, Thumbnail(0, 24, QByteArray(16, 0))),
         0, 3},
        {"raw thumbnail, layers only", ResourceBlock(1036, Thumbnail(0, 24, QByteArray(16, 0))), 0,
         2},
        {"thumbnail format 2", ResourceBlock(1036, Thumbnail(2, 24, jpeg)), -12, 0},
        {"thumbnail 16 bits", ResourceBlock(1036, Thumbnail(1, 16, jpeg)), -12, 0},
        {"thumbnail not a jpeg", ResourceBlock(1036, Thumbnail(1, 24, QByteArray(40, 'x'))), -401,
         0},
        {"thumbnail cut short", ResourceBlock(1036, Thumbnail(1, 24, jpeg, jpeg.size() + 5000)),
         -401, 0},
    };
    for (const ResourceCase& r : resources) {
      d = BaseRgb();
      d.resources = r.block;
      row(r.name, d, r.status, r.tag);
    }
    struct LayerCase {
      const char* name;
      Layer layer;
      int status;
    };
    QVector<LayerCase> layers;
    Layer l = RgbLayer(0, 0, 2, 2);
    // The unchanged layer must load, or the refusals below would prove nothing. The append stores
    // a copy, so l can be altered for the next row without touching this one.
    layers.append({"valid layer", l, 0});
    l.blendSignature = "8BIX";
    layers.append({"blend signature", l, -500});
    l = RgbLayer(0, 0, 2, 2);
    l.filler = 1;
    layers.append({"filler", l, -13});
    l = RgbLayer(0, 0, 2, 2);
    // 16 bytes match neither of the mask lengths that load elsewhere in these tests, 20 and 36, so
    // the length alone is enough for a refusal.
    l.mask = QByteArray(16, 0);
    layers.append({"mask length 16", l, -13});
    l = RgbLayer(0, 0, 2, 2);
    l.mask = Mask20(0, 0, 1, 1, 7, 0);
    layers.append({"mask colour 7", l, -13});
    l = RgbLayer(0, 0, 2, 2);
    l.info = InfoBlock("lyid", QByteArray(4, 0)).replace(0, 4, "8BIX");
    layers.append({"info signature", l, -528});
    l = RgbLayer(0, 0, 2, 2);
    l.extraLengthAdjust = -1;
    layers.append({"extra data overrun", l, -13});
    l = RgbLayer(0, 0, 2, 2);
    // Empty blocks make the number of entries the only thing that varies. Nineteen load; l is
    // deliberately not reset before the next block is added, so the following row has exactly one
    // more and is refused.
    for (int i = 0; i < 19; ++i)
      l.info += InfoBlock("nvrt", QByteArray());
    layers.append({"nineteen entries", l, 0});
    l.info += InfoBlock("nvrt", QByteArray());
    layers.append({"twenty entries", l, -13});
    l = RgbLayer(0, 0, 2, 2);
    l.channels[1].lengthOverride = 5000;
    layers.append({"channel data short", l, -5});
    l = RgbLayer(0, 0, 2, 2);
    {
      // Two rows of 2 packed bytes each. The first, 00 01, is a header for one literal and that
      // literal, so it unpacks to 1 sample where the layer is 2 wide. A row that does not come out
      // at its full width is refused instead of being filled up.
      QByteArray bad;
      U16(bad, PackBits);
      U16(bad, 2);
      U16(bad, 2);
      bad.append(QByteArray::fromHex("0001020001"));
      l.channels[1].encodedOverride = bad;
    }
    layers.append({"packbits wrong size", l, -13});
    l = RgbLayer(0, 0, 2, 2);
    // The compression word is 5, and the four bytes after it are as many as the 2 x 2 plane needs.
    // Only the word is at fault, not the amount of data.
    l.channels[1].encodedOverride = QByteArray::fromHex("000500000000");
    layers.append({"channel compression 5", l, -13});
    l = RgbLayer(0, 0, 2, 2);
    l.info = InfoBlock("SoCo", SolidColorFill(1, 2, 3, 15));
    layers.append({"solid fill version", l, -525});
    l = RgbLayer(0, 0, 2, 2);
    // 2 bytes of version and 290 of data make 292, the length of a correct levels record, so the
    // refusal rests on the version and not on the size.
    l.info = InfoBlock("levl", QByteArray::fromHex("0001") + QByteArray(290, 0));
    layers.append({"levels version", l, -503});
    l = RgbLayer(0, 0, 2, 2);
    // Version 0, one effect, the signature 8BIM and then the key "xxxx". Inside the effects record
    // an unknown key is refused, while an unknown key among a layer's blocks is passed over, as
    // infoBlocks shows.
    l.info = InfoBlock("lrFX", QByteArray::fromHex("000000013842494d78787878"));
    layers.append({"effects key", l, -13});
    l = RgbLayer(0, 0, 2, 2);
    l.info = InfoBlock("lrFX", QByteArray::fromHex("00010000"));
    layers.append({"effects version", l, -516});
    l = RgbLayer(0, 0, 2, 2);
    l.channels.removeLast();
    layers.append({"missing colour channel", l, -13});
    l = RgbLayer(0, 0, 2, 2);
    l.channels[0].id = 7;
    layers.append({"unknown channel id", l, -13});
    for (const LayerCase& c : layers)
      row(c.name, WithLayers({c.layer}), c.status);
    d = BaseRgb();
    // Layer information of 2 bytes that hold a count of 0. This is refused, unlike a length of 0,
    // which means that there is no layer information and occurs in secondLayerBlockReplacesFirst.
    d.layerSection = LayerSection(QByteArray::fromHex("000000020000"));
    row("layer count 0", d, -13);
    d = BaseRgb();
    QByteArray noChannels;
    U32(noChannels, 18);
    U16(noChannels, 1);
    noChannels.append(QByteArray(16, 0));
    noChannels.append(QByteArray(2, 0));
    d.layerSection = LayerSection(noChannels);
    row("channel count 0", d, -13);
    d = WithLayers({RgbLayer(0, 0, 2, 2)}, InfoBlock("Patt", PatternBlock(2, 3, 2, 2, {})));
    row("pattern version", d, -531);
    d = BaseRgb();
    // Three raw planes of 4 x 3 take 36 bytes, and 10 follow the compression word. The composite
    // rows below supply the full 36 bytes, so their refusals come from the compression word and
    // the stream content.
    d.compositeOverride = QByteArray::fromHex("0000") + QByteArray(10, 0);
    row("raw composite beyond file", d, -14);
    d = BaseRgb();
    d.compositeOverride = QByteArray::fromHex("0004") + QByteArray(36, 0);
    row("composite compression 4", d, -14);
    d = BaseRgb();
    d.compositeOverride = QByteArray::fromHex("0002") + QByteArray(36, 'z');
    row("composite zip garbage", d, -101);
    d = BaseRgb();
    // One bit per pixel makes a row of 4 pixels one byte. PackBits begins with a length word for
    // each of the 3 rows; all of them are zero here, so the rows have no packed data to fill that
    // byte.
    d.depth = 1;
    d.mode = 0;
    d.channels = 1;
    d.compositeOverride = QByteArray::fromHex("0001") + QByteArray(20, 0);
    row("packbits at depth 1 without rows", d, -14);
  }

  void refusals() {
    QFETCH(QByteArray, file);
    QFETCH(int, tag);
    QFETCH(int, status);
    DocPtr doc;
    QCOMPARE(load(file, &doc, tag), status);
    // Success and a document go together: a refusal at any stage must leave a null pointer and not
    // a half-filled document.
    QCOMPARE(bool(doc), status == 0);
  }

  // Lists the content of a single tagged block and the status it gives when attached to a layer.
  // Many rows keep the length right and alter one field, so the different negative numbers show
  // which check refused the block.
  void infoBlocks_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("status");
    auto hex = [](const char* h) { return QByteArray::fromHex(h); };
    // The version and then 29 records of five words: 0, 255, 0, 255 and 100. That makes 2 + 29 *
    // 10 = 292 bytes, which is why two more bytes without a signature count as a length mismatch.
    QByteArray levels = hex("0002");
    for (int i = 0; i < 29; ++i)
      levels += hex("000000FF000000FF0064");
    QByteArray badGamma = levels;
    // The first record starts at offset 2 and its gamma is the fifth word, at offsets 10 and 11.
    // Clearing byte 11 turns 0x0064 into 0.
    badGamma[11] = 0;
    // A leading byte, version 1, a channel word of 1, then a curve of 2 points, (0, 0) and (255,
    // 255). The version occupies bytes 1 and 2, so a row below can change it by replacing the
    // first three bytes.
    const QByteArray curve = hex("0000010000000100020000000000FF00FF");
    QByteArray twentyPoints = hex("000001000000010014");
    for (int i = 0; i < 20; ++i)
      twentyPoints += hex("00000000");
    QByteArray balance = hex("000000000000000000000000000000000000") + hex("0001");
    // Byte 3 is the low half of the second word, so that word becomes 150 while the other
    // adjustments stay 0. It lies outside the range of -100 to 100.
    QByteArray balance150 = balance;
    balance150[3] = char(150);
    // A gradient fill descriptor that is well formed but whose one item has the key "Xxxx". It
    // shows that the fill reader refuses keys it does not know rather than skipping their values.
    QByteArray gradientUnknown;
    U32(gradientUnknown, 16);
    UnicodeString(gradientUnknown, QString());
    U32(gradientUnknown, 0);
    Key(gradientUnknown, "GdFl");
    U32(gradientUnknown, 1);
    U32(gradientUnknown, 0);
    Key(gradientUnknown, "Xxxx");
    Key(gradientUnknown, "bool");
    U8(gradientUnknown, 1);
    struct Case {
      const char* name;
      const char* key;
      QByteArray data;
      int status;
    };
    // An extension at the end is optional, but once present it must agree with the main part.
    // Levels need a total of 0x1D, or 29, and 28 is refused; a curves extension must repeat the
    // curve, so a last byte of FE instead of FF is refused as well.
    const Case cases[] = {
        {"levels without extension", "levl", levels, 0},
        {"levels extension of 29", "levl", levels + "Lvls" + hex("0003001D"), 0},
        {"levels extension of 28", "levl", levels + "Lvls" + hex("0003001C"), -13},
        {"levels extension signature", "levl", levels + "Lvlx" + hex("0003001D"), -505},
        {"levels extension version", "levl", levels + "Lvls" + hex("0002001D"), -507},
        {"levels length mismatch", "levl", levels + hex("0000"), -506},
        {"levels gamma 0", "levl", badGamma, -13},
        {"curves", "curv", curve, 0},
        {"curves with extension", "curv",
         curve + "Crv " + hex("000400000001000000020000000000FF00FF"), 0},
        {"curves extension differs", "curv",
         curve + "Crv " + hex("000400000001000000020000000000FF00FE"), -13},
        {"curves extension signature", "curv",
         curve + "Crvx" + hex("000400000001000000020000000000FF00FF"), -509},
        {"curves extension version", "curv",
         curve + "Crv " + hex("000300000001000000020000000000FF00FF"), -510},
        {"curves version", "curv", hex("000003") + curve.mid(3), -508},
        {"curves of 20 points", "curv", twentyPoints, -13},
        {"balance", "blnc", balance, 0},
        {"balance preserve word 0x0101", "blnc", balance.left(18) + hex("0101"), 0},
        {"balance magenta-green 150", "blnc", balance150, -13},
        {"hue and saturation version", "hue2", hex("0001") + QByteArray(100, 0), -511},
        {"selective colour version", "selc", hex("0002") + QByteArray(82, 0), -512},
        {"selective colour 101", "selc", hex("0001000000650000") + QByteArray(76, 0), -13},
        {"channel mixer version", "mixr", hex("0002") + QByteArray(42, 0), -513},
        {"photo filter version 2", "phfl", hex("0002") + QByteArray(30, 0), -514},
        {"gradient map version", "grdm", hex("0002") + QByteArray(30, 0), -515},
        {"threshold 0", "thrs", hex("00000000"), -13},
        {"posterize 1", "post", hex("00010000"), -13},
        {"common state version", "lrFX", hex("000000013842494D636D6E53000000070000000101000000"),
         -519},
        {"common state size", "lrFX", hex("000000013842494D636D6E53000000080000000001000000"), -13},
        {"section divider without signature", "lsct", hex("00000001") + "8BIXnorm", -529},
        {"gradient fill version", "GdFl", hex("0000000F"), -526},
        {"gradient fill unknown key", "GdFl", gradientUnknown, -13},
        {"pattern fill version", "PtFl", hex("0000000F"), -530},
        {"type tool version", "TySh", hex("0002") + QByteArray(60, 0), -13},
        {"type tool of no items", "TySh", TypeTool("").left(70) + QByteArray(12, 0), 0},
        {"unknown key", "zzzz", QByteArray(5, 0), 0},
    };
    for (const Case& c : cases)
      QTest::newRow(c.name) << QByteArray(c.key) << c.data << c.status;
  }

  // Attaches the block to a layer of one pixel and checks the status only. What accepted blocks
  // decode to is checked by the tests that look at the records.
  void infoBlocks() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(int, status);
    Layer l = RgbLayer(0, 0, 1, 1);
    l.info = InfoBlock(key.constData(), data);
    DocPtr doc;
    QCOMPARE(load(WithLayers({l}).build(), &doc), status);
  }

  // One-pixel documents, so the whole conversion from samples to ARGB is visible in a single
  // number. The rows cover each colour mode with its own treatment of alpha, ink direction or
  // palette.
  void compositeArgb_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QVector<QByteArray>>("planes");
    QTest::addColumn<QByteArray>("colorModeData");
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<quint32>("argb");
    // Turns each number into a plane holding that one sample. The bitmap rows keep the default
    // depth of 8 here so as to hand over one whole byte, of which the pixel is the top bit: 0x7F
    // has that bit clear and counts as white.
    auto planes = [](std::initializer_list<int> samples, int depth = 8) {
      QVector<QByteArray> p;
      for (int s : samples)
        p.append(Fill(1, s, depth));
      return p;
    };
    // The palette is stored by component: 256 reds, 256 greens, 256 blues. Entry 5 is therefore
    // spread over bytes 5, 261 and 517, and gives 0xFF112233.
    QByteArray palette(768, 0);
    palette[5] = char(0x11);
    palette[256 + 5] = char(0x22);
    palette[512 + 5] = char(0x33);
    // Resource 1047 names index 5 as transparent, and resource 1046 states that only 3 colours are
    // in use, which puts index 5 beyond the end. Either way the pixel becomes transparent white
    // and not the palette colour.
    QByteArray transparent5, count3;
    U16(transparent5, 5);
    U16(count3, 3);
    const QByteArray none;
    QTest::newRow("grey 8") << 1 << 8 << planes({0x80}) << none << none << 0xFF808080u;
    QTest::newRow("grey 16 takes the high byte")
        << 1 << 16 << planes({0xABCD}, 16) << none << none << 0xFFABABABu;
    QTest::newRow("grey with alpha")
        << 1 << 8 << planes({0x40, 0x7F}) << none << none << 0x7F404040u;
    QTest::newRow("duotone") << 8 << 8 << planes({0x10}) << QByteArray(5, 1) << none << 0xFF101010u;
    QTest::newRow("rgb 8") << 3 << 8 << planes({1, 2, 3}) << none << none << 0xFF010203u;
    QTest::newRow("rgb 8 with alpha")
        << 3 << 8 << planes({1, 2, 3, 0x80}) << none << none << 0x80010203u;
    // The planes equal those of the row above. Only the resource with an alpha identifier makes
    // the fourth plane a separate channel, so the pixel stays opaque and 0x80 does not reach its
    // alpha.
    QTest::newRow("rgb 8, fourth is an extra channel")
        << 3 << 8 << planes({1, 2, 3, 0x80}) << none << ResourceBlock(1053, QByteArray(4, 1))
        << 0xFF010203u;
    QTest::newRow("rgb 16") << 3 << 16 << planes({0x1234, 0x5678, 0x9ABC}, 16) << none << none
                            << 0xFF12569Au;
    // CMYK planes are stored inverted: 255 means no ink and 0 full ink. The row after this one has
    // full cyan, magenta and yellow without black, which converts to 0x010101 and not to pure
    // black.
    QTest::newRow("cmyk no ink") << 4 << 8 << planes({255, 255, 255, 255}) << none << none
                                 << 0xFFFFFFFFu;
    QTest::newRow("cmyk full cmy")
        << 4 << 8 << planes({0, 0, 0, 255}) << none << none << 0xFF010101u;
    QTest::newRow("cmyk 16 with alpha")
        << 4 << 16 << planes({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x4000}, 16) << none << none
        << 0x40FFFFFFu;
    QTest::newRow("lab white") << 9 << 8 << planes({255, 128, 128}) << none << none << 0xFFFDFDFDu;
    QTest::newRow("lab black") << 9 << 8 << planes({0, 128, 128}) << none << none << 0xFF000000u;
    // Strong a and b values push components beyond what RGB can hold. They have to end at the
    // limits 0x00 or 0xFF; a value that wrapped or spilled over would disturb its neighbour or the
    // alpha byte.
    QTest::newRow("lab saturated stays in range")
        << 9 << 8 << planes({255, 255, 0}) << none << none << 0xFFFF88FFu;
    QTest::newRow("bitmap set") << 0 << 1 << planes({0x80}) << none << none << 0xFF000000u;
    QTest::newRow("bitmap clear") << 0 << 1 << planes({0x7F}) << none << none << 0xFFFFFFFFu;
    QTest::newRow("indexed") << 2 << 8 << planes({5}) << palette << none << 0xFF112233u;
    QTest::newRow("indexed transparent")
        << 2 << 8 << planes({5}) << palette << ResourceBlock(1047, transparent5) << 0x00FFFFFFu;
    QTest::newRow("indexed beyond count")
        << 2 << 8 << planes({5}) << palette << ResourceBlock(1046, count3) << 0x00FFFFFFu;
    QTest::newRow("indexed index 0 is a colour")
        << 2 << 8 << planes({0}) << palette << none << 0xFF000000u;
    QTest::newRow("multichannel no ink")
        << 7 << 8 << planes({255, 255, 255}) << none << none << 0xFFFFFFFFu;
    QTest::newRow("multichannel with black")
        << 7 << 8 << planes({255, 255, 255, 0}) << none << none << 0xFF000000u;
  }

  void compositeArgb() {
    QFETCH(int, mode);
    QFETCH(int, depth);
    QFETCH(QVector<QByteArray>, planes);
    QFETCH(QByteArray, colorModeData);
    QFETCH(QByteArray, resources);
    QFETCH(quint32, argb);
    Document d;
    d.width = d.height = 1;
    d.mode = mode;
    d.depth = depth;
    d.channels = planes.size();
    d.planes = planes;
    d.colorModeData = colorModeData;
    d.resources = resources;
    // The raw and the deflated file must give the same pixel, so a conversion cannot depend on the
    // path by which the planes were decoded.
    for (int compression : {Raw, Zip}) {
      d.compression = compression;
      DocPtr doc;
      QCOMPARE(load(d.build(), &doc), 0);
      QCOMPARE(doc->compositePixels[0], argb);
    }
  }

  void compressionsAgree_data() {
    QTest::addColumn<int>("depth");
    QTest::newRow("8 bits") << 8;
    QTest::newRow("16 bits") << 16;
  }

  // Encodes the same samples in four ways and expects the same composite, layer and mask from
  // each. The raw file comes first and serves as the reference at index 0, since its samples pass
  // through no decoder.
  void compressionsAgree() {
    QFETCH(int, depth);
    // Odd sizes keep rows from ending on even boundaries, so a mistake in row length or padding
    // moves the samples of later rows.
    const int w = 13, h = 5;
    QVector<QVector<quint32>> composites, layerPixels;
    QVector<QByteArray> masks;
    for (int compression : {Raw, PackBits, Zip, ZipPredicted}) {
      Document d;
      d.width = w;
      d.height = h;
      d.depth = depth;
      d.channels = 4;
      d.compression = compression;
      for (int c = 0; c < 4; ++c)
        d.planes.append(Pattern(w, h, c, depth));
      Layer l = RgbLayer(1, 2, 1 + h, 2 + w, compression, depth);
      l.mask = Mask20(0, 0, 3, 7, 255, 0);
      l.channels.append({-2, Pattern(7, 3, 5, depth), compression, {}, -1});
      d.layerSection = LayerSection(LayerInfo({l}));
      DocPtr doc;
      QCOMPARE(load(d.build(), &doc), 0);
      // The pixels are copied because the document is freed at the end of each pass, while the
      // comparison runs after the loop. The mask is 7 x 3, which is where the 21 copied bytes come
      // from.
      QVector<quint32> composite(doc->compositePixels, doc->compositePixels + w * h);
      QVector<quint32> pixels(doc->layers[0].pixels, doc->layers[0].pixels + w * h);
      composites.append(composite);
      layerPixels.append(pixels);
      masks.append(QByteArray(reinterpret_cast<const char*>(doc->layers[0].maskPixels), 21));
    }
    for (int i = 1; i < 4; ++i) {
      QCOMPARE(composites[i], composites[0]);
      QCOMPARE(layerPixels[i], layerPixels[0]);
      QCOMPARE(masks[i], masks[0]);
    }
    // Raw samples are taken as they are: the first composite pixel.
    const QByteArray r = Pattern(w, h, 0, depth), a = Pattern(w, h, 3, depth);
    // Bytes per sample. With 16 bits the high byte comes first, so indexing by step picks the byte
    // that ends up in the pixel. Pixel w + 1 = 14 is the second of the second row; its alpha is
    // byte 14 at 8 bits and byte 28 at 16.
    const int step = depth / 8;
    QCOMPARE(composites[0][0] >> 24, quint32(uchar(a[0])));
    QCOMPARE((composites[0][0] >> 16) & 0xFF, quint32(uchar(r[0])));
    QCOMPARE(composites[0][w + 1] >> 24, quint32(uchar(a[(w + 1) * step])));
  }

  void packBitsNoOpHeader() {
    // Without alpha, channels[0] is red, the channel whose data is replaced below.
    Layer l = RgbLayer(0, 0, 1, 2, Raw, 8, false);
    QByteArray data;
    U16(data, PackBits);
    U16(data, 4);
    // 0x80 is the PackBits header that does nothing and has no data after it. A decoder that took
    // it for a run would swallow the 01; skipped correctly, 01 announces two literals, AA and BB.
    // The row length of 4 includes the idle byte.
    data.append(QByteArray::fromHex("80") + QByteArray::fromHex("01AABB"));
    l.channels[0].encodedOverride = data;
    DocPtr doc;
    QCOMPARE(load(WithLayers({l}).build(), &doc), 0);
    QCOMPARE(doc->layers[0].pixels[0] >> 16 & 0xFF, 0xAAu);
    QCOMPARE(doc->layers[0].pixels[1] >> 16 & 0xFF, 0xBBu);
  }

  void inflatePredicted16() {
    // Two rows of two samples, stored as differences. The first gives 0001 and 0001 + 0001 = 0002.
    // The second starts afresh with 00FF, and 00FF + 0001 = 0100 carries into the high byte, which
    // fails if the differences are added byte by byte.
    QByteArray rows;
    U16(rows, 0x0001);
    U16(rows, 0x0001);
    U16(rows, 0x00FF);
    U16(rows, 0x0001);
    const QByteArray packed = Deflate(rows);
    uint8_t out[8];
    QCOMPARE(PsdInflatePredicted(reinterpret_cast<const uint8_t*>(packed.constData()),
                                 packed.size(), out, 8, 2, 16),
             0);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 8), QByteArray::fromHex("0001000200FF0100"));
    QCOMPARE(PsdInflate(reinterpret_cast<const uint8_t*>("garbage"), 7, out, 8),
             int(kPsdInflateFailed));
  }

  void layerRecordFields() {
    Layer a = RgbLayer(1, 2, 3, 5);
    // The mask rectangle has its own width, 4 - 1 = 3. The flags 0x05 set bits 0 and 2, read as
    // relative and inverted, while bit 1, disabled, stays clear.
    a.mask = Mask20(0, 1, 2, 4, 255, 0x05);
    a.flags = 0x02;
    a.name = "abc";
    a.blendKey = "mul ";
    a.opacity = 128;
    // Any value but 0 counts as clipped, so 3 is read back as 1.
    a.clipping = 3;
    Layer b = RgbLayer(0, 0, 1, 1);
    // The long form of the mask: the first 18 bytes of the short one without its two filler bytes,
    // then a second set of flags, colour and rectangle, 36 bytes in all. The checks expect the
    // second set to win, so the 9 x 9 rectangle and its relative flag leave no trace.
    QByteArray mask36 = Mask20(0, 0, 9, 9, 0, 0x01).left(18);
    U8(mask36, 0x06);
    U8(mask36, 255);
    U32(mask36, 1);
    U32(mask36, 2);
    U32(mask36, 4);
    U32(mask36, 7);
    b.mask = mask36;
    // Bit 4 says that the pixel data is irrelevant, but only counts if bit 3 is set too. Layer b
    // has both; layer c has 0x10 alone and must read back as 0.
    b.flags = 0x18;
    b.name = "abcd";
    b.blendKey = "fsub";
    Layer c = RgbLayer(0, 0, 1, 1);
    c.flags = 0x10;
    // A name is a length byte plus characters, padded to a multiple of 4. The names of 3, 4 and
    // 255 characters take 4, 8 and 256 bytes, so both the padded and the unpadded case are met, as
    // well as the longest possible name.
    c.name = QByteArray(255, 'n');
    DocPtr doc;
    QCOMPARE(load(WithLayers({a, b, c}).build(), &doc), 0);
    QCOMPARE(int(doc->layerCount), 3);
    const PsdLayerRecord& la = doc->layers[0];
    QCOMPARE(la.width, 3);
    QCOMPARE(la.height, 2);
    QCOMPARE(int(la.visible), 0);
    QCOMPARE(QByteArray(la.name), QByteArray("abc"));
    QCOMPARE(la.blendMode, 3);
    QCOMPARE(int(la.opacity), 128);
    QCOMPARE(int(la.clipping), 1);
    QCOMPARE(la.maskWidth, 3);
    QCOMPARE(int(la.maskRelative), 1);
    QCOMPARE(int(la.maskDisabled), 0);
    QCOMPARE(int(la.maskInvert), 1);
    const PsdLayerRecord& lb = doc->layers[1];
    QCOMPARE(QByteArray(lb.name), QByteArray("abcd"));
    QCOMPARE(lb.blendMode, -3);
    QCOMPARE(int(lb.pixelDataIrrelevant), 1);
    QCOMPARE(int(lb.visible), 1);
    QCOMPARE(lb.maskTop, 1);
    QCOMPARE(lb.maskLeft, 2);
    QCOMPARE(lb.maskHeight, 3);
    QCOMPARE(lb.maskWidth, 5);
    QCOMPARE(int(lb.maskDefaultColor), 255);
    QCOMPARE(int(lb.maskRelative), 0);
    QCOMPARE(int(lb.maskDisabled), 1);
    const PsdLayerRecord& lc = doc->layers[2];
    QCOMPARE(int(lc.pixelDataIrrelevant), 0);
    QCOMPARE(QByteArray(lc.name), QByteArray(255, 'n'));
    // Layer c has neither a section divider nor a fill opacity block, so this value and the next
    // are the defaults the reader sets.
    QCOMPARE(int(lc.sectionBlendMode), 23);
    QCOMPARE(int(lc.fillOpacity), 255);
  }

  // The length is in bytes: 8 for grey and 8 for each channel. 48 bytes therefore hold grey and
  // (48 - 8) / 8 = 5 channels, while 4 bytes are too few even for grey and count as no ranges.
  void blendingRanges_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("grayWhite");
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("odd short length") << 4 << 0 << 0;
    QTest::newRow("grey only") << 8 << 0 << 0xFF00;
    QTest::newRow("five channels") << 48 << 5 << 0xFF00;
  }

  void blendingRanges() {
    QFETCH(int, length);
    QFETCH(int, count);
    QFETCH(int, grayWhite);
    Layer l = RgbLayer(0, 0, 2, 2);
    l.blendRangesLength = length;
    // Odd words hold 0xFF00 and even words 0x0010 plus their index, so a value tells where it was
    // read. The last of five channels starts at word 4 * 5 = 20 and must show 0x0024.
    QByteArray ranges;
    for (int i = 0; i < length / 2; ++i)
      U16(ranges, i % 2 ? 0xFF00 : 0x0010 + i);
    l.blendRangesData = ranges;
    // This block stands directly after the ranges. An identifier of 42 shows that the reader
    // consumed exactly the stated length, also for the odd one of 4 bytes.
    l.info = InfoBlock("lyid", QByteArray::fromHex("0000002A"));
    DocPtr doc;
    QCOMPARE(load(WithLayers({l}).build(), &doc), 0);
    const PsdLayerRecord& r = doc->layers[0];
    QCOMPARE(r.blendRangeCount, count);
    QCOMPARE(int(r.grayBlendRange[1]), grayWhite);
    QCOMPARE(r.layerId, 42u);
    if (count > 0)
      QCOMPARE(int(r.blendSourceBlack[count - 1]), 0x0010 + 4 * count);
  }

  void groupsLinkLayers() {
    // Layers are stored from bottom to top, so the marker that ends a group comes before its
    // contents and the one that starts it comes after. The layer between them must point to the
    // start marker at index 3. A divider of type 0 is an ordinary layer.
    Layer ordinaryBottom = RgbLayer(0, 0, 1, 1);
    Layer groupEnd = RgbLayer(0, 0, 0, 0, Raw, 8, false);
    groupEnd.info = InfoBlock("lsct", SectionDivider(3));
    Layer ordinaryInside = RgbLayer(0, 0, 1, 1);
    Layer groupStart = RgbLayer(0, 0, 0, 0, Raw, 8, false);
    groupStart.info = InfoBlock("lsct", SectionDivider(1, "mul "));
    Layer divider0 = RgbLayer(0, 0, 1, 1);
    divider0.info = InfoBlock("lsct", SectionDivider(0));
    DocPtr doc;
    QCOMPARE(
        load(WithLayers({ordinaryBottom, groupEnd, ordinaryInside, groupStart, divider0}).build(),
             &doc),
        0);
    const PsdLayerRecord* layers = doc->layers;
    QCOMPARE(layers[3].kind, int(kPsdLayerGroupStart));
    QCOMPARE(layers[3].sectionBlendMode, 3);
    QCOMPARE(layers[1].kind, int(kPsdLayerGroupEnd));
    QCOMPARE(layers[4].kind, int(kPsdLayerNormal));
    QCOMPARE(layers[2].group, &layers[3]);
    QVERIFY(!layers[0].group);
    QVERIFY(!layers[4].group);
    QVERIFY(!layers[1].pixels);
  }

  void additionalInformation() {
    Layer l = RgbLayer(0, 0, 1, 1);
    QByteArray luni;
    UnicodeString(luni, QStringLiteral("图层"));
    QByteArray fxrp;
    // The reference point is stored as doubles but kept as integers, cut towards zero: 12.7
    // becomes 12 and -3.2 becomes -3, where rounding would give 13.
    F64(fxrp, 12.7);
    F64(fxrp, -3.2);
    // Ten blocks, of which only the type tool and the effects end up as records, hence infoCount
    // 2; the others set plain fields or are passed over. The lock value 5 sets bits 0 and 2,
    // transparency and position, and leaves the composite bit clear.
    l.info = InfoBlock("TySh", TypeTool(QStringLiteral("Hello 世界"))) + InfoBlock("luni", luni) +
             InfoBlock("iOpa", QByteArray::fromHex("80000000")) +
             InfoBlock("lclr", QByteArray::fromHex("0102030400000000")) + InfoBlock("fxrp", fxrp) +
             InfoBlock("lspf", QByteArray::fromHex("00000005")) +
             InfoBlock("clbl", QByteArray::fromHex("00000000")) +
             InfoBlock("brst", QByteArray::fromHex("0000000100000002")) +
             InfoBlock("lrFX", QByteArray(4, 0)) + InfoBlock("xxxx", QByteArray(7, 1));
    Layer fill = RgbLayer(0, 0, 1, 1);
    // Components are cut to an integer and then to 8 bits: 255.9 becomes 0xFF, 256.0 becomes 0x00
    // and 7.2 becomes 0x07, which gives 0xFFFF0007.
    fill.info = InfoBlock("SoCo", SolidColorFill(255.9, 256.0, 7.2));
    Layer badColor = RgbLayer(0, 0, 1, 1);
    QByteArray wrongOrder = SolidColorFill(1, 2, 3);
    // The colour object is the last part of the block, so it can be cut off by its size and
    // replaced with a malformed one. The layer still loads; only its colour is left unset.
    wrongOrder.chop(RgbColorObject(1, 2, 3).size());
    wrongOrder.append(RgbColorObject(1, 2, 3, "Grn "));
    badColor.info = InfoBlock("SoCo", wrongOrder);
    DocPtr doc;
    QCOMPARE(load(WithLayers({l, fill, badColor}).build(), &doc), 0);
    const PsdLayerRecord& r = doc->layers[0];
    QCOMPARE(r.infoCount, 2);
    QCOMPARE(r.infoKinds[0], uint32_t(kPsdInfoTypeTool));
    const PsdTypeTool* text = static_cast<const PsdTypeTool*>(r.infoData[0]);
    QCOMPARE(text->textIndex, 3);
    QString decoded;
    // The text stays in file order, two bytes per character with the high byte first. It has to be
    // put together byte by byte, as reading it as native 16-bit values would swap the bytes on a
    // little-endian machine.
    for (uint32_t i = 0; i < text->textLength; ++i) {
      const uchar* u = reinterpret_cast<const uchar*>(text->text + i);
      decoded.append(QChar(u[0] << 8 | u[1]));
    }
    QCOMPARE(decoded, QStringLiteral("Hello 世界"));
    QCOMPARE(r.unicodeNameLength, 2u);
    QCOMPARE(int(r.fillOpacity), 0x80);
    QCOMPARE(r.sheetColor, 0xFF010203u);
    QCOMPARE(r.referenceX, 12);
    QCOMPARE(r.referenceY, -3);
    QCOMPARE(int(r.protectTransparency), 1);
    QCOMPARE(int(r.protectComposite), 0);
    QCOMPARE(int(r.protectPosition), 1);
    QCOMPARE(int(r.blendClippedElements), 0);
    // The block names channels 1 and 2 by identifier, not by position. Alpha comes first in the
    // layer, so identifier 1 is at position 2 and identifier 2 at position 3, while red, at
    // position 1, stays unrestricted.
    QCOMPARE(int(r.channels[2].blendingRestricted), 1);
    QCOMPARE(int(r.channels[3].blendingRestricted), 1);
    QCOMPARE(int(r.channels[1].blendingRestricted), 0);
    const PsdLayerEffects* fx = static_cast<const PsdLayerEffects*>(r.infoData[1]);
    QCOMPARE(r.infoKinds[1], uint32_t(kPsdInfoEffects));
    QCOMPARE(int(fx->count), 0);
    QCOMPARE(int(fx->effectPresent[0]), 0);
    const PsdLayerRecord& f = doc->layers[1];
    QCOMPARE(f.kind, int(kPsdLayerSolidFill));
    QCOMPARE(static_cast<const PsdSolidFill*>(f.infoData[0])->color, 0xFFFF0007u);
    // A malformed colour object leaves the colour alone.
    QCOMPARE(static_cast<const PsdSolidFill*>(doc->layers[2].infoData[0])->color, 0u);
  }

  void oldEffects() {
    QByteArray fx;
    U16(fx, 0);
    U16(fx, 2);
    Key(fx, "8BIM");
    Key(fx, "cmnS");
    // The stated size counts what follows it: 4 bytes of version, 1 for visibility and 2 unused, 7
    // in all. For the drop shadow below, the same count comes to 41.
    U32(fx, 7);
    U32(fx, 0);
    U8(fx, 1);
    U16(fx, 0);
    Key(fx, "8BIM");
    Key(fx, "dsdw");
    U32(fx, 41);
    U32(fx, 0);
    // These writes cross field borders on purpose or not, but the 16 bytes are what matters: they
    // form four 16.16 numbers, 0009.0000, 0, 002D.0000 and 0004.0000. The first, third and fourth
    // are read back as blur 9, angle 45 and distance 4.
    U16(fx, 9);
    U32(fx, 0);
    U32(fx, 45);
    U32(fx, 4);
    U16(fx, 0);
    fx.append(ColorRecord(0, 0x1100, 0x2200, 0x3300));
    Key(fx, "8BIM");
    Key(fx, "scrn");
    U8(fx, 1);
    U8(fx, 0);
    U8(fx, 200);
    Layer l = RgbLayer(0, 0, 1, 1);
    l.info = InfoBlock("lrFX", fx);
    DocPtr doc;
    QCOMPARE(load(WithLayers({l}).build(), &doc), 0);
    const PsdLayerEffects* e = static_cast<const PsdLayerEffects*>(doc->layers[0].infoData[0]);
    QCOMPARE(int(e->visible), 1);
    QCOMPARE(int(e->effectPresent[0]), 1);
    QCOMPARE(int(e->effectDirty[0]), 1);
    QCOMPARE(e->dropShadow.blur, 9);
    QCOMPARE(e->dropShadow.angle, 45);
    QCOMPARE(e->dropShadow.distance, 4);
    QCOMPARE(e->dropShadow.color, 0xFF112233u);
    QCOMPARE(e->dropShadow.blendMode, 7);
    QCOMPARE(int(e->dropShadow.enabled), 1);
    QCOMPARE(int(e->dropShadow.useGlobalAngle), 0);
    QCOMPARE(int(e->dropShadow.opacity), 200);
    // This old record has no contour, so the reader supplies a straight line in which each entry
    // equals its index.
    QCOMPARE(int(e->dropShadow.contour[77]), 77);
  }

  void fillAndAdjustmentRecords() {
    QByteArray gradientFill;
    U32(gradientFill, 16);
    UnicodeString(gradientFill, QString());
    U32(gradientFill, 0);
    Key(gradientFill, "GdFl");
    // The five items that follow are Angl, Type, Rvrs, Grad and Dthr; the count must be changed
    // along with them. Scale and alignment are left out, so the checks for 100 and 1 below look at
    // defaults.
    U32(gradientFill, 5);
    // Writes the key and the type of an item; the caller must append the matching value straight
    // after. The zero in front is the length field that announces a plain four-character key.
    auto item = [&](const char* key, const char* type) {
      U32(gradientFill, 0);
      Key(gradientFill, key);
      Key(gradientFill, type);
    };
    item("Angl", "UntF");
    Key(gradientFill, "#Ang");
    F64(gradientFill, -45.5);
    item("Type", "enum");
    U32(gradientFill, 0);
    Key(gradientFill, "GrdT");
    U32(gradientFill, 0);
    Key(gradientFill, "Rflc");
    item("Rvrs", "bool");
    U8(gradientFill, 1);
    item("Grad", "Objc");
    UnicodeString(gradientFill, QString());
    U32(gradientFill, 0);
    Key(gradientFill, "Grdn");
    U32(gradientFill, 1);
    U32(gradientFill, 0);
    Key(gradientFill, "Nm  ");
    Key(gradientFill, "TEXT");
    UnicodeString(gradientFill, "g");
    item("Dthr", "bool");
    U8(gradientFill, 1);
    QByteArray patternFill;
    U32(patternFill, 16);
    UnicodeString(patternFill, QString());
    U32(patternFill, 0);
    Key(patternFill, "PtFl");
    U32(patternFill, 1);
    U32(patternFill, 0);
    Key(patternFill, "Ptrn");
    Key(patternFill, "Objc");
    UnicodeString(patternFill, QString());
    U32(patternFill, 0);
    Key(patternFill, "Ptrn");
    U32(patternFill, 1);
    U32(patternFill, 0);
    Key(patternFill, "Idnt");
    Key(patternFill, "TEXT");
    // The identifier is stored with a closing zero character, which must not become a visible part
    // of the 8-bit string kept in the record.
    UnicodeString(patternFill, QStringLiteral("abc") + QChar(0));
    // Version 1, then the reverse flag set and the dither flag clear. After it come a name of one
    // character, one colour stop and one transparency stop, the smallest map that still has both
    // lists.
    QByteArray map = QByteArray::fromHex("00010100");
    U32(map, 1);
    U16(map, 'm');
    U16(map, 1);
    U32(map, 2048);
    U32(map, 50);
    map.append(ColorRecord(0, 0x1000, 0x2000, 0x3000));
    U16(map, 0);
    U16(map, 1);
    U32(map, 0);
    U32(map, 50);
    U16(map, 100);
    U16(map, 0);
    U16(map, 0);
    Layer gradient = RgbLayer(0, 0, 1, 1);
    gradient.info = InfoBlock("GdFl", gradientFill);
    Layer pattern = RgbLayer(0, 0, 1, 1);
    pattern.info = InfoBlock("PtFl", patternFill);
    Layer adjustments = RgbLayer(0, 0, 1, 1);
    // Three adjustments on one layer. The records keep file order in infoData, while the layer has
    // a single kind, which the last block sets, here the photo filter. Its first coordinate,
    // 0x1200, is kept as 0x12.
    adjustments.info =
        InfoBlock("grdm", map) + InfoBlock("thrs", QByteArray::fromHex("00800000")) +
        InfoBlock("phfl", QByteArray::fromHex("0003") + QByteArray::fromHex("00001200") +
                              QByteArray(8, 0) + QByteArray::fromHex("0000004B0100"));
    // The order of effects and type tool is the reverse of that in additionalInformation. The
    // kinds must follow the file, so callers have to look up a record by its kind and not by a
    // fixed index.
    Layer effectsFirst = RgbLayer(0, 0, 1, 1);
    effectsFirst.info = InfoBlock("lrFX", QByteArray(4, 0)) + InfoBlock("TySh", TypeTool("t"));
    DocPtr doc;
    QCOMPARE(load(WithLayers({gradient, pattern, adjustments, effectsFirst}).build(), &doc), 0);
    const PsdGradientFill* g = static_cast<const PsdGradientFill*>(doc->layers[0].infoData[0]);
    QCOMPARE(doc->layers[0].kind, int(kPsdLayerGradientFill));
    QCOMPARE(g->angle, -45.5);
    QCOMPARE(g->gradientType, int(kPsdGradientReflected));
    QCOMPARE(int(g->reverse), 1);
    QCOMPARE(int(g->dither), 1);
    QCOMPARE(int(g->align), 1);
    QCOMPARE(g->scale, 100);
    QCOMPARE(g->gradient.nameLength, 1u);
    const PsdPatternFill* p = static_cast<const PsdPatternFill*>(doc->layers[1].infoData[0]);
    QCOMPARE(doc->layers[1].kind, int(kPsdLayerPatternFill));
    QCOMPARE(QByteArray(p->pattern.id), QByteArray("abc"));
    QCOMPARE(p->scale, 0);
    const PsdLayerRecord& a = doc->layers[2];
    QCOMPARE(a.kind, int(kPsdLayerPhotoFilter));
    QCOMPARE(int(a.adjustmentChanged), 1);
    const PsdGradientMap* m = static_cast<const PsdGradientMap*>(a.infoData[0]);
    QCOMPARE(int(m->reverse), 1);
    QCOMPARE(int(m->colorStopCount), 1);
    QCOMPARE(m->colorStops[0].color, 0xFF102030u);
    QCOMPARE(m->colorStops[0].colorType, 2);
    QCOMPARE(int(m->transparencyStops[0].opacity), 100);
    QCOMPARE(int(static_cast<const PsdThreshold*>(a.infoData[1])->level), 128);
    QCOMPARE(static_cast<const PsdPhotoFilter*>(a.infoData[2])->x, 0x12u);
    QCOMPARE(static_cast<const PsdPhotoFilter*>(a.infoData[2])->density, 75u);
    QCOMPARE(int(static_cast<const PsdPhotoFilter*>(a.infoData[2])->preserveLuminosity), 1);
    QCOMPARE(doc->layers[3].infoKinds[0], uint32_t(kPsdInfoEffects));
    QCOMPARE(doc->layers[3].infoKinds[1], uint32_t(kPsdInfoTypeTool));
  }

  void layerChannelEdges() {
    // Colours, alpha, user mask and real user mask: six channels, all decoded.
    Layer six = RgbLayer(0, 0, 2, 3);
    // The user mask covers 2 x 2 pixels, but the real user mask, channel -3, has as many samples
    // as the layer, 6. Finding 0x44 in maskPixels shows that the kept mask comes from channel -2.
    six.mask = Mask20(0, 0, 2, 2, 0, 0);
    six.channels.append({-2, Fill(4, 0x44), Raw, {}, -1});
    six.channels.append({-3, Fill(6, 0x55), Raw, {}, -1});
    // Raw data shorter than its plane: the rest of the plane is clear.
    Layer shortRaw = RgbLayer(0, 0, 1, 4, Raw, 8, false);
    // The row is 4 pixels wide and only two samples follow the compression word. Pixel 1 must show
    // 0x99 and pixel 2 red 0, and the reader must not take bytes of the next channel to fill the
    // gap.
    shortRaw.channels[0].encodedOverride = QByteArray::fromHex("0000") + Fill(2, 0x99);
    // Mask without pixels, then nothing at all, then an inverted rectangle.
    Layer maskOnly = RgbLayer(0, 0, 0, 0);
    maskOnly.mask = Mask20(0, 0, 1, 2, 255, 0);
    maskOnly.channels.append({-2, Fill(2, 0x66), Raw, {}, -1});
    Layer empty = RgbLayer(0, 0, 0, 0);
    // A layer of no size that still carries six bytes of channel data. They have to be skipped, or
    // the layers behind it would be read from the wrong place.
    empty.channels[0].encodedOverride = QByteArray::fromHex("0000") + Fill(6, 1);
    Layer inverted = RgbLayer(0, 0, 0, 0);
    // Set after construction so that no planes of negative size are made. Height is 2 - 5 = -3 and
    // width 1 - 9 = -8; their product, 24, is positive, so the sides must be judged one by one.
    inverted.top = 5;
    inverted.bottom = 2;
    inverted.left = 9;
    inverted.right = 1;
    // A normal layer behind the odd ones. Its pixel is right only if the reader left each earlier
    // layer at the exact end of its data.
    Layer last = RgbLayer(0, 0, 1, 1);
    DocPtr doc;
    QCOMPARE(load(WithLayers({six, shortRaw, maskOnly, empty, inverted, last}).build(), &doc), 0);
    const PsdLayerRecord* layers = doc->layers;
    const QByteArray alpha = Pattern(3, 2, 9), red = Pattern(3, 2, 4), blue = Pattern(3, 2, 6);
    QCOMPARE(layers[0].pixels[5], PsdPackArgb(uchar(alpha[5]), uchar(red[5]),
                                              uchar(Pattern(3, 2, 5)[5]), uchar(blue[5])));
    QCOMPARE(int(layers[0].maskPixels[3]), 0x44);
    QCOMPARE((layers[1].pixels[1] >> 16) & 0xFF, 0x99u);
    QCOMPARE((layers[1].pixels[2] >> 16) & 0xFF, 0u);
    QVERIFY(!layers[2].pixels);
    QVERIFY(layers[2].maskPixels);
    QCOMPARE(int(layers[2].maskPixels[1]), 0x66);
    QVERIFY(!layers[3].pixels);
    QVERIFY(!layers[4].pixels);
    QCOMPARE(layers[5].pixels[0],
             PsdPackArgb(uchar(Pattern(1, 1, 9)[0]), uchar(Pattern(1, 1, 4)[0]),
                         uchar(Pattern(1, 1, 5)[0]), uchar(Pattern(1, 1, 6)[0])));
  }

  // A real user mask is accepted at 8 bits but refused at 16. Identifier 3 is refused in RGB,
  // whose colours are 0, 1 and 2.
  void layerChannelIds_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("extraId");
    QTest::addColumn<int>("status");
    QTest::newRow("real mask at 8 bits") << 8 << -3 << 0;
    QTest::newRow("real mask at 16 bits") << 16 << -3 << -13;
    QTest::newRow("channel 3 in rgb") << 8 << 3 << -13;
  }

  void layerChannelIds() {
    QFETCH(int, depth);
    QFETCH(int, extraId);
    QFETCH(int, status);
    Layer l = RgbLayer(0, 0, 1, 1, Raw, depth);
    l.channels.append({extraId, Fill(1, 0, depth), Raw, {}, -1});
    Document d = WithLayers({l});
    // Depth is a property of the whole document, so the composite planes have to be rebuilt to
    // match the layer's samples, 12 for the 4 x 3 picture.
    d.depth = depth;
    d.planes = {Fill(12, 0, depth), Fill(12, 0, depth), Fill(12, 0, depth)};
    DocPtr doc;
    QCOMPARE(load(d.build(), &doc), status);
  }

  // Empty channels cost a file nothing: a layer far larger than its data
  // could ever fill is refused before anything is allocated for it.
  void hugeLayersFromLittleData() {
    QVector<Layer> layers;
    for (int i = 0; i < 3; ++i) {
      // Made with no size, so the fixture builds no planes, and stretched afterwards. Each channel
      // is then just a compression word, while the rectangle asks for 400 million pixels, 1.6 GB
      // at 4 bytes each.
      Layer l = RgbLayer(0, 0, 0, 0);
      l.bottom = l.right = 20000;
      for (Channel& c : l.channels)
        c.encodedOverride = QByteArray::fromHex("0000");
      layers.append(l);
    }
    // Together beyond the budget of layer buffers: out of memory at once.
    DocPtr doc;
    QCOMPARE(load(WithLayers(layers).build(), &doc), int(kPsdNoMemory));
    // Two such layers stay within the total budget, so the second check answers: the claimed
    // planes are out of proportion to the data. The two statuses show which limit applied.
    layers.removeLast();
    QCOMPARE(load(WithLayers(layers).build(), &doc), int(kPsdBadLayers));
    layers.append(layers.last());
    // The same empty channels at 300 x 300 are accepted, and the missing samples read as 0, alpha
    // included. The limit is about large claims, not about missing data as such.
    for (Layer& l : layers)
      l.bottom = l.right = 300;
    QCOMPARE(load(WithLayers(layers).build(), &doc), 0);
    QCOMPARE(doc->layers[2].pixels[300 * 300 - 1], 0u);
  }

  void secondLayerBlockReplacesFirst() {
    // Inside a tagged block the layer information has no length of its own, as the block already
    // states one. The first 4 bytes are therefore removed.
    QByteArray lr16 = LayerInfo({RgbLayer(0, 0, 1, 1), RgbLayer(0, 0, 2, 2)});
    lr16.remove(0, 4);
    QByteArray block;
    Key(block, "8BIM");
    Key(block, "Lr16");
    U32(block, lr16.size());
    block.append(lr16);
    // One layer in the usual place, then the same block of two layers twice. The count must end at
    // 2 and not 5: each list replaces the one before it, whose layers have to be freed.
    Document d = WithLayers({RgbLayer(0, 0, 1, 1)}, block + block);
    DocPtr doc;
    QCOMPARE(load(d.build(), &doc), 0);
    QCOMPARE(int(doc->layerCount), 2);
    QCOMPARE(doc->layers[1].width, 2);
    // A 16-bit document keeps its layers only in the block.
    d = BaseRgb();
    d.layerSection = LayerSection(QByteArray(4, 0), block);
    QCOMPARE(load(d.build(), &doc), 0);
    QCOMPARE(int(doc->layerCount), 2);
  }

  // The sign of the layer count is a flag, and the number of layers is its absolute value: -3
  // means three layers.
  void negativeLayerCount() {
    QByteArray info =
        LayerInfo({RgbLayer(0, 0, 1, 1), RgbLayer(0, 0, 1, 1), RgbLayer(0, 0, 1, 1)}, -3);
    Document d = BaseRgb();
    d.layerSection = LayerSection(info);
    DocPtr doc;
    QCOMPARE(load(d.build(), &doc), 0);
    QCOMPARE(int(doc->layerCount), 3);
  }

  void layerlessDocument() {
    Document d = BaseRgb();
    // Without a layer section the reader makes one layer out of the composite. The fourth plane
    // becomes its alpha and is listed first, so the channel identifiers run -1, 0, 1, 2 although
    // alpha comes last in the file.
    d.channels = 4;
    d.planes.append(Fill(12, 0x80));
    DocPtr doc;
    QCOMPARE(load(d.build(), &doc), 0);
    QCOMPARE(int(doc->layerCount), 1);
    const PsdLayerRecord& l = doc->layers[0];
    QCOMPARE(int(l.channelCount), 4);
    QCOMPARE(int(l.channels[0].id), -1);
    QCOMPARE(int(l.channels[3].id), 2);
    QCOMPARE(l.blendRangeCount, 4);
    // Layer and composite have equal content but separate memory, so that freeing one cannot pull
    // the pixels from under the other. 48 bytes are 12 pixels of 4 bytes.
    QVERIFY(l.pixels != doc->compositePixels);
    QCOMPARE(memcmp(l.pixels, doc->compositePixels, 48), 0);
    // Loading only the layers still has to read the image data here, since the single layer is
    // made from it, but no composite is kept. Loading only the composite does the reverse and
    // leaves no layers.
    QCOMPARE(load(d.build(), &doc, kPsdLoadLayers), 0);
    QVERIFY(!doc->compositePixels);
    QCOMPARE(doc->layers[0].pixels[0] >> 24, 0x80u);
    QCOMPARE(load(d.build(), &doc, kPsdLoadComposite), 0);
    QCOMPARE(int(doc->layerCount), 0);
    QCOMPARE(load(d.build(), &doc, kPsdLoadHeader), 0);
    QVERIFY(!doc->compositePixels);
    QCOMPARE(doc->width, 4);
  }

  void alphaResources() {
    Document d = BaseRgb();
    // Five channels less three colours leave two alpha channels, the first at index 3. Three
    // Unicode names and three identifiers are written, one more than there are channels, and the
    // surplus is ignored.
    d.channels = 5;
    d.planes.append(Fill(12, 0x11));
    d.planes.append(Fill(12, 0x22));
    QByteArray names;
    U8(names, 3);
    names.append("one");
    U8(names, 3);
    names.append("two");
    QByteArray unicodeNames;
    for (const char* n : {"a", "bb", "ccc"})
      UnicodeString(unicodeNames, QString::fromLatin1(n));
    d.resources = ResourceBlock(1006, names) + ResourceBlock(1045, unicodeNames) +
                  ResourceBlock(1053, QByteArray::fromHex("000000070000000800000009")) +
                  ResourceBlock(1037, QByteArray::fromHex("0000005A"));
    DocPtr doc;
    QCOMPARE(load(d.build(), &doc), 0);
    QCOMPARE(int(doc->alphaCount), 2);
    QCOMPARE(int(doc->firstAlphaIndex), 3);
    QCOMPARE(QByteArray(doc->alphaChannels[1].name), QByteArray("two"));
    QCOMPARE(doc->alphaChannels[1].unicodeNameLength, 2u);
    QCOMPARE(doc->alphaChannels[1].id, 8u);
    QCOMPARE(int(doc->alphaChannels[0].pixels[0]), 0x11);
    QCOMPARE(int(doc->alphaChannels[1].pixels[11]), 0x22);
    QCOMPARE(doc->compositePixels[0] >> 24, 0xFFu);
    QCOMPARE(doc->globalAngle, 90);
    // The file states an angle but no altitude, so 30 is a default. Below, a document without
    // resources reports 0 for the angle.
    QCOMPARE(doc->globalAltitude, 30);
    // More identifiers than channels cannot all be alpha channels.
    d = BaseRgb();
    // 40 bytes are ten identifiers against three channels. The count is limited to 3 and the first
    // index to 0; subtracting ten from three would put it below the start of the channels.
    d.resources = ResourceBlock(1053, QByteArray(40, 1)) + ResourceBlock(1006, names);
    QCOMPARE(load(d.build(), &doc), 0);
    QCOMPARE(int(doc->alphaCount), 3);
    QCOMPARE(int(doc->firstAlphaIndex), 0);
    QCOMPARE(QByteArray(doc->alphaChannels[1].name), QByteArray("two"));
    // No resources: angle and altitude stay 0; an odd block is padded.
    d = BaseRgb();
    QCOMPARE(load(d.build(), &doc), 0);
    QCOMPARE(doc->globalAngle, 0);
    d.resources = ResourceBlock(1008, QByteArray::fromHex("026869")) +
                  ResourceBlock(1024, QByteArray::fromHex("0002"));
    QCOMPARE(load(d.build(), &doc), 0);
    // The caption is a length byte and two letters, 3 bytes, so one filler byte follows. The
    // target layer in the next block comes out as 2 only if that byte was stepped over.
    QCOMPARE(QByteArray(doc->caption), QByteArray("hi"));
    QCOMPARE(int(doc->targetLayer), 2);
  }

  void thumbnails_data() {
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("progressive");
    QTest::newRow("baseline") << false << false;
    QTest::newRow("progressive") << false << true;
    QTest::newRow("greyscale") << true << false;
  }

  void thumbnails() {
    QFETCH(bool, grey);
    QFETCH(bool, progressive);
    QImage image(16, 8, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    image.fill(grey ? QColor(90, 90, 90) : QColor(200, 40, 90));
    Document d = BaseRgb();
    d.resources = ResourceBlock(1036, JpegThumbnail(image, progressive));
    DocPtr doc;
    QCOMPARE(load(d.build(), &doc), 0);
    QCOMPARE(int(doc->hasThumbnail), 1);
    QVERIFY(doc->thumbPixels);
    // The last pixel of the 16 x 8 picture, so a decoder that stops early is noticed. JPEG is
    // lossy, which is why the colours are compared with a few steps of tolerance.
    const quint32 p = doc->thumbPixels[16 * 8 - 1];
    QCOMPARE(p >> 24, 0xFFu);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (grey) {
      QVERIFY(r == g && g == b);
      QVERIFY(qAbs(r - 90) <= 3);
    } else {
      QVERIFY(qAbs(r - 200) <= 4 && qAbs(g - 40) <= 4 && qAbs(b - 90) <= 4);
    }
    QCOMPARE(load(d.build(), &doc, kPsdLoadThumbnail), 0);
    QVERIFY(doc->thumbPixels);
    QVERIFY(!doc->compositePixels);
  }

  void truncatedThumbnailStream() {
    QImage image(64, 64, QImage::Format_RGB32);
    // Varied content makes the compressed scan long compared with the headers, so a cut at three
    // quarters falls into the scan and leaves the tables in front of it intact.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        image.setPixel(x, y, qRgb(x * 4, (x * y) & 0xFF, y * 4));
    const QByteArray whole = JpegThumbnail(image);
    const QByteArray jpeg = whole.mid(28);
    // The stream stops part-way through the scan: the thumbnail still loads.
    Document d = BaseRgb();
    // The header states the length of the shortened stream, so the resource is consistent and only
    // the JPEG inside it ends early. A stated length beyond the block is a different case, which
    // refusals expects to fail.
    d.resources = ResourceBlock(1036, Thumbnail(1, 24, jpeg.left(jpeg.size() * 3 / 4)));
    DocPtr doc;
    QCOMPARE(load(d.build(), &doc), 0);
    QVERIFY(doc->thumbPixels);
    QCOMPARE(doc->thumbPixels[0] >> 24, 0xFFu);
    // Cut inside the header there is no image to decode.
    d.resources = ResourceBlock(1036, Thumbnail(1, 24, jpeg.left(20)));
    QCOMPARE(load(d.build(), &doc), int(kPsdBadThumbnail));
  }

  void patterns() {
    // Two patterns of different mode and size in one block: the second is found only if the reader
    // steps correctly over the first and its padding. Three planes make a colour, while a single
    // grey plane is repeated in red, green and blue.
    const QByteArray block =
        InfoBlock("Patt", PatternBlock(1, 3, 2, 2, {Fill(4, 1), Fill(4, 2), Fill(4, 3)}) +
                              PatternBlock(1, 1, 1, 1, {Fill(1, 0x70)}));
    DocPtr doc;
    QCOMPARE(load(WithLayers({RgbLayer(0, 0, 1, 1)}, block).build(), &doc), 0);
    QCOMPARE(doc->patternCount, 2);
    QCOMPARE(doc->patterns[0].pixels[3], 0xFF010203u);
    QCOMPARE(doc->patterns[0].nameLength, 3u);
    QCOMPARE(QByteArray(doc->patterns[0].id), QByteArray("id1"));
    QCOMPARE(doc->patterns[1].pixels[0], 0xFF707070u);
    // Extra written channels beyond the mode's planes are passed over.
    const QByteArray many = InfoBlock(
        "Patt", PatternBlock(1, 1, 1, 1, {Fill(1, 1), Fill(1, 2), Fill(1, 3), Fill(1, 4)}));
    QCOMPARE(load(WithLayers({RgbLayer(0, 0, 1, 1)}, many).build(), &doc), 0);
    // Grey mode uses the first plane as colour and the second as alpha, which gives 0x02010101.
    // Planes three and four are read past.
    QCOMPARE(doc->patterns[0].pixels[0], 0x02010101u);
  }

  void descriptors() {
    // The file is a row of separate pieces, and the position where each ends is noted while it is
    // built. The reader functions are then run on one stream, moved from piece to piece by these
    // positions.
    QByteArray bytes = RgbColorObject(1, 2, 3, "Grn ");
    const qint64 badColorEnd = bytes.size();
    bytes.append(NestedDescriptor(100000));
    const qint64 nestedEnd = bytes.size();
    // A "tdta" item is skipped as an item, but stops a descriptor around it.
    QByteArray tdta;
    U32(tdta, 3);
    tdta.append("abc");
    bytes.append(tdta);
    const qint64 tdtaEnd = bytes.size();
    QByteArray gradient;
    UnicodeString(gradient, QString());
    U32(gradient, 0);
    Key(gradient, "Grdn");
    U32(gradient, 2);
    U32(gradient, 0);
    Key(gradient, "Intr");
    Key(gradient, "doub");
    F64(gradient, 4096.0);
    U32(gradient, 0);
    Key(gradient, "Clrs");
    Key(gradient, "VlLs");
    U32(gradient, 2);
    // The two stops differ in colour, type and position, so a mix-up between them shows. The
    // second has red 10, giving 0xFF0A141E, the type "BckC", read as 1, and the location 4096; the
    // first has "UsrS", read as 2.
    for (int i = 0; i < 2; ++i) {
      Key(gradient, "Objc");
      UnicodeString(gradient, QString());
      U32(gradient, 0);
      Key(gradient, "Clrt");
      U32(gradient, 4);
      U32(gradient, 0);
      Key(gradient, "Clr ");
      Key(gradient, "Objc");
      gradient.append(RgbColorObject(10 * i, 20, 30));
      U32(gradient, 0);
      Key(gradient, "Type");
      Key(gradient, "enum");
      U32(gradient, 0);
      Key(gradient, "Clry");
      U32(gradient, 0);
      Key(gradient, i ? "BckC" : "UsrS");
      U32(gradient, 0);
      Key(gradient, "Lctn");
      Key(gradient, "long");
      U32(gradient, 4096 * i);
      U32(gradient, 0);
      Key(gradient, "Mdpn");
      Key(gradient, "long");
      U32(gradient, 50);
    }
    bytes.append(gradient);
    const QByteArray path = writeFile(bytes);
    Stream s(path, bytes.size());
    uint32_t color = 0x12345678;
    // The colour variable starts with a value that no result would produce by chance. It has to
    // survive the refused object, so callers keep the colour they had.
    QCOMPARE(PsdReadRgbColor(&s.doc, &color), int(kPsdInvalid));
    QCOMPARE(color, 0x12345678u);
    PsdSkipTo(&s.doc, badColorEnd);
    // Skipping must give up at some depth before the end of the nested piece; following 100000
    // levels by recursion could exhaust the stack. Where it stops is left open, so the stream is
    // moved on explicitly afterwards.
    PsdSkipDescriptor(&s.doc);
    QVERIFY(s.doc.consumed < nestedEnd);
    PsdSkipTo(&s.doc, nestedEnd);
    PsdSkipItem(PsdKey("tdta"), &s.doc);
    QCOMPARE(qint64(s.doc.consumed), tdtaEnd);
    PsdGradient g = {};
    PsdReadGradient(&g, &s.doc);
    QCOMPARE(g.smoothness, 4096);
    QCOMPARE(int(g.colorStopCount), 2);
    QCOMPARE(g.colorStops[1].color, 0xFF0A141Eu);
    QCOMPARE(g.colorStops[0].colorType, 2);
    QCOMPARE(g.colorStops[1].colorType, 1);
    QCOMPARE(g.colorStops[1].location, 4096);
    // The gradient is the last piece, so stopping exactly at the file's end shows that no item was
    // read short or too far.
    QCOMPARE(qint64(s.doc.consumed), qint64(bytes.size()));
    // Freed twice to show that the first call clears the pointers and counts, so the second finds
    // nothing left to free.
    PsdFreeGradient(&g);
    PsdFreeGradient(&g);
  }

  void colours() {
    QCOMPARE(PsdHslToOpaqueArgb(0, 1, 0.5), 0xFFFF0000u);
    QCOMPARE(PsdHslToOpaqueArgb(60, 1, 0.5), 0xFFFFFF00u);
    // Hues are taken around the circle: -300 + 360 = 60, the yellow of the line above.
    QCOMPARE(PsdHslToOpaqueArgb(-300, 1, 0.5), 0xFFFFFF00u);
    uint32_t c = 0;
    // A component outside 0 to 255 keeps its low 8 bits, so -1 becomes 0xFF and does not spread
    // into alpha.
    QCOMPARE(PsdColorToArgb(&c, 0, -1, 2, 3, 0), 0);
    QCOMPARE(c, 0xFFFF0203u);
    // Here a component of 0 means no ink, so four zeros are white. This is the opposite of the
    // CMYK planes in compositeArgb_data, where 255 stands for no ink.
    QCOMPARE(PsdColorToArgb(&c, 2, 0, 0, 0, 0), 0);
    QCOMPARE(c, 0xFFFFFFFFu);
    // An unknown space is reported, but the colour is still written, as transparent white. A
    // caller that ignores the status has a defined value.
    QCOMPARE(PsdColorToArgb(&c, 5, 0, 0, 0, 0), int(kPsdUnknownColorSpace));
    QCOMPARE(c, 0x00FFFFFFu);
    // Huge and undefined inputs may give any colour, so only the alpha byte is compared: it must
    // come through unchanged.
    QCOMPARE(PsdXyzToArgb(255, 1e9, -1e9, std::nan("")) & 0xFF000000u, 0xFF000000u);
  }

  void freeIsHarmlessTwice() {
    DocPtr doc;
    Layer l = RgbLayer(0, 0, 2, 2);
    l.info = InfoBlock("TySh", TypeTool("x"));
    QCOMPARE(load(WithLayers({l}).build(), &doc), 0);
    // The record is freed twice here and its document once more by DocPtr at the end. That works
    // only because the first call nulls the pointers and sets the counts to 0.
    PsdFreeLayerRecord(&doc->layers[0]);
    PsdFreeLayerRecord(&doc->layers[0]);
    QVERIFY(!doc->layers[0].pixels);
    QCOMPARE(doc->layers[0].infoCount, 0);
  }

  void cmykJpegThumbnail() {
    // This exact program name is looked up, and the test is skipped where it is not installed. The
    // CMYK JPEG is made by ImageMagick because the Qt fixtures here only supply RGB and grey
    // images.
    const QString convert = QStandardPaths::findExecutable("convert-im6.q16");
    if (convert.isEmpty())
      QSKIP("ImageMagick is not installed");
    const QString jpegPath = m_dir.filePath("cmyk.jpg");
    QCOMPARE(QProcess::execute(
                 convert, {"-size", "4x4", "xc:rgb(230,20,40)", "-colorspace", "CMYK", jpegPath}),
             0);
    QFile jpeg(jpegPath);
    QVERIFY(jpeg.open(QIODevice::ReadOnly));
    Document d = BaseRgb();
    d.resources = ResourceBlock(1036, Thumbnail(1, 24, jpeg.readAll()));
    DocPtr doc;
    QCOMPARE(load(d.build(), &doc), 0);
    // The last pixel of the 4 x 4 picture. The colour went from RGB to CMYK, through JPEG and
    // back, so it is compared with a tolerance of 8 per component. Inverted inks would miss it by
    // far.
    const quint32 p = doc->thumbPixels[15];
    QCOMPARE(p >> 24, 0xFFu);
    QVERIFY2(qAbs(int((p >> 16) & 0xFF) - 230) <= 8 && qAbs(int((p >> 8) & 0xFF) - 20) <= 8 &&
                 qAbs(int(p & 0xFF) - 40) <= 8,
             qPrintable(QString::number(p, 16)));
  }

  // A 1-bit composite in PackBits decodes to the same pixels as raw.
  void oneBitPackBits() {
    Document d;
    d.width = 9;
    d.height = 3;
    d.channels = 1;
    d.depth = 1;
    d.mode = 0;
    // Nine pixels need 2 bytes a row, with 7 bits left over in the second. The rows are all set,
    // all clear and alternating, so both run and mixed patterns pass through PackBits.
    d.planes = {
        QByteArray::fromHex("ff80"
                            "0000"
                            "aa00")};
    DocPtr raw, packed;
    QCOMPARE(load(d.build(), &raw), 0);
    d.compression = PackBits;
    QCOMPARE(load(d.build(), &packed), 0);
    for (int i = 0; i < 27; ++i)
      QCOMPARE(packed->compositePixels[i], raw->compositePixels[i]);
    // Pixel 0 is in the set row and pixel 9 begins the clear one. Without this check, two
    // documents decoded to one uniform colour would also count as equal.
    QVERIFY(raw->compositePixels[0] != raw->compositePixels[9]);
    const QString convert = QStandardPaths::findExecutable("convert-im6.q16");
    if (convert.isEmpty())
      QSKIP("ImageMagick is not installed");
    const QString out = m_dir.filePath("mono.psd");
    QCOMPARE(
        QProcess::execute(convert, {"-size", "9x5", "pattern:checkerboard", "-monochrome", "-depth",
                                    "1", "-type", "bilevel", "-compress", "rle", out}),
        0);
    PsdDocument* mono = nullptr;
    QCOMPARE(PsdLoadDocument(&mono, QFile::encodeName(out).constData()), 0);
    DocPtr monoDoc(mono);
    QCOMPARE(int(monoDoc->depth), 1);
  }

  // A layer claiming planes far beyond the bytes left in the file is refused
  // before anything is allocated for it.
  void planeAmplification() {
    // The file comes from the source tree, whose path the build passes in as a string literal. It
    // must be defined as a literal, since it is joined with the text beside it at compile time.
    const QByteArray path = QFile::encodeName(
        QStringLiteral(ZN_SOURCE_DIR "/psd/testdata/psd-layer-plane-amplification.psd"));
    PsdDocument* raw = nullptr;
    QCOMPARE(PsdLoadDocument(&raw, path.constData()), int(kPsdBadLayers));
    QVERIFY(!raw);
  }

  // The header alone sizes the composite. A zlib stream of a few bytes cannot
  // fill gigabytes of planes: such a file is refused before any plane is
  // allocated. A stream as tight as deflate goes, and a short one for a
  // small picture, still load.
  void compositeBackedByItsData_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("status");
    // Three planes of 8192 x 8192 come to about 201 MB. The next row reaches about 250 MB through
    // 53 channels of 16 bits at a modest picture size, so a check on width and height alone would
    // not catch it.
    QTest::newRow("rgb 8192 x 8192 from a few bytes")
        << ShortStreamComposite(8192, 8192, 3, 8, 3) << int(kPsdBadImage);
    QTest::newRow("53 grey channels of 16 bits, predicted")
        << ShortStreamComposite(4608, 512, 53, 16, 1, ZipPredicted) << int(kPsdBadImage);
    QTest::newRow("rgb 256 x 256 from a few bytes") << ShortStreamComposite(256, 256, 3, 8, 3) << 0;
    Document tight;
    // Planes of 2048 x 2048 x 3 are about 12.6 MB. Deflate cannot shrink data by much more than
    // 1000 to 1, so a uniform picture marks the tightest honest file, and a stricter limit would
    // refuse it.
    tight.width = tight.height = 2048;
    tight.compression = Zip;
    QTest::newRow("rgb 2048 x 2048 deflated tightly") << tight.build() << 0;
  }

  void compositeBackedByItsData() {
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    for (int tag : {kPsdLoadWhole, kPsdLoadComposite}) {
      // The peak of the process only ever rises, so earlier tests would hide what this load used.
      // It is therefore reset before the starting value is taken.
      QVERIFY(ResetPeakResident());
      const qint64 before = PeakResidentKib();
      DocPtr doc;
      QCOMPARE(load(file, &doc, tag), status);
      QCOMPARE(bool(doc), status == 0);
      if (status != 0) {
        // The status alone would not show whether planes were allocated and then given back, so
        // the peak is checked as well. 16 MiB leaves room for ordinary work but is far below the
        // 200 MB or more that the planes would take.
        const qint64 grown = PeakResidentKib() - before;
        QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
        continue;
      }
      // Widened to 64 bits before multiplying. The last pixel is opaque black: samples that a
      // short stream does not supply count as 0.
      const int64_t last = int64_t(doc->width) * doc->height - 1;
      QCOMPARE(doc->compositePixels[last], 0xFF000000u);
    }
  }

  // Group membership from the nesting of the section markers, as GIMP writes
  // them: a layer after a nested group's end still belongs to the outer group.
  void nestedGroups() {
    auto marker = [](int type, const char* name) {
      Layer l = RgbLayer(0, 0, 0, 0, Raw, 8, false);
      l.name = name;
      l.info = InfoBlock("lsct", SectionDivider(type));
      return l;
    };
    Layer outerEnd = marker(3, "</Layer group>"), innerEnd = marker(3, "</Layer group>");
    // Types 1 and 2 both start a group. With flag 2 the outer group is hidden, while the layers
    // inside keep their own visible flag.
    Layer innerStart = marker(1, "inner"), outerStart = marker(2, "outer");
    outerStart.flags = 2;
    Layer after = RgbLayer(0, 0, 1, 1), inside = RgbLayer(0, 0, 1, 1), top = RgbLayer(0, 0, 1, 1);
    DocPtr doc;
    QCOMPARE(
        load(WithLayers({outerEnd, after, innerEnd, inside, innerStart, outerStart, top}).build(),
             &doc),
        0);
    const PsdLayerRecord* l = doc->layers;
    // Stored from the bottom up, the order is outer end, after, inner end, inside, inner start,
    // outer start, top. Layer 1 lies below the inner group but within the outer one, so it must
    // point to index 5; the inner start marker belongs to the outer group too.
    QCOMPARE(l[1].group, &l[5]);
    QCOMPARE(l[3].group, &l[4]);
    QCOMPARE(l[4].group, &l[5]);
    QVERIFY(!l[5].group);
    QVERIFY(!l[6].group);
    // Being shown depends on the enclosing groups as well as the layer. Layer 3 is hidden through
    // two steps, from index 3 to 4 and from there to the hidden 5; the top layer is in no group
    // and stays visible.
    QVERIFY(!PsdLayerShown(&l[1]));
    QVERIFY(!PsdLayerShown(&l[3]));
    QVERIFY(PsdLayerShown(&l[6]));
  }

  void imageMagickFiles_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("uncompressed") << QStringList{"-compress", "none"};
    QTest::newRow("rle") << QStringList{"-compress", "rle"};
    QTest::newRow("zip") << QStringList{"-compress", "zip"};
    QTest::newRow("16 bits") << QStringList{"-depth", "16", "-compress", "rle"};
  }

  void imageMagickFiles() {
    QFETCH(QStringList, options);
    const QString convert = QStandardPaths::findExecutable("convert-im6.q16");
    if (convert.isEmpty())
      QSKIP("ImageMagick is not installed");
    // Both pictures vary along x and y, so swapped axes or rows would show. The second is half
    // transparent from column 4 on, which tests the alpha of a layer written by another program.
    QImage first(9, 5, QImage::Format_ARGB32), second(9, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        first.setPixel(x, y, qRgba(x * 20, y * 40, 100, 255));
        second.setPixel(x, y, qRgba(255 - x * 20, 30, y * 50, x < 4 ? 255 : 128));
      }
    const QString a = m_dir.filePath("im_a.png"), b = m_dir.filePath("im_b.png");
    const QString out = m_dir.filePath(
        QStringLiteral("im_%1.psd").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(first.save(a) && second.save(b));
    // A single picture: the composite and one layer standing for it.
    QCOMPARE(QProcess::execute(convert, QStringList{a} + options + QStringList{out}), 0);
    PsdDocument* raw = nullptr;
    QCOMPARE(PsdLoadDocument(&raw, QFile::encodeName(out).constData()), 0);
    DocPtr doc(raw);
    QCOMPARE(doc->width, 9);
    for (int i = 0; i < 45; ++i)
      QCOMPARE(doc->compositePixels[i] | 0xFF000000u, first.pixel(i % 9, i / 9));
    // Composite plus two layers.
    QCOMPARE(QProcess::execute(convert, QStringList{a, a, b} + options + QStringList{out}), 0);
    QCOMPARE(PsdLoadDocument(&raw, QFile::encodeName(out).constData()), 0);
    doc.reset(raw);
    QVERIFY(doc->layerCount >= 2);
    const PsdLayerRecord& top = doc->layers[doc->layerCount - 1];
    QCOMPARE(top.width, 9);
    for (int i = 0; i < 45; ++i)
      QCOMPARE(top.pixels[i], second.pixel(i % 9, i / 9));
  }
};

QTEST_GUILESS_MAIN(tst_PsdReader)
#include "tst_PsdReader.moc"
