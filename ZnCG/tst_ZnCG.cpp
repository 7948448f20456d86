/*
 * Checks the page class of the engine by using it as an editor and an output would: a test makes a
 * page, adds or changes layers, runs a frame and compares the signals, the calls noted by a
 * recording render device, or the saved JSON. Most changes wait as pending levels until
 * ProcessCore announces them, so tests often run one frame to flush old levels before they start
 * to record. The render backend factory, the global page size and the resource pool are shared by
 * the whole process, so a test that alters the factory has to put it back. Two tests start this
 * same program again, because an empty pool and a peak of memory can be seen only in a fresh
 * process.
 */
#include "SourceItem/ZnCGSingleImage.h"
#include "testsupport/FakeLayer.h"
#include "testsupport/ZnCGTestHelpers.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "ZnCGItemSelector.h"
#include "resource_pool/ImageBlob.h"
#include "resource_pool/ResourcePool.h"
#include "resource_pool/TemplateContainer.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <thread>

#include <sys/resource.h>

using ZnCG_NS::CG_Update_Level;
using ZnCG_NS::ResourcePool;
using ZnCGTest::levels;

namespace {

const QSize kPageSize(1920, 1080);
// These environment variables carry a file path to a child process. The two child functions read
// them and skip themselves when the value is empty, so a normal run of the whole program passes
// over them.
const char kChildFileVariable[] = "ZN_PAGE_TEST_FILE";
const char kChildProjectVariable[] = "ZN_PAGE_TEST_PROJECT";

// The devices pages are made on, newest last.
QList<ZnRender::RecordingDevice*> g_devices;

using PagePtr = std::unique_ptr<ZnCG>;

// Index 3 and 25 frames per second are the values creation() expects back. The result is null when
// the page cannot be made, which creationFailsWithoutResources() relies on. The page draws on the
// device added last to g_devices, so take g_devices.last() before another page is made.
PagePtr makePage(const QString& name = QStringLiteral("page")) {
  ZnCG_NS::CG_Common_Info info;
  info.index = 3;
  info.frameRate = 25;
  info.name = name;
  return PagePtr(ZnCG::createCg(info));
}

// A picture whose bytes depend only on its arguments, so another process can
// make the same one.
ZnCG_NS::CGImgInfo testPicture(const QString& name, const QSize& size, QRgb colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return ZnCG_NS::CGImgInfo{name, bytes, QStringLiteral("png")};
}

// AddCGItem puts the layer at position 0 and selects it, so pictures added as "B", "A" are listed
// as "A", "B". The page owns the result. Name and image are set after the insertion, so both
// changes reach the page as layer levels.
ZnCGSingleImage* addPicture(ZnCG* page, const QString& layerName, const QSize& size,
                            QRgb colour = 0xff336699) {
  auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
  if (!layer)
    return nullptr;
  layer->SetLayerName(layerName);
  layer->SetImage(testPicture(layerName + ".png", size, colour));
  return layer;
}

// Keeps the order of the list, where position 0 is the top layer.
QStringList namesOf(const QList<ZnCGSubItem*>& layers) {
  QStringList out;
  for (ZnCGSubItem* layer : layers)
    out << layer->GetLayerName();
  return out;
}

// ZN_SOURCE_DIR is joined to the literal when the test is built, so the path does not depend on
// the directory the test is started from.
QString fixture(const char* name) {
  return QStringLiteral(ZN_SOURCE_DIR "/testdata/") + QString::fromUtf8(name);
}

// The defaults describe a child that never ended: exitCode stays -1 unless finished is true, so a
// test that looks only at the exit code still fails after a timeout.
struct ChildRun {
  bool finished = false;
  int exitCode = -1;
  QByteArray output;
};

// One test function of this program run in a fresh process, with variable
// set to value and an application directory of its own.
ChildRun runChild(const QString& appDir, const char* function, const char* variable,
                  const QString& value) {
  QProcess child;
  // The child starts from a copy of this process's environment, because setProcessEnvironment
  // replaces the whole set and the child would otherwise lose the display and library settings it
  // runs with.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(variable), value);
  env.insert(QStringLiteral("ZNCG_APP_DIR"), appDir + QStringLiteral("/child"));
  child.setProcessEnvironment(env);
  // Both channels go into one stream, so output holds the test log as well as the warnings and can
  // be shown whole when a check fails.
  child.setProcessChannelMode(QProcess::MergedChannels);
  // QtTest takes a function name as an argument and runs that function alone, with initTestCase()
  // and init() before it.
  child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
  ChildRun run;
  // Waits up to two minutes. False also covers a program that could not be started, and in both
  // cases exitCode is set to -1 below.
  run.finished = child.waitForFinished(120000);
  run.exitCode = run.finished ? child.exitCode() : -1;
  run.output = child.readAll();
  return run;
}

// The first page of a project file, opened as the editor opens it: the
// media first, then the page; mediaRead tells whether the media part read.
PagePtr openFirstPage(const QString& path, bool* mediaRead) {
  // The same QFile serves twice, first for the project's JSON and then for its media. The media
  // must be in the pool before JsonToCGObject runs, since the layers look up their pictures by
  // handle while they load. A false mediaRead does not stop the page from being opened.
  QFile file(path);
  ResourcePool* pool = ResourcePool::Instance();
  const QJsonObject project = QJsonDocument::fromBinaryData(pool->GetResourceJson(&file)).object();
  *mediaRead = pool->AddResource(&file);
  PagePtr page = makePage();
  if (page)
    page->JsonToCGObject(project.value("CGS").toArray().first().toObject(), false);
  return page;
}

// Records the page's data and tick signals in the order they came.
struct PageLog {
  // Both lambdas capture this, so a log has to stay where it was made. Numbers are written in
  // decimal: level 0x10000000 appears as "data 268435456".
  explicit PageLog(ZnCG* page) {
    QObject::connect(page, &ZnCG::signalDataChanged, &guard, [this](CG_Update_Level level) {
      events << QStringLiteral("data %1").arg(int(level));
    });
    QObject::connect(page, &ZnCG::signalPreviewTick, &guard,
                     [this](qlonglong tick) { events << QStringLiteral("tick %1").arg(tick); });
  }
  // The context object of both connections: they end when it is destroyed, so a log that goes
  // before its page leaves no listener behind.
  QObject guard;
  QStringList events;
};

// A negative layerIndex leaves the key out altogether, which lets a test see what a page reads for
// a layer saved without an index.
QJsonObject layerElement(int type, int layerIndex, const QString& name) {
  QJsonObject base{{"type", type}, {"Layer_Name", name}};
  if (layerIndex >= 0)
    base.insert("Layer_Index", layerIndex);
  return QJsonObject{{"BaseSet", base}};
}

// A layer that always draws and notes when the page's preview reaches it.
class ProbeLayer : public ZnCGTest::FakeLayer {
 public:
  // The device has to be the one of the page that will draw the layer. The texture is made at
  // once, so the layer has something to draw from its first frame.
  explicit ProbeLayer(ZnRender::RenderDevice* device) : FakeLayer(device) {
    MakeTexture(QSize(4, 4));
  }
  // Notes the layer's own preview status at the moment of the reset, which shows whether the
  // status changes before or after this call.
  void ResetStatusImpl(bool previewing) override {
    events << QStringLiteral("reset %1 state %2").arg(previewing).arg(getPreviewStatus());
  }
  // New pixels in the same texture, without a signal (as a clock or a movie
  // does in its refresh).
  void Repaint(QRgb colour) {
    // The image has the 4x4 size of the texture made in the constructor, so the pixels change
    // while the texture stays the same.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    WriteTexture(image);
  }
  QStringList events;
};

// Inserted at the top of page, which then owns it.
ProbeLayer* addProbe(ZnCG* page) {
  // Uses the newest device, so page must be the page made last.
  auto* layer = new ProbeLayer(g_devices.last());
  page->insertCGItem(0, layer);
  return layer;
}

}  // namespace

// QtTest runs the private slots in the order they are declared, with initTestCase() once at the
// start and init() before each test function. A slot ending in _data fills the table for the test
// of the same name, which then runs once per row.
class tst_ZnCG : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();

  void creation();
  void creationFailsWithoutResources();
  void pageIdsNeverRepeat();
  void layersCarryTheIdOfTheirPage();

  void factoryIndexes();
  void factoryIndexesAfterLoad_data();
  void factoryIndexesAfterLoad();
  void lookupsByLayerIndex();
  void takeAndDelete();
  void moveLayers();
  void moveLayersRefusesBadPositions();

  void immediateLevels();
  void pendingLevelsWaitForTheFrame();
  void macroCollectsLayerLevels();
  void idleFrameDoesNothing();
  void outputFramesDrawOnlyChanges_data();
  void outputFramesDrawOnlyChanges();
  void shownImageOfOutputFramesIsReadWhenAsked();
  void layerLevelsReachThePage_data();
  void layerLevelsReachThePage();
  void listSignalsComeAfterTheChange();
  void preview();
  void previewReachesLayersInOrder();
  void resolutionChange();
  void selectedRectangleFollowsLayers();
  void frameSignalsReachTheGuiThread();
  void pageDrawsOnOpenGL();
  void hostDrawsThePageIntoItsOwnTarget();
  void hostTargetOnOpenGL();
  void framesRunWhileTheGuiEdits();

  void storedFormRoundTrip();
  void storedFormKeys();
  void saveWithoutImageKeepsTemplateImage();
  void picturesOfALoadedPage();
  void templateWithTwoPicturesInFreshProcess();
  void childLoadsSavedTemplate();
  void projectsWithDamagedMedia_data();
  void projectsWithDamagedMedia();
  void pictureBombStaysWithinTwiceThePeakWithoutIt();
  void childOpensProject();

 private:
  // Set by initTestCase(). Child processes get a directory below it, apart from the one this
  // process uses.
  QString appDir_;
};

