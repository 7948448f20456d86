/*
 * Writes Photoshop documents built in memory to a temporary directory and reads them on two
 * levels: CollectPsdItems on a loaded document, and ImportPSD from a path onto a page.
 * LayeredDocument feeds three of the tests, which repeat its rects, colours and visibility as
 * expected values, so both sides have to change together. Refused files must leave the page and
 * its undo stack untouched and may not cost much memory. The running number in m_pages keeps page
 * names and broken files apart between data rows.
 */
#include "core/ZnCGManager.h"
#include "canvas/PsdImport.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "psd/PsdReader.h"
#include "psd/testdata/PeakResident.h"
#include "psd/testdata/PsdFixtureWriter.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace PsdFixture;

namespace {

// With this deleter the document is freed on every way out, including the early return of a failed
// check.
struct DocFree {
  void operator()(PsdDocument* d) const { PsdFreeDocument(d); }
};
using DocPtr = std::unique_ptr<PsdDocument, DocFree>;

// A layer of one colour at (left, top), width x height.
Layer ColorLayer(int left, int top, int width, int height, QRgb argb, const char* name) {
  Layer l;
  // Right and bottom lie just past the last pixel: left 2 and width 3 give right 5.
  l.left = left;
  l.top = top;
  l.right = left + width;
  l.bottom = top + height;
  l.name = name;
  const int n = width * height;
  // Channel -1 is the alpha, 0 to 2 are red, green and blue. Each is a plane of width * height
  // equal bytes: 0x800000FF gives planes of 128, 0, 0 and 255.
  l.channels = {{-1, Fill(n, qAlpha(argb)), Raw, {}, -1},
                {0, Fill(n, qRed(argb)), Raw, {}, -1},
                {1, Fill(n, qGreen(argb)), Raw, {}, -1},
                {2, Fill(n, qBlue(argb)), Raw, {}, -1}};
  return l;
}

// A layer record without pixels: its channels hold nothing.
Layer Empty(const char* name) {
  Layer l;
  l.name = name;
  for (int c = 0; c < 3; ++c)
    l.channels.append({c, QByteArray(), Raw, {}, -1});
  return l;
}

// A group in the file is a pair of records marked by an lsct block: type 3 ends it, types 1 and 2
// are its head, open or closed. Bit value 2 in the flags hides the record.
Layer Marker(int type, const char* name, bool hidden = false) {
  Layer l = Empty(name);
  l.info = InfoBlock("lsct", SectionDivider(type));
  l.flags = hidden ? 2 : 0;
  return l;
}

// Bottom to top: a picture; a hidden group holding a nested group (whose
// end marker has a name of its own) and a layer after it; a layer without
// pixels; a type layer; a picture on top.
QByteArray LayeredDocument() {
  // The layer has pixels and text at once, so it can be imported either way. Its line break is a
  // carriage return, as Photoshop stores it.
  Layer text = ColorLayer(4, 10, 4, 2, 0xFFFFFFFF, "title");
  text.info = InfoBlock("TySh", TypeTool(QStringLiteral("a\rb")));
  Document d;
  d.width = 40;
  d.height = 30;
  // The composite: three planes of 40 * 30 = 1200 bytes.
  d.planes = {Fill(1200, 10), Fill(1200, 20), Fill(1200, 30)};
  // Records run bottom to top, so the end marker of a group comes before its contents and its head
  // after them. Of these ten records, four are group markers and one has no pixels, which leaves
  // five to import.
  d.layerSection = LayerSection(LayerInfo(
      {ColorLayer(2, 1, 3, 2, 0xFFFF0000, "bottom"), Marker(3, "</Layer group>"),
       ColorLayer(6, 5, 2, 2, 0xFF00FF00, "after"), Marker(3, "inner end"),
       ColorLayer(8, 7, 2, 1, 0x800000FF, "inside"), Marker(1, "inner"), Marker(2, "outer", true),
       Empty("empty"), text, ColorLayer(10, 20, 5, 3, 0xFF0000FF, "top")}));
  return d.build();
}

struct Expected {
  int type;
  QPoint pos;
  int shown;
};

}  // namespace

