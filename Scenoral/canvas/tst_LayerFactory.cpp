/*
 * Checks what CreateLayers makes of layer descriptors: place, size, name, text and picture, and
 * which descriptors give no layer. The layer tests add a page, pass descriptors and keep the
 * result in a Made, because the factory leaves its layers off the page and somebody has to free
 * them. The page size is set once, before the first page exists, and the expected centred places
 * are computed from it. Pages are removed after each test, so indices and taken places start
 * afresh.
 */
#include "LayerDescriptor.h"
#include "LayerFactory.h"
#include "core/ZnCGManager.h"
#include "testsupport/CanvasFixture.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/SourceItem/ZnXData.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace CanvasFixture;

namespace {

// Its centre is (960, 540); the centred rects expected below depend on it.
const QSize kPage(1920, 1080);

// The other fields keep their defaults, which includes a position that means centred.
LayerDescriptor ofType(int type) {
  LayerDescriptor d;
  d.type = type;
  return d;
}

// Frees what the factory made but no page holds.
struct Made {
  explicit Made(QList<ZnCGSubItem*> made) : layers(std::move(made)) {}
  // Runs at the end of the test function, also when a failed check returns early, and so before
  // cleanup() removes the page.
  ~Made() { qDeleteAll(layers); }
  QList<ZnCGSubItem*> layers;
};

}  // namespace

// Lets a descriptor travel in a QVariant, which addColumn and QFETCH need. The macro specialises a
// Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(LayerDescriptor)

class tst_LayerFactory : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(kPage);
    QVERIFY(dir_.isValid());
  }
  // Qt Test calls this after every test function and after every data row.
  void cleanup() { ZnCGManager::instance()->removeAll(); }

  void descriptorDefaultsAndCopies();
  void centredPlaces_data();
  void centredPlaces();
  void cascadesPastTakenPlaces();
  void namesFollowTheLayerIndex();
  void pictureFromFileOrBytes();
  void textGetsDefaultTextAndOpaqueColour();
  void textTimerAndClockCentredOnTheirOwnSize();
  void sequenceReadsItsFiles();
  void unknownTypesMakeNothing();

 private:
  QTemporaryDir dir_;
};

void tst_LayerFactory::descriptorDefaultsAndCopies() {
  LayerDescriptor d;
  QCOMPARE(d.type, 0);
  QCOMPARE(d.pos, QPoint(-54321, -54321));
  QVERIFY(d.isCentred());
  QCOMPARE(d.dataType, -1);
  QCOMPARE(d.speed, 1000);
  QVERIFY(!d.dataSourceChosen);
  QCOMPARE(d.frameRate, 0.0);
  QCOMPARE(d.color, QColor(Qt::white));
  QVERIFY(d.text.isEmpty() && d.imageFiles.isEmpty() && d.dataRows.empty() && d.cellImages.empty());
  // Centred means both coordinates hold the marker; with only x at -54321 the position counts as a
  // real one.
  d.pos = QPoint(-54321, 0);
  QVERIFY(!d.isCentred());
  d.imageFiles << ZnCG_NS::CGImgInfo{QStringLiteral("a"), {}, {}};
  d.dataRows.push_back({QStringLiteral("x")});
  // The lists and the map of a copy must be independent: a new name, a longer row and an added key
  // in the copy may not show in d.
  LayerDescriptor copy = d;
  copy.imageFiles.first().name = QStringLiteral("b");
  copy.dataRows.front().append(QStringLiteral("y"));
  copy.cellImages[QStringLiteral("k")] = ZnCG_NS::ImageInfo();
  QCOMPARE(d.imageFiles.first().name, QStringLiteral("a"));
  QCOMPARE(d.dataRows.front().size(), 1);
  QVERIFY(d.cellImages.empty());
}

void tst_LayerFactory::centredPlaces_data() {
  QTest::addColumn<LayerDescriptor>("descriptor");
  QTest::addColumn<QRectF>("rect");
  // Centred on 1920 x 1080: (1920 - 600) / 2 = 660 and (1080 - 500) / 2 = 290.
  QTest::newRow("channel") << ofType(4) << QRectF(660, 290, 600, 500);
  // One descriptor is changed from row to row, and each row stores a copy of it as it is then. The
  // size follows the state: 200 x 50 without a source, 500 x 100 for type 0 with one, 730 x 360
  // for type 2.
  LayerDescriptor data = ofType(8);
  data.dataType = 0;
  data.tableName = QStringLiteral("请选择数据源");
  QTest::newRow("data without source") << data << QRectF(860, 515, 200, 50);
  data.dataSourceChosen = true;
  QTest::newRow("data table") << data << QRectF(710, 490, 500, 100);
  data.dataType = 2;
  QTest::newRow("data screen stage") << data << QRectF(595, 360, 730, 360);
  LayerDescriptor placed = ofType(4);
  // (0, 0) is a place like another one and must not be taken for an unset position.
  placed.pos = QPoint(0, 0);
  QTest::newRow("at the top-left corner") << placed << QRectF(0, 0, 600, 500);
}