// Also called from inside tests that installed another backend, to bring the recording one back.
// It must therefore stay safe to run more than once.
void tst_ZnCG::initTestCase() {
  appDir_ = ZnTest::PrepareAppDir();
  // The level travels in a QVariant inside QSignalSpy and in queued signals from other threads,
  // and both need the type to be registered.
  qRegisterMetaType<CG_Update_Level>();
  ZnRender::RenderDevice::SetBackendFactory([]() -> std::unique_ptr<ZnRender::RenderDevice> {
    auto device = std::make_unique<ZnRender::RecordingDevice>();
    // The list keeps a plain pointer while the caller gets ownership. Entries are not removed, so
    // a pointer may be used only as long as the page that owns its device is alive.
    g_devices << device.get();
    return device;
  });
  ZnCGGlobalSetting::instance().setCGFileSize(kPageSize);
}

void tst_ZnCG::init() {
  // Undoes what a test such as resolutionChange() did to the global size, so the next test starts
  // with 1920x1080 pages again.
  ZnCGGlobalSetting::instance().setCGFileSize(kPageSize);
}

void tst_ZnCG::creation() {
  PagePtr page = makePage(QStringLiteral("首页"));
  QVERIFY(page);
  QCOMPARE(page->GetCGName(), QStringLiteral("首页"));
  QCOMPARE(page->GetCGIndex(), 3);
  QCOMPARE(page->getCGFPS(), 25);
  QCOMPARE(page->getCGResolution(), kPageSize);
  // A page has its identity and its shared handles from the start, but no shown image:
  // CreateShowImage() stays null until a frame has been drawn.
  QVERIFY(!page->GetUUID().isNull());
  QVERIFY(page->getSharedD3dHandle());
  QVERIFY(page->getSharedDragHandle());
  QCOMPARE(page->GetPreviewStatus(), 0);
  QVERIFY(page->GetItemList().isEmpty());
  QVERIFY(page->CreateShowImage().isNull());
}

// Two ways to fail: a device that cannot make its texture, and no device at all. Both must give a
// null page instead of a half-made one. These devices are not added to g_devices.
void tst_ZnCG::creationFailsWithoutResources() {
  ZnRender::RenderDevice::SetBackendFactory([]() -> std::unique_ptr<ZnRender::RenderDevice> {
    auto device = std::make_unique<ZnRender::RecordingDevice>();
    device->FailOperation(QStringLiteral("CreateTexture"), 1);
    return device;
  });
  QVERIFY(!makePage());
  ZnRender::RenderDevice::SetBackendFactory(
      []() -> std::unique_ptr<ZnRender::RenderDevice> { return nullptr; });
  QVERIFY(!makePage());
  // Puts the recording backend back; the last check shows that the failures left nothing behind
  // that would stop a new page.
  initTestCase();
  QVERIFY(makePage());
}

void tst_ZnCG::pageIdsNeverRepeat() {
  QSet<QString> seen;
  for (int i = 0; i < 20; ++i) {
    // The page is destroyed at the end of each round, before the next one is made, so an id that
    // became free again with its page would be caught. The id must also read as a decimal number.
    PagePtr page = makePage();
    bool ok = false;
    page->GetPageId().toInt(&ok);
    QVERIFY(ok);
    QVERIFY2(!seen.contains(page->GetPageId()), qPrintable(page->GetPageId()));
    seen << page->GetPageId();
  }
}

void tst_ZnCG::layersCarryTheIdOfTheirPage() {
  PagePtr page = makePage();
  PagePtr other = makePage();
  ZnCGSubItem* added = page->AddCGItem(ZnCG_NS::CSoureType_Image);
  ZnCGSubItem* made = page->newCGItem(ZnCG_NS::CSoureType_Image);
  QCOMPARE(added->PageId(), page->GetPageId());
  QCOMPARE(made->PageId(), page->GetPageId());
  // Loading inserts at position 0, so first() is the loaded layer and not the one added above.
  page->JsonToCGObject(QJsonObject{{"LayerS", QJsonArray{layerElement(1, 4, "loaded")}}});
  QCOMPARE(page->GetItemList().first()->PageId(), page->GetPageId());
  // Moved into another page, a layer keeps the page that made it.
  page->takeCGItem(made);
  other->insertCGItem(0, made);
  QCOMPARE(made->PageId(), page->GetPageId());
  // The test owns the layer once it is taken out. It is deleted here while both pages still exist,
  // because a taken layer is still the child of a page and would otherwise be deleted along with
  // it.
  other->takeCGItem(made);
  delete made;
}

void tst_ZnCG::factoryIndexes() {
  PagePtr page = makePage();
  QSignalSpy inserted(page.get(), &ZnCG::signalItemInserted);
  ZnCGSubItem* first = page->AddCGItem(ZnCG_NS::CSoureType_Image);
  QCOMPARE(first->GetLayerIndex(), 1);
  QCOMPARE(page->GetItemList(), QList<ZnCGSubItem*>{first});
  QCOMPARE(page->SelectedLayer(), QList<ZnCGSubItem*>{first});
  QVERIFY(first->Choose());
  QCOMPARE(first->parent(), page->children().first());  // the implementation owns it

  ZnCGSubItem* second = page->AddCGItem(ZnCG_NS::CSoureType_Image);
  QCOMPARE(second->GetLayerIndex(), 2);
  QCOMPARE(page->GetItemList(), (QList<ZnCGSubItem*>{second, first}));
  QCOMPARE(page->SelectedLayer(), QList<ZnCGSubItem*>{second});
  QVERIFY(!first->Choose());
  QCOMPARE(inserted.size(), 2);
  // The first argument of the signal is the position in the list: a new layer goes in at 0, above
  // the older one.
  QCOMPARE(inserted.at(1).at(0).toInt(), 0);

  // Unknown types make nothing, but the counter has moved on.
  QVERIFY(!page->newCGItem(ZnCG_NS::CSoureType(0)));
  QVERIFY(!page->newCGItem(ZnCG_NS::CSoureType(10)));
  QVERIFY(!page->AddCGItem(ZnCG_NS::CSoureType(10)));
  QCOMPARE(page->GetItemList().size(), 2);
  // A layer that was made but not inserted is released by the test. It is declared after the page
  // and so destroyed before it.
  std::unique_ptr<ZnCGSubItem> loose(page->newCGItem(ZnCG_NS::CSoureType_Image));
  // The counter runs over refused types too: the two inserted layers took 1 and 2, the three
  // refused calls used up 3, 4 and 5, and this layer gets 6.
  QCOMPARE(loose->GetLayerIndex(), 6);
  QCOMPARE(page->GetItemList().size(), 2);  // made, not inserted
}

void tst_ZnCG::factoryIndexesAfterLoad_data() {
  QTest::addColumn<QList<int>>("loaded");  // -1: no "Layer_Index"
  QTest::addColumn<QList<int>>("loadedIndexes");
  QTest::addColumn<int>("next");
  // The expected next index is one more than the larger of the highest loaded index and the number
  // of layers. Here that is max(7, 2) + 1 = 8; for the missing index max(0, 1) + 1 = 2; for three
  // layers with index 1 it is max(1, 3) + 1 = 4.
  QTest::newRow("3 and 7") << QList<int>{3, 7} << QList<int>{3, 7} << 8;
  QTest::newRow("missing index reads 0") << QList<int>{-1} << QList<int>{0} << 2;
  QTest::newRow("more layers than the highest") << QList<int>{1, 1, 1} << QList<int>{1, 1, 1} << 4;
}

void tst_ZnCG::factoryIndexesAfterLoad() {
  QFETCH(QList<int>, loaded);
  QFETCH(QList<int>, loadedIndexes);
  QFETCH(int, next);
  QJsonArray layers;
  for (int index : loaded)
    layers.append(layerElement(1, index, QStringLiteral("l%1").arg(index)));
  PagePtr page = makePage();
  page->JsonToCGObject(QJsonObject{{"LayerS", layers}}, false);
  QList<int> indexes;
  const QList<ZnCGSubItem*> list = page->GetItemList();
  // Read from the end, because each loaded layer is inserted at the top and the list is thus the
  // reverse of the stored order.
  for (int i = list.size() - 1; i >= 0; --i)
    indexes << list.at(i)->GetLayerIndex();
  QCOMPARE(indexes, loadedIndexes);
  QCOMPARE(page->AddCGItem(ZnCG_NS::CSoureType_Image)->GetLayerIndex(), next);
}

void tst_ZnCG::lookupsByLayerIndex() {
  PagePtr page = makePage();
  ZnCGSubItem* a = addPicture(page.get(), "A", QSize(10, 10));
  addPicture(page.get(), "B", QSize(10, 10));
  QCOMPARE(page->GetLayerNmaeByIndex(1), QStringLiteral("A"));
  // No layer has index 99. Reading its name gives an empty string, and renaming or deleting it
  // does nothing and sends no signal.
  QCOMPARE(page->GetLayerNmaeByIndex(99), QString());
  page->SetLayerNameByIndex(1, QStringLiteral("A2"));
  QCOMPARE(a->GetLayerName(), QStringLiteral("A2"));
  page->SetLayerNameByIndex(99, QStringLiteral("none"));
  page->SetLayerShowFlag(1, ZnCG_NS::SubItemHide);
  QCOMPARE(a->GetShowModel(), ZnCG_NS::SubItemHide);

  // Adding B made B the selection, so A has to be selected for CopyCurLayers to copy it. The
  // copied rectangle is that of the 10x10 picture at the origin.
  page->getSelector()->setSelectItem(QList<ZnCGSubItem*>{a});
  ZnCG_NS::_copySubItem copied;
  page->CopyCurLayers(copied);
  QCOMPARE(copied.layers.size(), 1);
  QCOMPARE(copied.layers.first().value("BaseSet").toObject().value("Layer_Name").toString(),
           QStringLiteral("A2"));
  QCOMPARE(copied.rect, QRectF(0, 0, 10, 10));

  QSignalSpy removed(page.get(), &ZnCG::signalItemAboutToBeRemoved);
  page->DelCGItem(99);
  QCOMPARE(removed.size(), 0);
  // The argument 1 is the layer index of A, while the 1 in the signal is its position below B. The
  // two numbers agree here by chance. Deleting a selected layer also clears it from the selection.
  page->DelCGItem(1);
  QCOMPARE(namesOf(page->GetItemList()), QStringList{"B"});
  QCOMPARE(removed.size(), 1);
  QCOMPARE(removed.first().at(0).toInt(), 1);
  QVERIFY(page->SelectedLayer().isEmpty());
}