class tst_PsdImport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(1920, 1080));
    QVERIFY(m_dir.isValid());
  }
  void cleanup() { ZnCGManager::instance()->removeAll(); }

  void layersCollectedBottomFirst();
  void importIsOneUndoStep_data();
  void importIsOneUndoStep();
  void compositeIsOneCentredPicture();
  void failuresSayWhatWentWrong_data();
  void failuresSayWhatWentWrong();
  void imageMagickLayers();

 private:
  // Returns an empty string when the file cannot be opened or is not written whole. The file is
  // closed as the function returns, so the caller can read all of it.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      return QString();
    return path;
  }

  QTemporaryDir m_dir;
  int m_pages = 0;
};

void tst_PsdImport::layersCollectedBottomFirst() {
  const QString path = write("layers.psd", LayeredDocument());
  PsdDocument* raw = nullptr;
  QCOMPARE(PsdLoadDocument(&raw, QFile::encodeName(path).constData()), 0);
  // Ownership passes to the smart pointer once loading has succeeded.
  DocPtr doc(raw);
  const std::vector<PsdImportItem> items = CollectPsdItems(doc.get(), kPsdImportLayersAsPictures);
  QCOMPARE(int(items.size()), 5);
  const QRect rects[] = {{2, 1, 3, 2}, {6, 5, 2, 2}, {8, 7, 2, 1}, {4, 10, 4, 2}, {10, 20, 5, 3}};
  // The second and third are hidden through the outer group, although neither their own flags nor
  // the inner group hide them.
  const bool visible[] = {true, false, false, true, true};
  const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0x800000FF, 0xFFFFFFFF, 0xFF0000FF};
  for (int i = 0; i < 5; ++i) {
    QCOMPARE(items[i].kind, int(PsdImportItem::Picture));
    QCOMPARE(items[i].rect, rects[i]);
    QCOMPARE(items[i].visible, visible[i]);
    QCOMPARE(items[i].image.size(), rects[i].size());
    // The third colour is half transparent: alpha has to arrive as stored, without being mixed
    // into the blue.
    QCOMPARE(items[i].image.pixel(0, 0), colours[i]);
  }
  // Collecting again from the same document in the other mode changes the title alone: it now
  // carries text with a plain newline and no image.
  const std::vector<PsdImportItem> withText = CollectPsdItems(doc.get(), kPsdImportLayersWithText);
  QCOMPARE(int(withText.size()), 5);
  QCOMPARE(withText[3].kind, int(PsdImportItem::Text));
  QCOMPARE(withText[3].text, QStringLiteral("a\nb"));
  QVERIFY(withText[3].image.isNull());
}

void tst_PsdImport::importIsOneUndoStep_data() {
  // Both modes give the same five layers; only the type of the title differs.
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("titleType");
  QTest::newRow("text as picture")
      << int(kPsdImportLayersAsPictures) << int(ZnCG_NS::CSoureType_Image);
  QTest::newRow("text kept") << int(kPsdImportLayersWithText) << int(ZnCG_NS::CSoureType_Text);
}