void tst_LayerFactory::centredPlaces() {
  QFETCH(LayerDescriptor, descriptor);
  QFETCH(QRectF, rect);
  ZnCG* page = AddPage(QStringLiteral("centre"));
  Made made(CreateLayers(page, {descriptor}));
  // A failed comparison returns here, so first() is not reached with an empty list.
  QCOMPARE(made.layers.size(), 1);
  QCOMPARE(made.layers.first()->getNormalRect(), rect);
  QVERIFY(page->GetItemList().isEmpty());  // made, not inserted
}

void tst_LayerFactory::cascadesPastTakenPlaces() {
  ZnCG* page = AddPage(QStringLiteral("cascade"));
  // Centre of a 600 x 500 channel: (660, 290).
  AddPicture(page, QRectF(660, 290, 10, 10));
  // The wanted corner and the one 5 further right and down are both taken, so the search goes 660,
  // 665, 670 and ends at (670, 300). Only corners are compared: these pictures are 10 x 10, the
  // channel is 600 x 500.
  AddPicture(page, QRectF(665, 295, 10, 10));
  Made first(CreateLayers(page, {ofType(4), ofType(4)}));
  // Only the layers of the page count, not those made in the same call.
  QCOMPARE(first.layers[0]->GetNormalPos(), QPointF(670, 300));
  QCOMPARE(first.layers[1]->GetNormalPos(), QPointF(670, 300));
  QCOMPARE(GetFreeLayerPos(page, QPoint(660, 290)), QPoint(670, 300));
  // A free place comes back unchanged.
  QCOMPARE(GetFreeLayerPos(page, QPoint(1, 1)), QPoint(1, 1));
  QVERIFY(IsLayerAtPos(page, QPoint(665, 295)));
}

void tst_LayerFactory::namesFollowTheLayerIndex() {
  ZnCG* page = AddPage(QStringLiteral("names"));
  for (int i = 0; i < 6; ++i)
    AddPicture(page, QRectF(i, i, 4, 4));
  LayerDescriptor picture = ofType(1);
  picture.imageFiles << PngInfo(QSize(4, 4), 0xFF00FF00);
  // Six layers are on the page, so numbering goes on at 7. It counts through the call whatever the
  // type: pictures 7 and 8, then clock 9.
  Made made(CreateLayers(page, {picture, picture, ofType(6)}));
  QCOMPARE(made.layers[0]->GetLayerName(), QStringLiteral("图片_7"));
  QCOMPARE(made.layers[1]->GetLayerName(), QStringLiteral("图片_8"));
  QCOMPARE(made.layers[2]->GetLayerName(), QStringLiteral("时钟_9"));
}

void tst_LayerFactory::pictureFromFileOrBytes() {
  ZnCG* page = AddPage(QStringLiteral("pictures"));
  const QString file = dir_.filePath(QStringLiteral("a.png"));
  QVERIFY(WritePng(file, QSize(30, 20), 0xFF0000FF));
  LayerDescriptor fromFile = ofType(1);
  // A name without bytes is read from disk, and the layer takes the 30 x 20 of the file.
  fromFile.imageFiles << ZnCG_NS::CGImgInfo{file, {}, {}};
  fromFile.pos = QPoint(3, 4);
  fromFile.showModel = ZnCG_NS::SubItemHide;
  LayerDescriptor missing = ofType(1);
  missing.imageFiles << ZnCG_NS::CGImgInfo{dir_.filePath(QStringLiteral("none.png")), {}, {}};
  // With bytes given, the picture comes from them, although the path in the name does not exist.
  LayerDescriptor fromBytes = ofType(1);
  fromBytes.imageFiles << ZnCG_NS::CGImgInfo{QStringLiteral("/no/such/dir/x.png"),
                                             Png(QSize(8, 6), 0xFFFFFFFF), QStringLiteral("PNG")};
  // The missing file and the descriptor without any image entry are left out instead of becoming
  // empty layers, so layers[1] comes from the fourth descriptor.
  Made made(CreateLayers(page, {fromFile, missing, ofType(1), fromBytes}));
  QCOMPARE(made.layers.size(), 2);
  QCOMPARE(made.layers[0]->getNormalRect(), QRectF(3, 4, 30, 20));
  QCOMPARE(made.layers[0]->GetShowModel(), ZnCG_NS::SubItemHide);
  QCOMPARE(made.layers[1]->GetNormalSize(), QSizeF(8, 6));
}