void tst_ZnCG::takeAndDelete() {
  PagePtr page = makePage();
  QSignalSpy removed(page.get(), &ZnCG::signalItemAboutToBeRemoved);
  std::unique_ptr<ZnCGSubItem> loose(page->newCGItem(ZnCG_NS::CSoureType_Image));
  // A layer that is not in the list gives -1, yet the signal is still sent, with -1 as its
  // position. Listeners must be ready for that value.
  QCOMPARE(page->takeCGItem(loose.get()), -1);
  QCOMPARE(removed.size(), 1);
  QCOMPARE(removed.first().at(0).toInt(), -1);

  ZnCGSubItem* taken = addPicture(page.get(), "T", QSize(4, 4));
  addPicture(page.get(), "U", QSize(4, 4));
  page->getSelector()->setSelectItem(QList<ZnCGSubItem*>{taken});
  // Position 1, because U was added later and lies above T. Taking a layer also ends its
  // selection, and the caller owns it from here on.
  QCOMPARE(page->takeCGItem(taken), 1);
  QVERIFY(!taken->Choose());
  QVERIFY(page->SelectedLayer().isEmpty());
  std::unique_ptr<ZnCGSubItem> owned(taken);
  // A taken layer no longer reports to the page.
  PageLog log(page.get());
  // This frame announces what is pending from adding and taking layers. After the log is cleared,
  // anything that appears could come only from the taken layer's new transparency.
  page->ProcessCore(0);
  log.events.clear();
  taken->SetTransparency(50);
  page->ProcessCore(0);
  QCOMPARE(log.events, QStringList{});

  // Deleting the page announces each remaining layer at position 0.
  addPicture(page.get(), "V", QSize(4, 4));
  removed.clear();
  // Taken layers are still the page's children: their owners let go first.
  owned.reset();
  loose.reset();
  page.reset();
  // U and V are left. When V at position 0 is gone, U moves up to 0, so both signals carry 0.
  QCOMPARE(removed.size(), 2);
  QCOMPARE(removed.at(0).at(0).toInt(), 0);
  QCOMPARE(removed.at(1).at(0).toInt(), 0);
}

void tst_ZnCG::moveLayers() {
  PagePtr page = makePage();
  for (const char* name : {"D", "C", "B", "A"})
    addPicture(page.get(), name, QSize(2, 2));
  const QList<ZnCGSubItem*> before = page->GetItemList();
  QCOMPARE(namesOf(before), (QStringList{"A", "B", "C", "D"}));
  // Flushes the levels left from adding the layers, so the log below starts with nothing pending.
  page->ProcessCore(0);

  QSignalSpy moved(page.get(), &ZnCG::signalItemMoved2);
  PageLog log(page.get());
  // Source positions refer to the list before the move, targets to the list as it is at each
  // insertion. A and C are taken out, leaving B, D; A goes in at 1, giving B, A, D; C goes in at
  // 3, giving B, A, D, C.
  page->MoveLayer({0, 2}, {1, 3});
  QCOMPARE(namesOf(page->GetItemList()), (QStringList{"B", "A", "D", "C"}));
  QCOMPARE(moved.size(), 1);
  const auto pairs = moved.first().at(0).value<ZnCGLayerMoves>();
  // The signal pairs each moved layer with its old position and gives the new positions apart. It
  // is sent at once, while the level 0x10000000 for the changed list waits for the next frame.
  QCOMPARE(pairs, (ZnCGLayerMoves{{before.at(0), 0}, {before.at(2), 2}}));
  QCOMPARE(moved.first().at(1).value<QVector<int>>(), (QVector<int>{1, 3}));
  QVERIFY(log.events.isEmpty());
  page->ProcessCore(0);
  QCOMPARE(log.events, QStringList{QStringLiteral("data %1").arg(0x10000000)});
}

void tst_ZnCG::moveLayersRefusesBadPositions() {
  PagePtr page = makePage();
  for (const char* name : {"B", "A"})
    addPicture(page.get(), name, QSize(2, 2));
  QSignalSpy moved(page.get(), &ZnCG::signalItemMoved2);
  // In order: a source past the end, a negative source, the same source twice, and lists of
  // different length. For the pair {0}, {2}, the take leaves one layer, so the largest position
  // allowed is 1. For {0, 1}, {1, 0}, both takes empty the list and the first insertion at 1 is
  // already too far.
  const QList<QPair<QVector<int>, QVector<int>>> bad = {
      {{0, 5}, {1, 0}},
      {{-1}, {0}},
      {{0, 0}, {1, 0}},
      {{0, 1}, {1}},
      // Descending: the second take would step past the shortened list.
      {{1, 0}, {0, 1}},
      // Insertion positions past the list as it is at each insertion.
      {{0}, {2}},
      {{0, 1}, {1, 0}},
      {{0}, {-1}}};
  for (const auto& request : bad)
    page->MoveLayer(request.first, request.second);
  QCOMPARE(moved.size(), 0);
  // A refused request must leave the list untouched: the positions are judged as a whole, not
  // applied up to the first bad one.
  QCOMPARE(namesOf(page->GetItemList()), (QStringList{"A", "B"}));
}

void tst_ZnCG::immediateLevels() {
  PagePtr page = makePage(QStringLiteral("name"));
  QSignalSpy spy(page.get(), &ZnCG::signalDataChanged);
  // Setting the value a page already has sends nothing, neither for the name nor for the send
  // mode.
  page->SetCGName(QStringLiteral("name"));
  page->SetSend(ZnCG_NS::SendNone);
  QCOMPARE(spy.size(), 0);
  page->SetCGName(QStringLiteral("other"));
  page->SetSend(ZnCG_NS::SendOnAirIp);
  page->beginMacro();
  page->endMacro();
  // These levels come without any frame: 0x2000000 for the name, 0x4000000 for the send mode, and
  // 0 for a macro that closed without a change.
  QCOMPARE(levels(spy), (QList<int>{0x2000000, 0x4000000, 0}));
  QCOMPARE(page->GetCGName(), QStringLiteral("other"));
  QCOMPARE(page->GetSend(), ZnCG_NS::SendOnAirIp);
}

void tst_ZnCG::pendingLevelsWaitForTheFrame() {
  PagePtr page = makePage();
  ZnCGSubItem* layer = addPicture(page.get(), "L", QSize(50, 50));
  page->ProcessCore(0);
  PageLog log(page.get());
  page->SetCurTick(500);
  layer->SetTransparency(10);
  layer->SetAngle(30);
  QCOMPARE(page->GetCurTick(), qint64(500));
  QVERIFY(log.events.isEmpty());
  page->ProcessCore(123456);
  // The frame joins all pending levels into one signal: 128 for the tick, 4 for the transparency
  // and 8 for the angle make "data 140". The tick follows and is the 500 that was set, not the
  // 123456 given to the frame, since no preview runs.
  QCOMPARE(log.events, (QStringList{QStringLiteral("data %1").arg(128 | 4 | 8), "tick 500"}));
  // The frame read its output back before announcing it.
  QCOMPARE(page->CreateShowImage().size(), kPageSize);
  log.events.clear();
  page->ProcessCore(123456);
  QVERIFY(log.events.isEmpty());
  // Setting the tick it already has leaves nothing pending, so the frame after it stays silent.
  page->SetCurTick(500);
  page->ProcessCore(0);
  QVERIFY(log.events.isEmpty());
}

void tst_ZnCG::macroCollectsLayerLevels() {
  PagePtr page = makePage();
  ZnCGSubItem* layer = addPicture(page.get(), "L", QSize(50, 50));
  page->ProcessCore(0);
  PageLog log(page.get());
  page->beginMacro();
  // Three moves in one macro give a single level 1 when the macro ends. The same level stays
  // pending for the page and is announced a second time by the next frame, hence two entries.
  for (int x = 1; x <= 3; ++x)
    layer->setNormalPos(QPointF(x, 0));
  QVERIFY(log.events.isEmpty());
  page->endMacro();
  QCOMPARE(log.events, QStringList{"data 1"});
  page->ProcessCore(0);
  QCOMPARE(log.events, (QStringList{"data 1", "data 1"}));

  // Layer-list changes stay pending even inside a macro.
  log.events.clear();
  page->beginMacro();
  addPicture(page.get(), "M", QSize(5, 5));
  layer->SetDelayTime(100);
  // This frame runs while the macro is open and announces just the changed list. The layers'
  // levels stay with the macro and come out together at its end: 32 | 258 | 64 is 354.
  page->ProcessCore(0);
  QCOMPARE(log.events, QStringList{QStringLiteral("data %1").arg(0x10000000)});
  page->endMacro();
  // Name, picture and delay of the layers, collected.
  QCOMPARE(log.events.last(), QStringLiteral("data %1").arg(32 | 258 | 64));
}