void tst_PsdImport::importIsOneUndoStep() {
  QFETCH(int, mode);
  QFETCH(int, titleType);
  ZnCG* page = CanvasFixture::AddPage(QStringLiteral("page%1").arg(++m_pages));
  QVERIFY(page);
  QUndoStack* stack = CanvasFixture::StackOf(page);
  const QString path = write("undo.psd", LayeredDocument());
  QString error;
  QVERIFY(ImportPSD(page, path, mode, &error));
  QVERIFY(error.isEmpty());
  // Five layers, but one step, so that a single undo takes the whole import back.
  QCOMPARE(stack->count(), 1);

  const Expected expected[] = {{ZnCG_NS::CSoureType_Image, {2, 1}, ZnCG_NS::SubItemShow},
                               {ZnCG_NS::CSoureType_Image, {6, 5}, ZnCG_NS::SubItemHide},
                               {ZnCG_NS::CSoureType_Image, {8, 7}, ZnCG_NS::SubItemHide},
                               {titleType, {4, 10}, ZnCG_NS::SubItemShow},
                               {ZnCG_NS::CSoureType_Image, {10, 20}, ZnCG_NS::SubItemShow}};
  QList<ZnCGSubItem*> layers = page->GetItemList();
  QCOMPARE(layers.size(), 5);
  // Sorted by layer index, lowest first, to match the bottom-to-top order of the expected values
  // whatever order the page lists them in.
  std::sort(layers.begin(), layers.end(),
            [](ZnCGSubItem* a, ZnCGSubItem* b) { return a->GetLayerIndex() < b->GetLayerIndex(); });
  for (int i = 0; i < 5; ++i) {
    ZnCGSubItem* layer = layers[i];
    QCOMPARE(int(layer->ItemType()), expected[i].type);
    QCOMPARE(layer->getNormalRect().topLeft().toPoint(), expected[i].pos);
    QCOMPARE(int(layer->GetShowModel()), expected[i].shown);
    if (expected[i].type == ZnCG_NS::CSoureType_Image)
      QVERIFY(layer->GetLayerName().startsWith(QStringLiteral("图片_")));
  }
  // In picture mode the cast gives null, and the other branch confirms that a picture was indeed
  // what this row expected.
  if (auto* word = qobject_cast<ZnCGWord*>(layers[3])) {
    QCOMPARE(word->GetWord(), QStringLiteral("a\nb"));
    QCOMPARE(word->GetColor(), QColor(Qt::white));
    QVERIFY(word->GetAlignment() & Qt::AlignLeft);
    QCOMPARE(word->GetBondSize(), 12);
  } else {
    QCOMPARE(titleType, int(ZnCG_NS::CSoureType_Image));
  }

  // Undo has to remove all five layers together, and redo has to bring all of them back.
  stack->undo();
  QVERIFY(page->GetItemList().isEmpty());
  stack->redo();
  QCOMPARE(page->GetItemList().size(), 5);
}

void tst_PsdImport::compositeIsOneCentredPicture() {
  ZnCG* page = CanvasFixture::AddPage(QStringLiteral("page%1").arg(++m_pages));
  QVERIFY(page);
  const QString path = write("composite.psd", LayeredDocument());
  // The error argument may be left out.
  QVERIFY(ImportPSD(page, path, kPsdImportComposite));
  const QList<ZnCGSubItem*> layers = page->GetItemList();
  QCOMPARE(layers.size(), 1);
  QCOMPARE(int(layers[0]->ItemType()), int(ZnCG_NS::CSoureType_Image));
  QCOMPARE(layers[0]->getNormalRect().size().toSize(), QSize(40, 30));
  // The 40 x 30 picture sits around the page centre: on 1920 x 1080 its corner is at (940, 525)
  // and its centre at (960, 540). Rounding to points absorbs halves from odd sizes.
  QCOMPARE(layers[0]->getNormalRect().center().toPoint(),
           QRectF(QPointF(), QSizeF(page->getCGResolution())).center().toPoint());
  QCOMPARE(CanvasFixture::StackOf(page)->count(), 1);
}

void tst_PsdImport::failuresSayWhatWentWrong_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("says");
  // Each of these documents departs in one field from what Document builds by default, so the
  // message can be traced to that field.
  Document deep;
  deep.depth = 32;
  Document huge;
  huge.width = 40000;
  Document cmykish;
  cmykish.mode = 6;
  Document brokenLayers;
  // Four bytes that read as a length of 16, with only two bytes after them.
  brokenLayers.layerSection = QByteArray::fromHex("00000010ffff");
  // A null array stands for a file that is not written at all. The test asks isNull(), so an empty
  // but non-null array would be written as an empty file.
  QTest::newRow("missing file") << QByteArray() << 0 << QStringLiteral("无法读取");
  QTest::newRow("not a document") << QByteArray("hello, world") << 0 << QStringLiteral("已损坏");
  QTest::newRow("32-bit channels") << deep.build() << 1 << QStringLiteral("位深度（32位）");
  QTest::newRow("too wide") << huge.build() << 1 << QStringLiteral("尺寸过大");
  QTest::newRow("duotone mode") << cmykish.build() << 0 << QStringLiteral("颜色模式");
  QTest::newRow("damaged layers") << brokenLayers.build() << 0 << QStringLiteral("图层数据");
  // A header claiming planes that the few bytes after it could never fill.
  const QByteArray unbacked = ShortStreamComposite(8192, 8192, 3, 8, 3);
  QTest::newRow("composite beyond its data") << unbacked << 1 << QStringLiteral("已损坏");
  QTest::newRow("layerless beyond its data") << unbacked << 0 << QStringLiteral("已损坏");
  QTest::newRow("layerless beyond its data, text kept")
      << unbacked << 3 << QStringLiteral("已损坏");
}