void tst_LayerFactory::textGetsDefaultTextAndOpaqueColour() {
  ZnCG* page = AddPage(QStringLiteral("text"));
  LayerDescriptor text = ofType(2);
  // The alpha of 128 is dropped: the colour expected below has the same red, green and blue but is
  // opaque.
  text.color = QColor(10, 20, 30, 128);
  LayerDescriptor given = ofType(2);
  given.text = QStringLiteral("abc");
  Made made(CreateLayers(page, {text, given}));
  auto* word = qobject_cast<ZnCGWord*>(made.layers[0]);
  QCOMPARE(word->GetWord(), QStringLiteral("这是个测试例子！\nZenara带你看世界！~"));
  QCOMPARE(word->GetColor(), QColor(10, 20, 30));
  QCOMPARE(word->GetBondSize(), 12);
  QCOMPARE(qobject_cast<ZnCGWord*>(made.layers[1])->GetWord(), QStringLiteral("abc"));
}

// Placed before their first frame or answered picture: the size they are
// centred by is already their own, and a text's box holds both default lines.
void tst_LayerFactory::textTimerAndClockCentredOnTheirOwnSize() {
  ZnCG* page = AddPage(QStringLiteral("middle"));
  Made made(CreateLayers(page, {ofType(2), ofType(5), ofType(6)}));
  QCOMPARE(made.layers.size(), 3);
  for (ZnCGSubItem* layer : made.layers) {
    const QRectF rect = layer->getNormalRect();
    // The size comes first because an empty rect in the middle of the page would pass the centre
    // check too.
    QVERIFY2(rect.width() > 40 && rect.height() > 10, qPrintable(layer->GetLayerName()));
    // One pixel of leeway covers sizes that do not halve evenly. The layer's name in the message
    // tells which of the three failed.
    QVERIFY2(qAbs(rect.center().x() - 960) <= 1 && qAbs(rect.center().y() - 540) <= 1,
             qPrintable(layer->GetLayerName()));
  }
  // The engine's box for a text without one has room for one line only.
  QVERIFY(made.layers[0]->GetNormalSize().height() > ZnCGWord::kDefaultRenderHeight);
  QVERIFY(made.layers[0]->GetNormalSize().width() > ZnCGWord::kDefaultRenderWidth);
}

void tst_LayerFactory::sequenceReadsItsFiles() {
  ZnCG* page = AddPage(QStringLiteral("sequence"));
  LayerDescriptor sequence = ofType(3);
  // The rate is cut to a whole number, not rounded: 12.7 gives 12.
  sequence.frameRate = 12.7;
  for (int i = 0; i < 3; ++i) {
    const QString file = dir_.filePath(QStringLiteral("s%1.png").arg(i));
    // Black and two shades of blue, 0x40 and 0x80, so the frames differ.
    QVERIFY(WritePng(file, QSize(16, 9), 0xFF000000 | (0x40 * i)));
    sequence.imageFiles << ZnCG_NS::CGImgInfo{file, {}, {}};
  }
  Made made(CreateLayers(page, {sequence}));
  auto* layer = qobject_cast<ZnCGImageSerise*>(made.layers.first());
  QVERIFY(layer);
  QCOMPARE(layer->GetImageCount(), 3);
  QCOMPARE(layer->GetFrameRate(), 12);
  QCOMPARE(layer->GetNormalSize(), QSizeF(16, 9));
  QVERIFY(layer->GetLayerName().startsWith(QStringLiteral("图片序列_")));
}

void tst_LayerFactory::unknownTypesMakeNothing() {
  ZnCG* page = AddPage(QStringLiteral("unknown"));
  // 0 is the type of a descriptor nobody has filled in; the other two lie outside the types used
  // in these tests.
  Made made(CreateLayers(page, {ofType(0), ofType(10), ofType(-1)}));
  QVERIFY(made.layers.isEmpty());
}

// The application object has to exist before the tests create layers. The result of qExec becomes
// the exit code, which is not zero when a test fails.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_LayerFactory test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_LayerFactory.moc"