void tst_ZnCG::idleFrameDoesNothing() {
  PagePtr page = makePage();
  ZnRender::RecordingDevice* device = g_devices.last();
  addPicture(page.get(), "L", QSize(50, 50));
  page->ProcessCore(0);
  // The changed frame was read back once. The idle frames below must not add to this count.
  QCOMPARE(device->CountCalls("ReadBack"), 1);
  QSignalSpy spy(page.get(), &ZnCG::signalDataChanged);
  QSignalSpy ticks(page.get(), &ZnCG::signalPreviewTick);
  for (int i = 0; i < 3; ++i)
    page->ProcessCore(1000 + i);
  QCOMPARE(device->CountCalls("ReadBack"), 1);
  QCOMPARE(spy.size(), 0);
  QCOMPARE(ticks.size(), 0);
  // ProcessCore draws even when nothing changed: one quad for the first frame and one for each of
  // the three idle frames. What an idle frame leaves out is the read-back and the signals.
  QVERIFY(device->CountCalls("DrawQuad") >= 4);
}

void tst_ZnCG::outputFramesDrawOnlyChanges_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<bool>("drawn");
  QTest::newRow("nothing") << "nothing" << false;
  QTest::newRow("layer moved") << "move" << true;
  QTest::newRow("texture repainted in its refresh") << "repaint" << true;
  QTest::newRow("texture written from outside") << "write" << true;
  QTest::newRow("layer hidden") << "hide" << true;
  QTest::newRow("layer added") << "add" << true;
  QTest::newRow("tick moved") << "tick" << true;
  QTest::newRow("layer being edited") << "edit" << true;
}

void tst_ZnCG::outputFramesDrawOnlyChanges() {
  QFETCH(QString, change);
  QFETCH(bool, drawn);
  PagePtr page = makePage();
  ZnRender::RecordingDevice* device = g_devices.last();
  ZnCGSingleImage* picture = addPicture(page.get(), "L", QSize(50, 50));
  ProbeLayer* probe = addProbe(page.get());
  // The first call draws because the layers are new. It brings the output up to date, so that the
  // calls after it measure a single change.
  QVERIFY(page->ProcessChangedCartoon());
  // Nothing changed since: the output already holds the frame.
  device->ClearLog();
  QVERIFY(!page->ProcessChangedCartoon());
  QCOMPARE(device->CountCalls("BeginScene"), 0);
  QCOMPARE(device->CountCalls("DrawQuad"), 0);

  // One quad for the picture and one for the probe. The rows below that hide, add or edit a layer
  // change this number.
  int quads = 2;
  bool repaint = change == "repaint";
  probe->onRefresh = [&] {
    // The flag is cleared on its first use, so one refresh repaints and the later ones leave the
    // texture alone. Without that the page would never be idle again. The page can notice this
    // change only by refreshing its layers before it decides whether to draw.
    if (std::exchange(repaint, false))
      probe->Repaint(0xff00ff00);
  };
  if (change == "move") {
    picture->setNormalPos(QPointF(7, 9));
  } else if (change == "write") {
    picture->SetImage(testPicture("M.png", QSize(50, 50), 0xff112233));
  } else if (change == "hide") {
    probe->SetShowModel(ZnCG_NS::SubItemHide);
    quads = 1;
  } else if (change == "add") {
    addPicture(page.get(), "N", QSize(5, 5));
    quads = 3;
  } else if (change == "tick") {
    page->SetCurTick(400);
  } else if (change == "edit") {
    // A layer being edited is left out of the page's own picture, so one quad remains.
    probe->SetEdit(true);
    quads = 1;
  }
  device->ClearLog();
  QCOMPARE(page->ProcessChangedCartoon(), drawn);
  QCOMPARE(device->CountCalls("DrawQuad"), drawn ? quads : 0);
  // Drawn straight into the output: no frame target to copy, nothing read.
  QCOMPARE(device->CountCalls("CopyTexture"), 0);
  QCOMPARE(device->CountCalls("ReadBack"), 0);
  // Idle again until the next change; a busy page is drawn again.
  QVERIFY(!page->ProcessChangedCartoon());
  picture->setNormalPos(QPointF(1, 2));
  QVERIFY(page->ProcessChangedCartoon());
  // The hook refers to local variables that are destroyed before the page, so it is taken off
  // while they still exist.
  probe->onRefresh = nullptr;
}

void tst_ZnCG::shownImageOfOutputFramesIsReadWhenAsked() {
  PagePtr page = makePage();
  ZnRender::RecordingDevice* device = g_devices.last();
  ZnCGSingleImage* layer = addPicture(page.get(), "L", QSize(50, 50));
  QSignalSpy changed(page.get(), &ZnCG::signalDataChanged);
  device->ClearLog();
  QVERIFY(page->ProcessChangedCartoon());
  // The change is announced; the read-back waits for someone to ask.
  QCOMPARE(changed.count(), 1);
  QCOMPARE(device->CountCalls("ReadBack"), 0);
  const QImage shown = page->CreateShowImage();
  QCOMPARE(shown.size(), kPageSize);
  QCOMPARE(device->CountCalls("ReadBack"), 1);
  QCOMPARE(page->CreateShowImage(), shown);
  // A call that finds nothing changed keeps the image already read: the count stays at 1.
  page->ProcessChangedCartoon();
  QCOMPARE(page->CreateShowImage(), shown);
  QCOMPARE(device->CountCalls("ReadBack"), 1);
  // A later change is read again, once.
  layer->setNormalPos(QPointF(3, 3));
  page->ProcessChangedCartoon();
  QCOMPARE(changed.count(), 2);
  page->CreateShowImage();
  page->CreateShowImage();
  QCOMPARE(device->CountCalls("ReadBack"), 2);
  // A frame drawn for every reader still reads back at once.
  layer->setNormalPos(QPointF(4, 4));
  page->ProcessCore(0);
  // ProcessCore reads back by itself, so the count is 3 before anyone asks, and CreateShowImage()
  // then uses that image instead of reading a fourth time.
  QCOMPARE(device->CountCalls("ReadBack"), 3);
  page->CreateShowImage();
  QCOMPARE(device->CountCalls("ReadBack"), 3);
}

void tst_ZnCG::preview() {
  PagePtr page = makePage();
  ZnCGSubItem* layer = addPicture(page.get(), "L", QSize(50, 50));
  QSignalSpy started(page.get(), &ZnCG::signalPreviewStarted);
  QSignalSpy stopped(page.get(), &ZnCG::signalPreviewStoped);
  // Stopping a page that is not in preview must not announce a stop.
  page->SetPreView(false, true);
  QCOMPARE(stopped.size(), 0);

  page->SetCurTick(2000);
  page->ProcessCore(0);
  PageLog log(page.get());
  page->SetPreView(true, true);
  QCOMPARE(started.size(), 1);
  QCOMPARE(page->GetPreviewStatus(), 1);
  QCOMPARE(layer->getPreviewStatus(), 1);
  // The first preview frame ties its time to the current tick, so 50000 stands for 2000. Later
  // ticks add the time passed since then: 50040 gives 2040 and 50100 gives 2100. The times
  // themselves may start anywhere.
  page->ProcessCore(50000);
  page->ProcessCore(50040);
  page->SetCurTick(0);  // overwritten by the next preview frame
  page->ProcessCore(50100);
  QCOMPARE(log.events.filter("tick"), (QStringList{"tick 2000", "tick 2040", "tick 2100"}));

  // Switching to the selected-animation preview keeps the time running.
  page->SetPreView(true, false);
  // Status 1 is the preview of everything, 2 that of the selected animation; the layers carry the
  // same number. The start is not set anew, so time 50200 still gives tick 2200.
  QCOMPARE(page->GetPreviewStatus(), 2);
  QCOMPARE(layer->getPreviewStatus(), 2);
  page->ProcessCore(50200);
  QCOMPARE(log.events.filter("tick").last(), QStringLiteral("tick 2200"));

  page->SetPreView(false, true);
  QCOMPARE(stopped.size(), 1);
  QCOMPARE(page->GetPreviewStatus(), 0);
  QCOMPARE(layer->getPreviewStatus(), 0);
  // Stopping leaves the tick where the preview brought it. Frames after that no longer move it,
  // whatever time they are given.
  QCOMPARE(page->GetCurTick(), qint64(2200));
  log.events.clear();
  page->ProcessCore(90000);
  QVERIFY(log.events.filter("tick").isEmpty());
}

void tst_ZnCG::resolutionChange() {
  PagePtr page = makePage();
  ZnCGSubItem* inside = addPicture(page.get(), "in", QSize(100, 100));
  ZnCGSubItem* corner = addPicture(page.get(), "corner", QSize(200, 200));
  ZnCGSubItem* huge = addPicture(page.get(), "huge", QSize(1500, 800));
  inside->setNormalPos(QPointF(-20, 10));
  corner->setNormalPos(QPointF(1200, 600));
  page->ProcessCore(0);
  PageLog log(page.get());

  // The page follows the global size without a call of its own.
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(1280, 720));
  QCOMPARE(page->getCGResolution(), QSize(1280, 720));
  // Layers are pushed back inside the smaller page. The 200x200 corner picture ends at 1280 - 200
  // = 1080 and 720 - 200 = 520, and the one at x = -20 moves to 0. The 1500x800 picture cannot
  // fit, so its right and bottom edges are lined up: 1280 - 1500 = -220 and 720 - 800 = -80.
  QCOMPARE(corner->GetNormalPos(), QPointF(1080, 520));
  QCOMPARE(inside->GetNormalPos(), QPointF(0, 10));
  QCOMPARE(huge->GetNormalPos(), QPointF(-220, -80));  // larger than the page
  page->ProcessCore(0);
  QVERIFY(log.events.first().startsWith("data "));
  // Skips the five characters of "data " and tests one bit, because the layers that were moved add
  // levels of their own to the same signal.
  QVERIFY(log.events.first().mid(5).toInt() & 0x1000000);

  page->SetCGResolution(kPageSize);
  QCOMPARE(page->getCGResolution(), kPageSize);
  // Growing the page again does not bring back the old positions.
  QCOMPARE(corner->GetNormalPos(), QPointF(1080, 520));
  // A size without area would push every layer off the page.
  page->SetCGResolution(QSize(0, 0));
  QCOMPARE(page->getCGResolution(), kPageSize);
}