void tst_PsdImport::failuresSayWhatWentWrong() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, mode);
  QFETCH(QString, says);
  ZnCG* page = CanvasFixture::AddPage(QStringLiteral("page%1").arg(++m_pages));
  QVERIFY(page);
  const QString path = bytes.isNull() ? m_dir.filePath("nothing-here.psd")
                                      : write(QStringLiteral("bad%1.psd").arg(m_pages), bytes);
  QString error;
  // A refusal is told at once: nothing of the size the file claims is had.
  QVERIFY(ResetPeakResident());
  // The peak is a high-water mark. Without the reset just before, memory used by earlier tests
  // would hide what this import takes.
  const qint64 before = PeakResidentKib();
  QVERIFY(!ImportPSD(page, path, mode, &error));
  const qint64 grown = PeakResidentKib() - before;
  // The limit is 16 MiB, while one 8-bit plane of 8192 x 8192 alone would be 64 MiB. An import
  // that allocates by the header before looking at the data fails here.
  QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
  // Only a fragment is looked for, so the wording around it is free to change.
  QVERIFY2(error.contains(says), qPrintable(error));
  QVERIFY(page->GetItemList().isEmpty());
  QCOMPARE(CanvasFixture::StackOf(page)->count(), 0);
}

void tst_PsdImport::imageMagickLayers() {
  const QString convert = QStandardPaths::findExecutable("convert-im6.q16");
  // Needs an outside program, so the test is skipped rather than failed where that is absent.
  if (convert.isEmpty())
    QSKIP("ImageMagick is not installed");
  QImage first(9, 5, QImage::Format_ARGB32), second(6, 4, QImage::Format_ARGB32);
  first.fill(qRgba(200, 20, 40, 255));
  second.fill(qRgba(10, 200, 40, 255));
  const QString a = m_dir.filePath("im_a.png"), b = m_dir.filePath("im_b.png");
  // The layers are written run-length coded, whereas the documents built above store raw channels,
  // so this covers the other way of decoding.
  const QString out = m_dir.filePath("im.psd");
  QVERIFY(first.save(a) && second.save(b));
  // The first picture is the composite, the others the layers.
  QCOMPARE(QProcess::execute(convert, {a, a, b, "-compress", "rle", out}), 0);
  PsdDocument* raw = nullptr;
  QCOMPARE(PsdLoadDocument(&raw, QFile::encodeName(out).constData()), 0);
  DocPtr doc(raw);
  const std::vector<PsdImportItem> items = CollectPsdItems(doc.get(), kPsdImportLayersAsPictures);
  QCOMPARE(int(items.size()), 2);
  QCOMPARE(items[0].image.size(), QSize(9, 5));
  QCOMPARE(items[0].image.pixel(3, 2), first.pixel(3, 2));
  QCOMPARE(items[1].image.size(), QSize(6, 4));
  // (5, 3) is the last pixel of the 6 x 4 picture; a row decoded to a wrong length would tend to
  // show there.
  QCOMPARE(items[1].image.pixel(5, 3), second.pixel(5, 3));

  ZnCG* page = CanvasFixture::AddPage(QStringLiteral("page%1").arg(++m_pages));
  QVERIFY(ImportPSD(page, out, kPsdImportLayersAsPictures));
  QCOMPARE(page->GetItemList().size(), 2);
}

// Supplies main() together with the application object that pages and layers need.
QTEST_MAIN(tst_PsdImport)
#include "tst_PsdImport.moc"