void tst_ZnCG::selectedRectangleFollowsLayers() {
  PagePtr page = makePage();
  ZnCGSubItem* a = addPicture(page.get(), "A", QSize(100, 50));
  ZnCGSubItem* b = addPicture(page.get(), "B", QSize(10, 10));
  b->setNormalPos(QPointF(300, 300));
  QSignalSpy choosed(page.get(), &ZnCG::signalLayerChoosed);
  page->getSelector()->setSelectItem(QList<ZnCGSubItem*>{a, b});
  QCOMPARE(choosed.size(), 1);
  // The union of both layers: from the origin to the far corner of B at 300 + 10 = 310.
  QCOMPARE(page->GetSelectedRect(), QRectF(0, 0, 310, 310));
  a->SetAngle(90);  // rotation alone does not recompute it
  a->setNormalPos(QPointF(10, 0));
  // The move makes the page compute the rectangle again, now with the rotation. The 100x50 picture
  // at (10, 0) has its centre at (60, 25); turned by 90 degrees it covers x 35 to 85 and y -25 to
  // 75. Joined with B this is 310 - 35 = 275 wide and 310 + 25 = 335 high.
  QCOMPARE(page->GetSelectedRect(), QRectF(35, -25, 275, 335));
}

void tst_ZnCG::frameSignalsReachTheGuiThread() {
  PagePtr page = makePage();
  addPicture(page.get(), "L", QSize(8, 8));
  QThread* receivedOn = nullptr;
  QList<int> received;
  connect(page.get(), &ZnCG::signalDataChanged, this, [&](CG_Update_Level level) {
    receivedOn = QThread::currentThread();
    received << int(level);
  });
  ZnCGSubItem* top = page->GetItemList().first();
  ZnCGSubItem* moved = nullptr;
  connect(page.get(), &ZnCG::signalItemMoved2, this,
          [&](ZnCGLayerMoves pairs, QVector<int>) { moved = pairs.value(0).first; });
  // The receiver lives in this thread and the signal is sent from another one, so Qt queues it.
  // Joining first makes sure it has been sent before the test looks.
  std::thread compositor([&] { page->ProcessCartoon(); });
  compositor.join();
  QVERIFY(received.isEmpty());  // queued, not yet delivered
  // Runs the event loop until the queued signal arrives. Calling the lambda directly from the
  // compositor would have filled the list before this line.
  QTRY_COMPARE(received.size(), 1);
  QCOMPARE(receivedOn, QThread::currentThread());
  QVERIFY(received.first() & 0x10000000);

  // The move signal's types survive a queued delivery too.
  const ZnCGLayerMoves pairs{ZnCGLayerMove(top, 0)};
  const QVector<int> dest{0};
  // Calls the signal by name with queued arguments, which Qt has to copy by their registered type
  // names. An unregistered type would make the call fail and leave moved null.
  QMetaObject::invokeMethod(page.get(), "signalItemMoved2", Qt::QueuedConnection,
                            Q_ARG(ZnCGLayerMoves, pairs), Q_ARG(QVector<int>, dest));
  QTRY_COMPARE(moved, top);
  // Generic code can walk the vector and the pairs too.
  QVERIFY(QMetaType::hasRegisteredConverterFunction(
      qMetaTypeId<ZnCGLayerMoves>(),
      QMetaType::type("QtMetaTypePrivate::QSequentialIterableImpl")));
  QVERIFY(QMetaType::hasRegisteredConverterFunction(
      qMetaTypeId<ZnCGLayerMove>(),
      QMetaType::type("QtMetaTypePrivate::QPairVariantInterfaceImpl")));
}

void tst_ZnCG::pageDrawsOnOpenGL() {
  // An empty factory selects the default device instead of the recording one.
  ZnRender::RenderDevice::SetBackendFactory({});
  struct RestoreRecording {
    tst_ZnCG* test;
    // The check macros leave the function early, so the recording backend is restored in a
    // destructor, which runs on those paths too. The page is declared later and is destroyed
    // before that.
    ~RestoreRecording() { test->initTestCase(); }
  } restore{this};
  if (ZnRender::RenderDevice::Create()->BackendName() != QStringLiteral("opengl"))
    QSKIP("the OpenGL device is not the default here");

  PagePtr page = makePage();
  QVERIFY(page);
  QVERIFY(page->getSharedD3dHandle());
  ZnCGSubItem* red = addPicture(page.get(), "red", QSize(10, 10), 0xffff0000);
  red->setNormalPos(QPointF(20, 10));
  ZnCGSubItem* faded = addPicture(page.get(), "faded", QSize(10, 10), 0xff0000ff);
  faded->setNormalPos(QPointF(100, 100));
  faded->SetTransparency(50);
  page->ProcessCore(0);
  const QImage shown = page->CreateShowImage();
  QCOMPARE(shown.size(), kPageSize);
  // The red picture covers x 20 to 29 and y 10 to 19, so (25, 15) lies inside it while (5, 5)
  // shows the empty, fully transparent page. The blue picture at half transparency has its blue
  // scaled together with its alpha, so both read 128.
  QCOMPARE(shown.pixel(25, 15), 0xffff0000u);
  QCOMPARE(shown.pixel(5, 5), 0u);
  QCOMPARE(qAlpha(shown.pixel(105, 105)), 128);  // premultiplied half blue
  QCOMPARE(qBlue(shown.pixel(105, 105)), 128);
}

void tst_ZnCG::hostDrawsThePageIntoItsOwnTarget() {
  PagePtr page = makePage();
  ZnRender::RecordingDevice* pageDevice = g_devices.last();
  addPicture(page.get(), "shown", QSize(10, 10));
  ZnCGSubItem* late = addPicture(page.get(), "late", QSize(10, 10));
  late->SetDelayTime(1000);
  page->ProcessCore(0);
  const QImage before = page->CreateShowImage();
  QSignalSpy changed(page.get(), &ZnCG::signalDataChanged);
  QSignalSpy ticks(page.get(), &ZnCG::signalPreviewTick);
  // A device of the host's own, apart from the page's. The target is made here, but the draws are
  // recorded by the page's device, which is the one whose log is checked.
  ZnRender::RecordingDevice host;
  ZnRender::TexturePtr target =
      host.CreateTexture(kPageSize, ZnRender::TextureUsage::RenderTarget, false);
  pageDevice->ClearLog();

  QVERIFY(page->RenderFrame(target.get(), 0));
  QVector<ZnRender::RecordingDevice::Draw> draws = pageDevice->Draws();
  QCOMPARE(draws.size(), 1);  // the late layer is not due at 0
  QCOMPARE(draws[0].target, target.get());
  // The target is cleared to transparent first, so nothing the host had in it shows through.
  QVERIFY(pageDevice->Calls().contains(QStringLiteral("Clear 0x00000000")));
  pageDevice->ClearLog();
  // At 2000 the layer delayed by 1000 is due as well, so two quads are drawn. The time is given
  // with the call; the page's own tick stays at 0.
  QVERIFY(page->RenderFrame(target.get(), 2000));
  QCOMPARE(pageDevice->Draws().size(), 2);
  // The page itself is left as it was: no copy into its output, no tick, no
  // read-back, no signal.
  QCOMPARE(pageDevice->CountCalls(QStringLiteral("CopyTexture")), 0);
  QCOMPARE(pageDevice->CountCalls(QStringLiteral("ReadBack")), 0);
  QCOMPARE(page->GetCurTick(), 0LL);
  QCOMPARE(page->CreateShowImage(), before);
  QCOMPARE(changed.count(), 0);
  QCOMPARE(ticks.count(), 0);
  // A missing target is answered with false.
  QVERIFY(!page->RenderFrame(nullptr, 0));
}

void tst_ZnCG::hostTargetOnOpenGL() {
  ZnRender::RenderDevice::SetBackendFactory({});
  struct RestoreRecording {
    tst_ZnCG* test;
    ~RestoreRecording() { test->initTestCase(); }
  } restore{this};
  std::unique_ptr<ZnRender::RenderDevice> host = ZnRender::RenderDevice::Create();
  if (!host || host->BackendName() != QStringLiteral("opengl"))
    QSKIP("the OpenGL device is not the default here");
  PagePtr page = makePage();
  QVERIFY(page);
  ZnCGSubItem* red = addPicture(page.get(), "red", QSize(10, 10), 0xffff0000);
  red->setNormalPos(QPointF(20, 10));
  ZnRender::TexturePtr target =
      host->CreateTexture(kPageSize, ZnRender::TextureUsage::RenderTarget, false);
  QVERIFY(target);
  // Drawn from another thread, as an output thread of the host would.
  bool drawn = false;
  std::thread output([&] { drawn = page->RenderFrame(target.get(), 0); });
  output.join();
  QVERIFY(drawn);
  QImage pixels;
  // Read through the host's device although the page's device did the drawing: the pixels have to
  // be visible on both sides of the shared target.
  QVERIFY(host->ReadBack(target.get(), &pixels));
  QCOMPARE(pixels.pixel(25, 15), 0xffff0000u);
  QCOMPARE(pixels.pixel(5, 5), 0u);
}

void tst_ZnCG::framesRunWhileTheGuiEdits() {
  PagePtr page = makePage();
  for (const char* name : {"C", "B", "A"})
    addPicture(page.get(), name, QSize(32, 16));
  QList<int> levelsSeen;
  // The signals come from the compositor thread and are queued to this one, so the list is touched
  // by the GUI thread alone and needs no lock.
  connect(page.get(), &ZnCG::signalDataChanged, this,
          [&](CG_Update_Level level) { levelsSeen << int(level); });
  std::atomic<bool> stop{false};
  std::atomic<int> frames{0};
  std::thread compositor([&] {
    // The count doubles as the time given to the frame. It goes up as a call starts, so from the
    // second frame on a new number also means that the previous call has returned.
    while (!stop.load())
      page->ProcessCore(frames.fetch_add(1));
  });
  // Lets the compositor draw at least one frame between bursts of edits.
  auto awaitFrame = [&] {
    const int seenFrames = frames.load();
    QElapsedTimer timer;
    timer.start();
    // Gives up after two seconds, so a compositor that hangs makes the final checks fail instead
    // of blocking the test for ever.
    while (frames.load() == seenFrames && timer.elapsed() < 2000)
      std::this_thread::yield();
  };
  for (int i = 0; i < 300; ++i) {
    if (i % 10 == 0)
      awaitFrame();
    ZnCGSubItem* top = page->GetItemList().first();
    top->setNormalPos(QPointF(i, i));
    top->SetAngle(i);
    page->SetCurTick(i * 10);
    // Sends the top layer to the bottom of the three, so the next round edits a different one.
    page->MoveLayer({0}, {2});
    if (i % 30 == 0) {
      // Ten times in all, the bottom layer is deleted and a new one put on top. The number of
      // layers stays at three, which is checked at the end.
      page->DelCGItem(page->GetItemList().last());
      addPicture(page.get(), QStringLiteral("n%1").arg(i), QSize(8, 8));
    }
  }
  stop.store(true);
  compositor.join();
  // With the thread gone, one more frame announces what is still pending, and the event loop then
  // delivers the signals queued earlier. Both are needed before the levels are counted.
  page->ProcessCore(0);
  QCoreApplication::processEvents();
  // There are 300 / 10 = 30 waits, and each one ends with a higher count.
  QVERIFY(frames.load() >= 30);
  QCOMPARE(page->GetItemList().size(), 3);
  // Every kind of change made it into some announcement.
  int seen = 0;
  for (int level : levelsSeen)
    seen |= level;
  // Position, angle, tick and layer list. Levels may be joined into fewer signals when edits come
  // faster than frames, so the test asks for the bits and not for a number of signals.
  for (int bit : {1, 8, 128, 0x10000000})
    QVERIFY2(seen & bit, qPrintable(QString::number(bit)));
}

void tst_ZnCG::storedFormRoundTrip() {
  PagePtr page = makePage(QStringLiteral("saved"));
  for (const char* name : {"C", "B", "A"})
    addPicture(page.get(), name, QSize(20, 10));
  page->GetItemList().at(1)->SetTransparency(40);
  page->SetCurTick(2500);
  int err = -1;
  const QJsonObject stored = page->CGInfo2Json(err, false);
  QCOMPARE(err, 0);
  QVERIFY(!stored.contains("CG_TempletImage"));
  QCOMPARE(stored.value("CG_UUID").toString(), page->GetUUID().toString());
  QCOMPARE(stored.value("CG_width").toInt(), 1920);
  QCOMPARE(stored.value("CG_height").toInt(), 1080);
  QCOMPARE(stored.value("CurrentTick").toInt(), 2500);
  QStringList savedOrder;
  for (const QJsonValue& v : stored.value("LayerS").toArray())
    savedOrder << v.toObject().value("BaseSet").toObject().value("Layer_Name").toString();
  // Layers are stored from the bottom up. Loading inserts each one at position 0, which brings
  // back A, B, C from the top down.
  QCOMPARE(savedOrder, (QStringList{"C", "B", "A"}));

  PagePtr loaded = makePage();
  loaded->ProcessCore(0);
  QSignalSpy inserted(loaded.get(), &ZnCG::signalItemInserted);
  PageLog log(loaded.get());
  loaded->JsonToCGObject(stored, false);
  QCOMPARE(inserted.size(), 3);
  for (const QList<QVariant>& args : inserted)
    QCOMPARE(args.at(0).toInt(), 0);
  // Loading announces these two at once, without a frame: 0 and then -1.
  QCOMPARE(log.events, (QStringList{"data 0", "data -1"}));
  const QList<ZnCGSubItem*> layers = loaded->GetItemList();
  QCOMPARE(namesOf(layers), (QStringList{"A", "B", "C"}));
  QCOMPARE(loaded->SelectedLayer(), QList<ZnCGSubItem*>{layers.first()});
  QCOMPARE(layers.at(1)->GetTransparency(), 40.0);
  QCOMPARE(loaded->GetCGName(), QStringLiteral("saved"));
  QCOMPARE(loaded->GetCurTick(), qint64(2500));
  // The loaded page keeps the identity it was made with and does not take over the stored one, so
  // two pages opened from the same data stay apart.
  QVERIFY(loaded->GetUUID() != page->GetUUID());

  log.events.clear();
  loaded->ProcessCore(0);
  // What stays pending after a load is the changed list and the tick. The layers' own levels, such
  // as that of B's transparency, do not appear.
  QCOMPARE(log.events, (QStringList{QStringLiteral("data %1").arg(0x10000000 | 128), "tick 2500"}));

  // Saving again gives the same layers and the page's own identity.
  const QJsonObject again = loaded->CGInfo2Json(err, true);
  QCOMPARE(again.value("LayerS"), stored.value("LayerS"));
  QCOMPARE(again.value("CG_UUID").toString(), loaded->GetUUID().toString());
  QVERIFY(!again.value("CG_TempletImage").toString().isEmpty());
  QCOMPARE(loaded->getTempletImage(), again.value("CG_TempletImage").toString().toLatin1());
}

void tst_ZnCG::storedFormKeys() {
  PagePtr empty = makePage(QStringLiteral("empty"));
  int err = -1;
  QJsonObject stored = empty->CGInfo2Json(err, true);
  QCOMPARE(stored.value("LayerS").toArray(), QJsonArray());
  QCOMPARE(stored.value("CG_TempletImage").toString(), QString());  // never drawn

  PagePtr page = makePage();
  const QJsonObject unknownType = layerElement(42, 5, QStringLiteral("alien"));
  const QJsonObject image = layerElement(1, 2, QStringLiteral("pic"));
  // Type 42 is unknown: that element is skipped and the picture after it still loads. Runs of
  // spaces in the name shrink to one and those at the ends go, and a page without "CurrentTick"
  // starts at 0.
  page->JsonToCGObject(
      QJsonObject{{"CG_Name", "  two   words "}, {"LayerS", QJsonArray{unknownType, image}}},
      false);
  QCOMPARE(page->GetCGName(), QStringLiteral("two words"));
  QCOMPARE(namesOf(page->GetItemList()), QStringList{"pic"});
  QCOMPARE(page->GetCurTick(), qint64(0));
}

// Pictures of a page load ahead of their layers: shared, damaged and
// missing files, the pool bytes a later save writes, and the entries held
// only while layers need them.
void tst_ZnCG::picturesOfALoadedPage() {
  ResourcePool* pool = ResourcePool::Instance();
  // The pool is shared by all tests of the process, so the end of this test is compared with the
  // count found here and not with 0.
  const int entriesBefore = pool->EntryCount();
  const ZnCG_NS::CGImgInfo picture = testPicture(QStringLiteral("a.png"), QSize(16, 8), 0xff204060);
  void* good = pool->SaveToPool(ZnCG_NS::ResourceImage, ZnCG_NS::ImageBlob::Encode({picture}));
  // A proper pool entry whose content is no picture, so the lookup succeeds and the decoding
  // fails.
  void* damaged = pool->SaveToPool(
      ZnCG_NS::ResourceImage,
      ZnCG_NS::ImageBlob::Encode({{QStringLiteral("b.png"), "not a picture", "png"}}));
  auto element = [pool](const QString& name, void* handle, const QSize& stored) {
    return QJsonObject{{"BaseSet", QJsonObject{{"type", 1},
                                               {"Layer_Name", name},
                                               {"handle_str", pool->HandleToString(handle)},
                                               {"width", stored.width()},
                                               {"height", stored.height()}}}};
  };
  // Four layers: two on one shared entry, one on the damaged entry and one whose handle leads to
  // no entry at all.
  PagePtr page = makePage();
  page->JsonToCGObject(
      QJsonObject{{"LayerS", QJsonArray{element("first", good, QSize(16, 8)),
                                        element("second", good, QSize(16, 8)),
                                        element("damaged", damaged, QSize(5, 7)),
                                        element("missing", nullptr, QSize(3, 3))}}},
      false);
  const QList<ZnCGSubItem*> layers = page->GetItemList();
  QCOMPARE(namesOf(layers), (QStringList{"missing", "damaged", "second", "first"}));
  QCOMPARE(layers.at(3)->getTextureSize(), QSize(16, 8));
  QCOMPARE(layers.at(2)->getTextureSize(), QSize(16, 8));  // the same entry twice
  QVERIFY(layers.at(1)->getTextureSize().isEmpty());
  // The stored width and height give the layer its rectangle when its picture cannot be read, so
  // it keeps its place on the page.
  QCOMPARE(layers.at(1)->getNormalRect(), QRectF(0, 0, 5, 7));
  QVERIFY(layers.at(0)->getTextureSize().isEmpty());

  // A save writes the loaded files as they were, under the same names.
  QVERIFY(pool->StartProcedure());
  int err = -1;
  // The page is written out between StartProcedure and StopProcedure, and the pool is serialised
  // after it. Keep that order; the other tests that save use it too.
  const QJsonArray saved = page->CGInfo2Json(err, false).value("LayerS").toArray();
  const QByteArray block = pool->Serialization(false);
  pool->StopProcedure();
  QCOMPARE(err, 0);
  QCOMPARE(saved.size(), 4);
  QCOMPARE(saved.at(0).toObject().value("BaseSet").toObject().value("handle_str").toString(),
           pool->HandleToString(good));
  QVERIFY(block.contains(picture.bytes));
  QList<ZnCG_NS::CGImgInfo> records;
  QVERIFY(ZnCG_NS::ImageBlob::Decode(pool->GetResourceFromPool(good).value(0), &records));
  QCOMPARE(records.value(0).bytes, picture.bytes);

  page.reset();
  // The handles are plain pointers and keep nothing alive. The layers held the entries, and with
  // the page gone both are dropped.
  QVERIFY(!pool->EnsureResource(good));
  QVERIFY(!pool->EnsureResource(damaged));
  QCOMPARE(pool->EntryCount(), entriesBefore);
}

void tst_ZnCG::templateWithTwoPicturesInFreshProcess() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("two pictures.zn"));
  {
    PagePtr page = makePage(QStringLiteral("两张图"));
    addPicture(page.get(), QStringLiteral("back"), QSize(64, 32), 0xff102030);
    addPicture(page.get(), QStringLiteral("front"), QSize(16, 48), 0x80ff0000)
        ->setNormalPos(QPointF(100, 200));
    ResourcePool* pool = ResourcePool::Instance();
    QVERIFY(pool->StartProcedure());
    int err = -1;
    const QJsonObject pageJson = page->CGInfo2Json(err, false);
    const QList<QByteArray> chunks = pool->SerializationAdvance(false);
    pool->StopProcedure();
    // The layout the child reads back: "CGS" holds the pages, and openFirstPage() and the child
    // take the first of them.
    const QJsonObject project{{"cmd", "init"},
                              {"CG_Size", 1},
                              {"width", 1920},
                              {"height", 1080},
                              {"fps", 25},
                              {"version", "test"},
                              {"CGS", QJsonArray{pageJson}}};
    QVERIFY(ZnCG_NS::TemplateContainer::Save(path, 1920, 1080, 1,
                                             QJsonDocument(project).toBinaryData(), chunks));
  }

  // A pool in this process could still know the pictures. A new process starts empty, so they can
  // come only from the file.
  const ChildRun child = runChild(appDir_, "childLoadsSavedTemplate", kChildFileVariable, path);
  QVERIFY(child.finished);
  QVERIFY2(child.exitCode == 0, child.output.constData());
  // A skipped function exits with 0 as well, so the exit code does not prove that the child ran
  // its checks; the PASS line does.
  QVERIFY2(child.output.contains("PASS   : tst_ZnCG::childLoadsSavedTemplate()"),
           child.output.constData());
}

// Runs only as the fresh process started by the test above.
void tst_ZnCG::childLoadsSavedTemplate() {
  const QString path = qEnvironmentVariable(kChildFileVariable);
  if (path.isEmpty())
    QSKIP("runs as a child process only");
  QFile file(path);
  ResourcePool* pool = ResourcePool::Instance();
  // Shows that the process really is fresh. After reading the media there is one entry for each of
  // the two pictures.
  QCOMPARE(pool->EntryCount(), 0);
  const QJsonObject project = QJsonDocument::fromBinaryData(pool->GetResourceJson(&file)).object();
  QVERIFY(pool->AddResource(&file));
  QCOMPARE(pool->EntryCount(), 2);

  PagePtr page = makePage();
  page->JsonToCGObject(project.value("CGS").toArray().first().toObject(), false);
  QCOMPARE(page->GetCGName(), QStringLiteral("两张图"));
  const QList<ZnCGSubItem*> layers = page->GetItemList();
  QCOMPARE(namesOf(layers), (QStringList{"front", "back"}));
  QCOMPARE(layers.at(0)->getNormalRect(), QRectF(100, 200, 16, 48));
  QCOMPARE(layers.at(0)->getTextureSize(), QSize(16, 48));
  QCOMPARE(layers.at(1)->getNormalRect(), QRectF(0, 0, 64, 32));

  // Each layer took its own picture back, byte for byte.
  const QList<QPair<QSize, QRgb>> made = {{QSize(16, 48), 0x80ff0000}, {QSize(64, 32), 0xff102030}};
  for (int i = 0; i < 2; ++i) {
    QList<ZnCG_NS::CGImgInfo> records;
    QVERIFY(ZnCG_NS::ImageBlob::Decode(
        pool->GetResourceFromPool(layers.at(i)->GetResourceHandle()).value(0), &records));
    QCOMPARE(records.size(), 1);
    // Built again from name, size and colour, as addPicture() did in the parent. The bytes can be
    // compared because the same input gives the same PNG.
    const ZnCG_NS::CGImgInfo expected =
        testPicture(layers.at(i)->GetLayerName() + ".png", made.at(i).first, made.at(i).second);
    QCOMPARE(records.first().name, expected.name);
    QCOMPARE(records.first().bytes, expected.bytes);
  }
  page.reset();
  QCOMPARE(pool->EntryCount(), 0);  // the layers held the only references
}

namespace {
// Tells layerLevelsReachThePage() what to do to the layer or page. The table holds it as int, so
// the enum needs no registration.
enum LevelSource { EmitLevel0, TurnLayer, AddAnimation, RemoveAnimation, GrowPage };
}

void tst_ZnCG::layerLevelsReachThePage_data() {
  QTest::addColumn<int>("source");
  QTest::addColumn<bool>("inMacro");
  QTest::addColumn<bool>("previewing");
  QTest::addColumn<QStringList>(
      "atOnce");  // data signals before the next frame (macro end included)
  QTest::addColumn<QStringList>("atFrame");  // data signals of the next frame
  const QStringList none;
  const QString animation = QStringLiteral("data %1").arg(0x10000);
  const QString resolution = QStringLiteral("data %1").arg(0x1000000);
  // A pending level 0 is not the same as nothing pending: it is announced as "data 0". Outside a
  // macro it is dropped during a preview, while a macro collects it even then. What a macro
  // collects comes twice, at its end and with the next frame.
  QTest::newRow("level 0 is pending")
      << int(EmitLevel0) << false << false << none << QStringList{"data 0"};
  QTest::newRow("level 0 while previewing is ignored")
      << int(EmitLevel0) << false << true << none << none;
  QTest::newRow("level 0 in a macro is collected")
      << int(EmitLevel0) << true << true << QStringList{"data 0"} << QStringList{"data 0"};
  QTest::newRow("angle while previewing")
      << int(TurnLayer) << false << true << none << QStringList{"data 8"};
  QTest::newRow("animation added")
      << int(AddAnimation) << false << false << none << QStringList{animation};
  QTest::newRow("animation removed")
      << int(RemoveAnimation) << false << false << none << QStringList{animation};
  QTest::newRow("animation added in a macro")
      << int(AddAnimation) << true << false << QStringList{animation} << QStringList{animation};
  QTest::newRow("resolution") << int(GrowPage) << false << false << none << QStringList{resolution};
  QTest::newRow("resolution in a macro")
      << int(GrowPage) << true << false << QStringList{resolution} << QStringList{resolution};
}

void tst_ZnCG::layerLevelsReachThePage() {
  QFETCH(int, source);
  QFETCH(bool, inMacro);
  QFETCH(bool, previewing);
  QFETCH(QStringList, atOnce);
  QFETCH(QStringList, atFrame);
  PagePtr page = makePage();
  ProbeLayer* layer = addProbe(page.get());
  page->SetPreView(previewing, true);
  // The animation to remove has to exist and be selected before the log starts, because
  // DelCartoon(nullptr) names none. The frame below flushes the level left by adding it.
  if (source == RemoveAnimation)
    layer->SelectCartoon(layer->AddCartoon());
  page->ProcessCore(1000);
  PageLog log(page.get());

  if (inMacro)
    page->beginMacro();
  switch (source) {
    case EmitLevel0:
      emit layer->signalDataChanged(CG_Update_Level(0));
      break;
    case TurnLayer:
      layer->SetAngle(90);
      break;
    case AddAnimation:
      layer->AddCartoon();
      break;
    case RemoveAnimation:
      layer->DelCartoon(nullptr);
      break;
    case GrowPage:
      // Larger than the page was, so no layer has to be pushed back inside and the resolution
      // level comes alone.
      page->SetCGResolution(QSize(2560, 1440));
      break;
  }
  if (inMacro)
    page->endMacro();
  // A preview also sends ticks; the filter leaves them out, so rows with and without a preview can
  // be compared.
  QCOMPARE(log.events.filter("data"), atOnce);
  log.events.clear();
  page->ProcessCore(1040);
  QCOMPARE(log.events.filter("data"), atFrame);
}

// Listeners see the list as it is after the change, and the position the
// layer really has.
void tst_ZnCG::listSignalsComeAfterTheChange() {
  PagePtr page = makePage();
  addPicture(page.get(), "first", QSize(2, 2));
  QStringList seen;
  // Declared after the page too, so it is destroyed before the page takes down its layers.
  QObject guard;  // goes before seen, so the page's last removals find no listener
  connect(page.get(), &ZnCG::signalItemInserted, &guard, [&](int i, ZnCGSubItem* layer) {
    seen << QStringLiteral("inserted %1 at %2").arg(i).arg(page->GetItemList().indexOf(layer));
  });
  connect(page.get(), &ZnCG::signalItemAboutToBeRemoved, &guard, [&](int i, ZnCGSubItem* layer) {
    seen << QStringLiteral("removed %1 listed %2").arg(i).arg(page->GetItemList().contains(layer));
  });
  ZnCGSubItem* layer = page->newCGItem(ZnCG_NS::CSoureType_Image);
  // Positions outside the list are brought to its ends. With one layer present, 5 becomes 1; then
  // -3 becomes 0 and moves the others down, so this layer is at 2 when it is deleted. It is no
  // longer listed when the removal signal arrives, despite the signal's name.
  page->insertCGItem(5, layer);
  page->insertCGItem(-3, page->newCGItem(ZnCG_NS::CSoureType_Image));
  page->DelCGItem(layer);
  QCOMPARE(seen, (QStringList{"inserted 1 at 1", "inserted 0 at 0", "removed 2 listed 0"}));
}

void tst_ZnCG::previewReachesLayersInOrder() {
  PagePtr page = makePage();
  ProbeLayer* layer = addProbe(page.get());
  ZnCartoon* cartoon = layer->AddCartoon();
  QStringList& events = layer->events;
  QObject guard;
  connect(layer, &ZnCGSubItem::signalBeginPreview, &guard, [&] { events << "layer began"; });
  connect(layer, &ZnCGSubItem::signalStopedPreview, &guard, [&] {
    events << QStringLiteral("layer stopped state %1").arg(layer->getPreviewStatus());
  });
  connect(cartoon, &ZnCartoon::SignalRunningStatus, &guard,
          [&] { events << QStringLiteral("animation %1").arg(cartoon->GetPreviewStatus()); });
  connect(page.get(), &ZnCG::signalPreviewStarted, &guard, [&] { events << "page started"; });
  connect(page.get(), &ZnCG::signalPreviewStoped, &guard, [&] { events << "page stopped"; });

  page->SetPreView(true, false);
  // The layer announces its start, then it is reset with the new status already set, then its
  // animation starts. The page reports last, when its layers are ready.
  QCOMPARE(events, (QStringList{"layer began", "reset 1 state 2", "animation 2", "page started"}));
  events.clear();
  page->SetPreView(false, false);
  // On stopping, the reset comes while the old status 2 still holds. The status is 0 by the time
  // the layer announces its stop, and the page again comes last.
  QCOMPARE(events, (QStringList{"reset 0 state 2", "animation 0", "layer stopped state 0",
                                "page stopped"}));
  events.clear();
  // A second stop reaches neither the layers nor the page's listeners.
  page->SetPreView(false, true);
  QCOMPARE(events, QStringList());
}

void tst_ZnCG::projectsWithDamagedMedia_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("mediaRead");
  // mediaRead and status are separate on purpose: the media part can be read while its picture is
  // refused, and it can fail as a whole although the picture inside it is usable.
  QTest::addColumn<ZnCG_NS::MediaStatus>("status");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("source");
  // One page, "人名条": a picture "底条" under the texts "姓名" and "职务".
  QTest::newRow("picture of 30000x30000")
      << fixture("project-png-bomb.zn") << true << ZnCG_NS::MediaTooLarge << QSize(30000, 30000)
      << QStringLiteral("a.png");
  QTest::newRow("cut inside the picture") << fixture("project-truncated-in-picture.zn") << false
                                          << ZnCG_NS::MediaMissing << QSize() << QString();
  // The block's length is wrong, but the picture's record is whole.
  QTest::newRow("media part of 0xFFFFFFFF bytes")
      << fixture("project-pool-block-length-4GiB.zn") << false << ZnCG_NS::MediaOk << QSize()
      << QString();
}

// The page opens with every layer and its place; a picture that is missing
// or refused says why, and only the picture is affected.
void tst_ZnCG::projectsWithDamagedMedia() {
  QFETCH(QString, path);
  QFETCH(bool, mediaRead);
  QFETCH(ZnCG_NS::MediaStatus, status);
  QFETCH(QSize, size);
  QFETCH(QString, source);
  ResourcePool* pool = ResourcePool::Instance();
  // Empties the shared pool even when a check ends the function early. It is declared before the
  // page, so the page lets go of its entries first.
  auto clean = qScopeGuard([pool] { pool->CleanResource(); });
  bool read = false;
  PagePtr page = openFirstPage(path, &read);
  QVERIFY(page);
  QCOMPARE(read, mediaRead);
  QCOMPARE(page->GetCGName(), QStringLiteral("人名条"));
  const QList<ZnCGSubItem*> layers = page->GetItemList();
  QCOMPARE(namesOf(layers), (QStringList{"职务", "姓名", "底条"}));
  QCOMPARE(layers.at(0)->GetMediaFault().status, ZnCG_NS::MediaOk);
  QCOMPARE(layers.at(1)->GetMediaFault().status, ZnCG_NS::MediaOk);
  ZnCGSubItem* picture = layers.at(2);
  QCOMPARE(picture->GetMediaFault().status, status);
  QCOMPARE(picture->GetMediaFault().size, size);
  QCOMPARE(picture->GetMediaFault().source, source);
  // The place comes from the project and must be the same in all rows, whether or not the picture
  // could be loaded.
  QCOMPARE(picture->getNormalRect(), QRectF(120, 820, 1100, 150));
  QCOMPARE(ZnCGTest::frame(*picture, 0), status == ZnCG_NS::MediaOk);

  // A refused picture is kept: saved again, the project still holds it.
  if (mediaRead) {
    QVERIFY(pool->StartProcedure());
    int err = -1;
    const QJsonArray saved = page->CGInfo2Json(err, false).value("LayerS").toArray();
    const QByteArray block = pool->Serialization(false);
    pool->StopProcedure();
    // The picture is the bottom layer and so the first one stored. It keeps the handle it had in
    // the project, and the size of the block shows that its data is written out again.
    QCOMPARE(saved.at(0).toObject().value("BaseSet").toObject().value("handle_str").toString(),
             QStringLiteral("{8fcab9c1-023b-4f13-919f-1095c3f6a8e4}"));
    QVERIFY(block.size() > 100000);
  }
}

// The same project with and without its 30000x30000 picture, each opened in
// a fresh process on the OpenGL device as the editor opens it.
void tst_ZnCG::pictureBombStaysWithinTwiceThePeakWithoutIt() {
  auto open = [this](const char* project) {
    return runChild(appDir_, "childOpensProject", kChildProjectVariable, fixture(project));
  };
  // The peak in KiB the child printed.
  auto peakKib = [](const ChildRun& child) -> qint64 {
    // "peak-kib " is nine characters long, and the number runs from there to the end of the line:
    // "peak-kib 81234" gives 81234. Without such a line the result is -1, which the checks for a
    // positive peak turn into a failure.
    const int at = child.output.indexOf("peak-kib ");
    if (at < 0)
      return -1;
    return child.output.mid(at + 9, child.output.indexOf('\n', at) - at - 9).trimmed().toLongLong();
  };
  // The project whose file is cut inside the picture serves as the base value, because there the
  // picture is missing and never decoded.
  const ChildRun without = open("project-truncated-in-picture.zn");
  if (without.output.contains("SKIP   : tst_ZnCG::childOpensProject()"))
    QSKIP("the OpenGL device is not the default here");
  QVERIFY2(without.exitCode == 0, without.output.constData());
  const ChildRun with = open("project-png-bomb.zn");
  QVERIFY(peakKib(without) > 0);
  QVERIFY(peakKib(with) > 0);
  qInfo("peak resident memory: %lld KiB without the picture, %lld KiB with it", peakKib(without),
        peakKib(with));
  // Decoding 30000x30000 pixels at four bytes each would take 3,600,000,000 bytes, about 3.5
  // million KiB. The limit relative to the base run holds whatever the process itself needs on a
  // given machine.
  QVERIFY2(peakKib(with) <= 2 * peakKib(without),
           qPrintable(QString("%1 KiB > 2 x %2 KiB").arg(peakKib(with)).arg(peakKib(without))));
  // Checked after the memory, so a child over the limit is first reported with its numbers.
  QVERIFY2(with.exitCode == 0, with.output.constData());
}

// Runs only as the fresh process started by the test above: opens the
// project and prints its peak resident memory.
void tst_ZnCG::childOpensProject() {
  const QString path = qEnvironmentVariable(kChildProjectVariable);
  if (path.isEmpty())
    QSKIP("runs as a child process only");
  ZnRender::RenderDevice::SetBackendFactory({});
  const std::unique_ptr<ZnRender::RenderDevice> probe = ZnRender::RenderDevice::Create();
  if (!probe || probe->BackendName() != QStringLiteral("opengl"))
    QSKIP("the OpenGL device is not the default here");
  bool read = false;
  PagePtr page = openFirstPage(path, &read);
  rusage usage{};
  // The peak covers the whole life of the process, start-up and the device probe included; both
  // children pay that part alike. Linux gives ru_maxrss in KiB.
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak-kib %ld\n", usage.ru_maxrss);
  // Pushes the line out before the checks, so the parent gets the number even if the process ends
  // badly afterwards.
  std::fflush(stdout);
  QVERIFY(page);
  QCOMPARE(page->GetItemList().size(), 3);
  // The picture is the bottom layer. It must be reported as not loaded in both projects, the cut
  // one and the oversized one.
  QVERIFY(page->GetItemList().last()->GetMediaFault().status != ZnCG_NS::MediaOk);
}

void tst_ZnCG::saveWithoutImageKeepsTemplateImage() {
  PagePtr page = makePage();
  addPicture(page.get(), "L", QSize(8, 8));
  page->ProcessCore(0);
  int err = -1;
  const QByteArray thumbnail =
      page->CGInfo2Json(err, true).value("CG_TempletImage").toString().toLatin1();
  QVERIFY(!thumbnail.isEmpty());
  // The layer is moved and drawn again, so a thumbnail made now would differ. Saving without an
  // image must leave both the new file without one and the page's older thumbnail as it was.
  page->GetItemList().first()->setNormalPos(QPointF(100, 100));
  page->ProcessCore(40);
  const QJsonObject saved = page->CGInfo2Json(err, false);
  QVERIFY(!saved.contains("CG_TempletImage"));
  QCOMPARE(page->getTempletImage(), thumbnail);
}

// A GUI application for the OpenGL device, without widgets: the engine then
// starts no web text engine.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  tst_ZnCG test;
  // Passing the arguments on lets a caller pick single functions by name, which runChild() needs.
  return QTest::qExec(&test, argc, argv);
}
#include "tst_ZnCG.moc"
