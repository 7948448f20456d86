// The data table layer against a recording page: its settings and pictures,
// its format, its stored form with the old keys and the old template, and
// its displays frame by frame while the page previews.
#include "SourceItem/ZnPageScript.h"
#include "SourceItem/ZnXData.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "testsupport/FakeRowPage.h"
#include "testsupport/PictureHeaders.h"
#include "testsupport/ZnCGTestHelpers.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using ZnCG_NS::CG_Update_Level;
using ZnCGTest::FakeRowPage;
using ZnCGTest::levels;
using ZnCGTest::solid;
using Columns = ZnXData::Columns;

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

// Opens the layer image, which the frames draw into.
class Layer : public ZnXData {
 public:
  explicit Layer(ZnRender::RenderDevice* device) : ZnXData(device, nullptr) {}
  // The copy is made while the mutex is held, as frames may draw on another thread. QImage shares
  // its pixels until one side writes, so the copy is cheap and the caller can read it after the
  // lock is gone.
  QImage image() {
    QMutexLocker lock(&mutex_);
    return layerImage_;
  }
};

using LayerAction = std::function<void(ZnXData&)>;
using LayerCheck = std::function<QVariant(ZnXData&)>;

QPixmap picturePixmap(const QColor& colour) {
  return QPixmap::fromImage(solid(QSize(4, 3), colour));
}

// Text that is not a JSON object, the empty string included, gives an empty object.
QJsonObject rowObject(const QString& json) {
  return QJsonDocument::fromJson(json.toUtf8()).object();
}

// The text cells of the rows the page was asked for, one column "c".
QStringList rowCells(const QStringList& rows) {
  // A row is keyed by the whole placeholder, markers included. A row without that key adds an
  // empty string, so the result has as many entries as there were requests.
  QStringList out;
  for (const QString& row : rows)
    out << rowObject(row).value(QStringLiteral("##c##")).toString();
  return out;
}

}  // namespace

// The actions and checks are columns of a test table and travel in QVariant, so both types must be
// declared before their first use there.
Q_DECLARE_METATYPE(LayerAction)
Q_DECLARE_METATYPE(LayerCheck)

class tst_ZnXData : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void newLayerDefaults();
  void formatThatShowsNothing_data();
  void formatThatShowsNothing();
  void settingsReportOnce_data();
  void settingsReportOnce();
  void pictureSizesReachTheCellPictures();
  void contentIsTakenSilently();
  void columnPlaceholder_data();
  void columnPlaceholder();
  void formatAsksForItsColumns();

  void storedFormRoundTrip();
  void storedFormOldKeys_data();
  void storedFormOldKeys();
  void cellPictureBeyondTheLimit();
  void savingStartsTheRangeAtOneOutsideRanges_data();
  void savingStartsTheRangeAtOneOutsideRanges();
  void oldTemplateIsRebuiltOnThePage();

  void rowsFollowTheLoopDirection_data();
  void rowsFollowTheLoopDirection();
  void formatWithoutColumnsIsOneRow();
  void stepsFollowTheSpeed();
  void tableAtTheEndOfTheRows_data();
  void tableAtTheEndOfTheRows();
  void marqueeFramesShowTheEnteringRows();
  void screenStageFramesShowTheRisingRows();
  void stopDuringFramesNeverHangs();
  void layerDeletedWithRowsInFlight();

 private:
  // A layer of size w x h on a previewable page whose id the fake page knows.
  Layer* addLayer(const QSize& size);
  // Content of one column "c" and a format that uses it.
  void giveRows(Layer& layer, const QStringList& cells);
  // Starts the preview and waits until the first n rows have been answered.
  void startPreview(int rows);
  QImage frameImage(Layer& layer, qint64 tick);

  // Made in init and deleted in cleanup, so each test starts with empty script and row lists and
  // with counters at their initial values.
  FakeRowPage* page_ = nullptr;
  // Set only by addLayer. Tests that build a Layer on the stack leave it null and work with the
  // empty page id.
  std::unique_ptr<ZnCG> cg_;
  ZnRender::RecordingDevice device_;
};

void tst_ZnXData::initTestCase() {
  ZnTest::PrepareAppDir();
  // The level is an argument of signalDataChanged, and QSignalSpy can store only arguments whose
  // type is registered.
  qRegisterMetaType<CG_Update_Level>("ZnCG_NS::CG_Update_Level");
}

void tst_ZnXData::init() {
  page_ = new FakeRowPage();
  page_->addCgId(QString());  // layers outside a page ask with the empty id
  page_->headersAnswer = QStringLiteral("c");
  // From here on the layers talk to this page, so it has to be in place before a test makes its
  // first layer.
  ZnCGWord::SetWebEngineOverride(page_);
}

void tst_ZnXData::cleanup() {
  // The page goes first, while the fake page it talks to still exists.
  cg_.reset();
  ZnCGWord::SetWebEngineOverride(nullptr);
  // Requests still queued to the page own their records: let them run.
  QCoreApplication::sendPostedEvents(page_);
  // Deleted only after the override is cleared and the queue is empty, so no layer can be handed
  // this pointer and no posted request is left for it.
  delete page_;
  page_ = nullptr;
  // Carries out pending deleteLater calls now, so that objects of one test do not live on into the
  // next.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Layer* tst_ZnXData::addLayer(const QSize& size) {
  // The factory is in place only while createCg runs, so the page gets a recording device. It is
  // reset before the null check, so a failed creation does not leave it behind for later tests.
  ZnRender::RenderDevice::SetBackendFactory([]() -> std::unique_ptr<ZnRender::RenderDevice> {
    return std::make_unique<ZnRender::RecordingDevice>();
  });
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(640, 360));
  cg_.reset(ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("p")}));
  ZnRender::RenderDevice::SetBackendFactory(nullptr);
  if (!cg_)
    return nullptr;
  // Without this registration the page's own requests would get no answers, and the waits for rows
  // would time out.
  page_->addCgId(cg_->GetPageId());
  auto* layer = new Layer(&device_);
  // After this the layer lives in the page: the tests keep a plain pointer and never delete it
  // themselves.
  cg_->insertCGItem(0, layer);
  layer->setNormalRect(QRectF(QPointF(0, 0), QSizeF(size)), false);
  return layer;
}

void tst_ZnXData::giveRows(Layer& layer, const QStringList& cells) {
  layer.SetWord(QStringLiteral("##c##"), false);
  // The column names come back from the page later than the call. Waiting for them first keeps
  // that answer from arriving after the content below has been set.
  QTRY_COMPARE(layer.GetHeaders(), QStringList{QStringLiteral("c")});
  layer.SetContent({QStringLiteral("c")}, {QStringLiteral("c")}, Columns{cells});
}

// The page's answer count is never reset here, so the argument is the total since init: a second
// preview of six rows has to wait for 12. With 0 the wait ends at once.
void tst_ZnXData::startPreview(int rows) {
  cg_->SetPreView(true, true);
  QTRY_COMPARE(page_->answered, rows);
}

// Draws one frame at the given time and returns what the layer then holds. The time decides
// whether the display makes a step, so the order of calls matters.
QImage tst_ZnXData::frameImage(Layer& layer, qint64 tick) {
  ZnCGTest::frame(layer, tick);
  return layer.image();
}

// ---- model ----

void tst_ZnXData::newLayerDefaults() {
  Layer layer(&device_);
  QCOMPARE(int(layer.ItemType()), int(ZnCG_NS::CSoureType_XData));
  QCOMPARE(layer.GetTable(), QStringLiteral("请选择数据源"));
  QCOMPARE(layer.GetType(), 0);
  QCOMPARE(layer.GetSpeed(), 1000);
  QCOMPARE(layer.getLoopDirection(), 0);
  QCOMPARE(layer.GetBeginLoopPos(), 1);
  QCOMPARE(layer.GetEndLoopPos(), 0);
  QCOMPARE(layer.GetCheckLoop(), false);
  QCOMPARE(layer.GetData(), QString());
  // A column without settings answers with fallbacks: 30 by 30 and the alignment value 4, which is
  // bottom.
  QCOMPARE(layer.getImageWidth(QStringLiteral("x")), 30);
  QCOMPARE(layer.getImageHeight(QStringLiteral("x")), 30);
  QCOMPARE(int(layer.getPictureAlignType(QStringLiteral("x"))), 4);

  // An empty format renders the placeholder of a data source.
  layer.SetNormalSize(QSizeF(120, 40), false);
  layer.SetWord(QString(), true);
  QTRY_COMPARE(page_->count(QStringLiteral("getPixmapBySize(120,40)")), 1);
  QVERIFY(page_->scripts.contains(QStringLiteral("setContent('##数据源##')")));
}

// A format with nothing to show renders the placeholder, inside its own
// style; one that shows anything renders as it is.
void tst_ZnXData::formatThatShowsNothing_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("rendered");
  const QString style = QStringLiteral("<div class=\"zn-text\" style=\"color: rgb(0, 0, 255);\">");
  QTest::newRow("empty") << QString() << QStringLiteral("##数据源##");
  // The placeholder goes inside the innermost element, before its closing tag, so that it takes on
  // the style. Put after the div it would lose the colour.
  QTest::newRow("style only") << style + QStringLiteral("</div>")
                              << style + QStringLiteral("##数据源##</div>");
  // Ordinary and non-breaking spaces count as nothing to show. They are kept, and the placeholder
  // follows them inside the span.
  QTest::newRow("spaces only") << style + QStringLiteral("<span>&nbsp; </span></div>")
                               << style + QStringLiteral("<span>&nbsp; ##数据源##</span></div>");
  QTest::newRow("text") << style + QStringLiteral("<span>##名##</span></div>")
                        << style + QStringLiteral("<span>##名##</span></div>");
  // An image alone counts as something to show, even without any text.
  QTest::newRow("a picture") << style + QStringLiteral("<img src=\"a.png\"></div>")
                             << style + QStringLiteral("<img src=\"a.png\"></div>");
}

void tst_ZnXData::formatThatShowsNothing() {
  QFETCH(QString, format);
  QFETCH(QString, rendered);
  Layer layer(&device_);
  layer.SetNormalSize(QSizeF(120, 40), false);
  // Setting the size may already have reached the page, so the list is emptied to count only what
  // the format causes.
  page_->scripts.clear();
  layer.SetWord(format, true);
  QTRY_COMPARE(page_->count(QStringLiteral("getPixmapBySize(120,40)")), 1);
  QStringList contents;
  for (const QString& script : page_->scripts) {
    if (script.startsWith(QLatin1String("setContent(")))
      contents << ZnCGTest::scriptArgs(script).value(0);
  }
  // Content may be set more than once on the way; the one compared is the last set by the time the
  // picture was asked for.
  QCOMPARE(contents.last(), rendered);
  QCOMPARE(layer.GetData(), format);  // the format itself stays as it was
}

void tst_ZnXData::settingsReportOnce_data() {
  QTest::addColumn<LayerAction>("set");
  QTest::addColumn<LayerCheck>("get");
  QTest::addColumn<QVariant>("value");

  // Apart from the alignment row at the end, each value differs from the new layer's default, so
  // the first call is a real change.
  QTest::newRow("display type") << LayerAction([](ZnXData& l) { l.SetType(2); })
                                << LayerCheck([](ZnXData& l) { return l.GetType(); })
                                << QVariant(2);
  QTest::newRow("speed") << LayerAction([](ZnXData& l) { l.SetSpeed(40); })
                         << LayerCheck([](ZnXData& l) { return l.GetSpeed(); }) << QVariant(40);
  QTest::newRow("table") << LayerAction([](ZnXData& l) { l.SetTable(QStringLiteral("天气")); })
                         << LayerCheck([](ZnXData& l) { return l.GetTable(); })
                         << QVariant(QStringLiteral("天气"));
  QTest::newRow("loop") << LayerAction([](ZnXData& l) { l.SetCheckLoop(true); })
                        << LayerCheck([](ZnXData& l) { return l.GetCheckLoop(); })
                        << QVariant(true);
  QTest::newRow("loop direction") << LayerAction([](ZnXData& l) { l.setloopDirection(2); })
                                  << LayerCheck([](ZnXData& l) { return l.getLoopDirection(); })
                                  << QVariant(2);
  QTest::newRow("range first") << LayerAction([](ZnXData& l) { l.SetBeginLoopPos(3); })
                               << LayerCheck([](ZnXData& l) { return l.GetBeginLoopPos(); })
                               << QVariant(3);
  QTest::newRow("range last") << LayerAction([](ZnXData& l) { l.SetEndLoopPos(9); })
                              << LayerCheck([](ZnXData& l) { return l.GetEndLoopPos(); })
                              << QVariant(9);
  // A column without a setting answers bottom, yet setting bottom is a change.
  QTest::newRow("picture alignment") << LayerAction([](ZnXData& l) {
    l.setPictureAlignType(QStringLiteral("图"), ZnCG_NS::PictureAlignBottom);
  }) << LayerCheck([](ZnXData& l) { return int(l.getPictureAlignType(QStringLiteral("图"))); })
                                     << QVariant(4);
}

void tst_ZnXData::settingsReportOnce() {
  QFETCH(LayerAction, set);
  QFETCH(LayerCheck, get);
  QFETCH(QVariant, value);
  Layer layer(&device_);
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  set(layer);
  set(layer);
  QCOMPARE(get(layer), value);
  // The setter has run twice with the same value. One report of level 256 shows that the second
  // call was recognised as no change.
  QCOMPARE(levels(spy), QList<int>{256});
  QVERIFY(page_->scripts.isEmpty());  // nothing is rendered again
}

void tst_ZnXData::pictureSizesReachTheCellPictures() {
  Layer layer(&device_);
  const QString key = QStringLiteral("##{a}##");
  // The first list holds the columns of the source, the second those the format uses, and the
  // contents follow column by column. A cell of the form ##{...}## names a picture instead of
  // being text.
  layer.SetContent({QStringLiteral("名"), QStringLiteral("图")},
                   {QStringLiteral("名"), QStringLiteral("图")},
                   Columns{{QStringLiteral("张三"), QStringLiteral("李四")}, {key, QString()}});
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);

  // A column that is not used is only remembered.
  layer.setImageWidth(QStringLiteral("其他"), 50);
  QVERIFY(spy.isEmpty());
  QCOMPARE(layer.getImageWidth(QStringLiteral("其他")), 50);

  // A used column reports a size change, even for the same value, and gives
  // each of its cells a picture record.
  layer.setImageWidth(QStringLiteral("图"), 64);
  layer.setImageWidth(QStringLiteral("图"), 64);
  layer.setImageHeight(QStringLiteral("图"), 48);
  layer.setPictureAlignType(QStringLiteral("图"), ZnCG_NS::PictureAlignCenter);
  // The three size calls report level 2 each, the repeated width included, while the alignment
  // reports 256.
  QCOMPARE(levels(spy), (QList<int>{2, 2, 2, 256}));
  QJsonArray records = layer.ObjectToJsonImpl().value(QStringLiteral("ImageArray")).toArray();
  QCOMPARE(records.size(), 2);  // the empty cell counts as a cell

  // Pushed pictures take the column's settings; no record is made for cells
  // the pictures do not name.
  ZnCG_NS::ImageInfo info;
  info.pixmap = picturePixmap(kRed);
  // Replaces the records: the two made above shrink to the one that is named here.
  layer.SetImages({{key, info}});
  records = layer.ObjectToJsonImpl().value(QStringLiteral("ImageArray")).toArray();
  QCOMPARE(records.size(), 1);
  const QJsonObject record = records.at(0).toObject();
  QCOMPARE(record.value(QStringLiteral("imageId")).toString(), key);
  // The column's 64 by 48 goes into the record and not the pixmap's own 4 by 3.
  QCOMPARE(record.value(QStringLiteral("imageWidth")).toInt(), 64);
  QCOMPARE(record.value(QStringLiteral("imageHeight")).toInt(), 48);
  QCOMPARE(record.value(QStringLiteral("pictureAlignType")).toInt(), 2);
}

void tst_ZnXData::contentIsTakenSilently() {
  Layer layer(&device_);
  QSignalSpy spy(&layer, &ZnCGSubItem::signalDataChanged);
  layer.SetContent({QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("a")},
                   Columns{{QStringLiteral("1")}});
  layer.SetImages({});
  // The source has two columns, but only the used one is returned as a header.
  QCOMPARE(layer.GetHeaders(), QStringList{QStringLiteral("a")});
  QVERIFY(spy.isEmpty());
  QVERIFY(page_->scripts.isEmpty());
  // Width and height of -1 are Qt's invalid size: no picture has been rendered yet.
  QCOMPARE(layer.getTextureSize(), QSize(-1, -1));
}

void tst_ZnXData::columnPlaceholder_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("format");  // empty: nothing happens
  // The column title is wrapped in markers and followed by one space, which separates it from a
  // column appended later.
  QTest::newRow("first column") << QString() << QStringLiteral("姓名")
                                << QStringLiteral("##姓名## ");
  QTest::newRow("appended") << QStringLiteral("<b>x</b>") << QStringLiteral("分数")
                            << QStringLiteral("<b>x</b>##分数## ");
  // The title here is a prompt to choose a column, so it is treated like an empty one and leaves
  // the text alone.
  QTest::newRow("no column chosen") << QString() << QStringLiteral("请选择数据列") << QString();
  QTest::newRow("empty title") << QStringLiteral("x") << QString() << QString();
}

void tst_ZnXData::columnPlaceholder() {
  QFETCH(QString, text);
  QFETCH(QString, column);
  QFETCH(QString, format);
  Layer layer(&device_);
  layer.SetNormalSize(QSizeF(80, 20), false);
  layer.SetWord(text, false);
  // Lets the first picture request through before the column is added, so that the second can be
  // counted apart from it.
  QTRY_COMPARE(page_->count(QStringLiteral("getPixmapBySize")), 1);
  layer.SetColumnData(column);
  if (format.isEmpty()) {
    QCOMPARE(layer.GetData(), text);
    QCOMPARE(page_->count(QStringLiteral("getPixmapBySize")), 1);
    return;
  }
  QCOMPARE(layer.GetData(), format);
  QTRY_COMPARE(page_->count(QStringLiteral("getPixmapBySize")), 2);
  QVERIFY(page_->scripts.contains(
      QStringLiteral("setContent(%1)").arg(ZnPageScript::text(format))));
}

void tst_ZnXData::formatAsksForItsColumns() {
  Layer layer(&device_);
  layer.SetNormalSize(QSizeF(80, 20), false);
  QSignalSpy wanted(&layer, &ZnXData::signalUpdateContent);
  // The page lists column names separated by @; the layer must split them and keep their order.
  page_->headersAnswer = QStringLiteral("姓名@分数");
  layer.SetFormat_S(QStringLiteral("<p>##姓名##<br>：##分数##</p>"));
  QTRY_COMPARE(layer.GetHeaders(), (QStringList{QStringLiteral("姓名"), QStringLiteral("分数")}));
  // The content is wanted once for the format as a whole, not once for each column.
  QCOMPARE(wanted.count(), 1);
  // Its first render drops the line breaks from the text for good.
  QCOMPARE(layer.GetData(), QStringLiteral("<p>##姓名##：##分数##</p>"));
  // The picture arrives after the column names, so the layer image reaches its size of 80 by 20
  // only later.
  QTRY_COMPARE(layer.image().size(), QSize(80, 20));
}

// ---- stored form ----

void tst_ZnXData::storedFormRoundTrip() {
  Layer a(&device_);
  // The half pixel matters later: the layer keeps 400.5 exactly through saving and loading, while
  // the picture request rounds it up to 401.
  a.SetNormalSize(QSizeF(400.5, 80), false);
  a.SetType(1);
  a.SetSpeed(250);
  a.SetTable(QStringLiteral("新闻"));
  a.SetCheckLoop(true);
  a.setloopDirection(2);
  a.SetBeginLoopPos(2);
  a.SetEndLoopPos(5);
  a.SetFormat_Only(QStringLiteral("##标题## ##图##"));
  const QString key = QStringLiteral("##{b}##");
  // Three source columns but two used ones, so the source's names and the used names must be
  // stored apart for both to come back.
  a.SetContent({QStringLiteral("标题"), QStringLiteral("图"), QStringLiteral("时间")},
               {QStringLiteral("标题"), QStringLiteral("图")},
               Columns{{QStringLiteral("一"), QStringLiteral("二")}, {key}});
  a.setImageWidth(QStringLiteral("图"), 40);
  a.setImageHeight(QStringLiteral("图"), 20);
  ZnCG_NS::ImageInfo info;
  info.pixmap = picturePixmap(kGreen);
  // Set on the picture and not on the column: the loaded picture has to bring back 2 while the
  // column still answers 4.
  info.alignment = 2;
  a.SetImages({{key, info}});
  const QJsonObject saved = a.ObjectToJsonImpl();
  for (const char* key :
       {"XDataCheckLoopRange", "xdata_view_width", "XDataHeaders", "ImageWidths", "version"})
    QVERIFY2(saved.contains(QLatin1String(key)), key);
  QVERIFY(!saved.contains(QStringLiteral("XDataLoopSequence")));  // a range
  // The used columns are saved joined by a comma under this key and also as an array under
  // XDataClounNames, which takes precedence on loading.
  QCOMPARE(saved.value(QStringLiteral("XDataClounName")).toString(), QStringLiteral("标题,图"));

  Layer b(&device_);
  // Loading asks the page for the columns of the format, so the answer must be ready before the
  // call.
  page_->headersAnswer = QStringLiteral("标题@图");
  b.JsonToObjectImpl(saved);
  QCOMPARE(b.GetType(), 1);
  QCOMPARE(b.GetSpeed(), 250);
  QCOMPARE(b.GetTable(), QStringLiteral("新闻"));
  QCOMPARE(b.GetCheckLoop(), true);
  QCOMPARE(b.getLoopDirection(), 2);
  QCOMPARE(b.GetBeginLoopPos(), 2);
  QCOMPARE(b.GetEndLoopPos(), 5);
  QCOMPARE(b.getImageWidth(QStringLiteral("图")), 40);
  QCOMPARE(b.getImageHeight(QStringLiteral("图")), 20);
  QCOMPARE(int(b.getPictureAlignType(QStringLiteral("图"))), 4);  // not stored per column
  QCOMPARE(b.GetNormalSize(), QSizeF(400.5, 80));
  QTRY_COMPARE(page_->count(QStringLiteral("getPixmapBySize(401,80)")), 1);
  // The page reports the columns of the loaded format.
  QTRY_COMPARE(b.GetHeaders(), (QStringList{QStringLiteral("标题"), QStringLiteral("图")}));
  // Saving the loaded layer again shows that nothing was lost or altered: contents, column names,
  // picture records and sizes must equal the first save.
  const QJsonObject again = b.ObjectToJsonImpl();
  for (const QString& k : {QStringLiteral("XDataContent"), QStringLiteral("XDataHeaders"),
                           QStringLiteral("XDataClounNames"), QStringLiteral("ImageArray"),
                           QStringLiteral("ImageWidths"), QStringLiteral("ImageHeights")})
    QCOMPARE(again.value(k), saved.value(k));
  // The picture comes back with its alignment and its pixels.
  const QJsonObject record = again.value(QStringLiteral("ImageArray")).toArray().at(0).toObject();
  QCOMPARE(record.value(QStringLiteral("pictureAlignType")).toInt(), 2);
  // Picture bytes are stored as one Latin-1 character each, and toLatin1 turns them back into the
  // same bytes.
  const QImage pixels =
      QImage::fromData(record.value(QStringLiteral("imagedata")).toString().toLatin1());
  QCOMPARE(pixels.pixel(1, 1), kGreen.rgba());
}

void tst_ZnXData::storedFormOldKeys_data() {
  QTest::addColumn<QJsonObject>("stored");
  QTest::addColumn<QStringList>("usedColumns");
  QTest::addColumn<int>("direction");

  const QJsonObject base{{"version", 1}, {"Word", "x"}};
  // With the single key alone its text is one column title, comma included. It is not split,
  // although saving joins several titles with a comma.
  QJsonObject one = base;
  one.insert(QStringLiteral("XDataClounName"), QStringLiteral("姓名,分数"));
  one.insert(QStringLiteral("XDataLoopSequence"), true);
  QTest::newRow("one column title with a comma")
      << one << QStringList{QStringLiteral("姓名,分数")} << 0;
  QJsonObject reverse = base;
  reverse.insert(QStringLiteral("XDataLoopSequence"), false);
  QTest::newRow("sequence off") << reverse << QStringList() << 1;
  // A missing sequence key reads as false, which means direction 1, reverse. A newly made layer
  // has 0 instead.
  QTest::newRow("no direction keys") << base << QStringList() << 1;
  // The range flag outranks the sequence key and gives direction 2, and the array of names
  // outranks the single title.
  QJsonObject range = base;
  range.insert(QStringLiteral("XDataLoopSequence"), false);
  range.insert(QStringLiteral("XDataCheckLoopRange"), true);
  range.insert(QStringLiteral("XDataClounNames"), QJsonArray{"a", "b"});
  range.insert(QStringLiteral("XDataClounName"), QStringLiteral("ignored"));
  QTest::newRow("range") << range << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 2;
}

void tst_ZnXData::storedFormOldKeys() {
  QFETCH(QJsonObject, stored);
  QFETCH(QStringList, usedColumns);
  QFETCH(int, direction);
  Layer layer(&device_);
  layer.JsonToObjectImpl(stored);
  QCOMPARE(layer.GetHeaders(), usedColumns);
  QCOMPARE(layer.getLoopDirection(), direction);
}

// A cell picture whose header declares 30000x30000 is refused unread; the
// other cell pictures and the layer load, and the layer names the cell.
void tst_ZnXData::cellPictureBeyondTheLimit() {
  // With the size: the QByteArray overload stops at the first NUL.
  auto latin1 = [](const QByteArray& bytes) {
    return QString::fromLatin1(bytes.constData(), bytes.size());
  };
  // The refused picture stands between a good one and one without data, so loading has to go on
  // past it, and the empty entry must not replace its fault.
  const QJsonArray pictures{
      QJsonObject{{"imageId", "##{small}##"},
                  {"imagedata", latin1(ZnCGTest::encoded(picturePixmap(kGreen).toImage(), "PNG"))}},
      QJsonObject{{"imageId", "##{huge}##"},
                  {"imagedata", latin1(ZnCGTest::pngDeclaring(QSize(30000, 30000)))}},
      QJsonObject{{"imageId", "##{none}##"}, {"imagedata", ""}}};
  Layer layer(&device_);
  layer.JsonToObjectImpl(QJsonObject{{"version", 1}, {"Word", "x"}, {"ImageArray", pictures}});
  QCOMPARE(layer.GetMediaFault().status, ZnCG_NS::MediaTooLarge);
  QCOMPARE(layer.GetMediaFault().source, QStringLiteral("##{huge}##"));
  QMap<QString, QString> kept;
  // Saves the layer again and collects the picture data by cell, which shows what the layer kept
  // of each picture.
  for (const QJsonValue& value : layer.ObjectToJsonImpl().value("ImageArray").toArray())
    kept.insert(value["imageId"].toString(), value["imagedata"].toString());
  QCOMPARE(QImage::fromData(kept.value("##{small}##").toLatin1()).pixel(1, 1), kGreen.rgba());
  // The refused picture leaves no data behind to be saved.
  QCOMPARE(kept.value("##{huge}##"), QString());
}

void tst_ZnXData::savingStartsTheRangeAtOneOutsideRanges_data() {
  QTest::addColumn<int>("direction");
  QTest::addColumn<int>("savedFirst");
  QTest::newRow("forward") << 0 << 1;
  QTest::newRow("reverse") << 1 << 1;
  // Only a range keeps its first row of 4; forward and reverse start over at 1.
  QTest::newRow("range") << 2 << 4;
}

void tst_ZnXData::savingStartsTheRangeAtOneOutsideRanges() {
  QFETCH(int, direction);
  QFETCH(int, savedFirst);
  Layer layer(&device_);
  layer.setloopDirection(direction);
  layer.SetBeginLoopPos(4);
  QSignalSpy wanted(&layer, &ZnXData::signalUpdateContent);
  // Saving is not a read-only step: it asks for fresh content, and outside ranges it also sets the
  // first row in the layer itself, as the last check shows.
  const QJsonObject saved = layer.ObjectToJsonImpl();
  QCOMPARE(wanted.count(), 1);  // an attached editor refreshes first
  QCOMPARE(saved.value(QStringLiteral("XDataBeginPos")).toInt(), savedFirst);
  QCOMPARE(layer.GetBeginLoopPos(), savedFirst);
}

// Text A, a placeholder X whose column names no picture, text B, and a
// placeholder Y whose column's first cell names a picture.
void tst_ZnXData::oldTemplateIsRebuiltOnThePage() {
  const QString key = QStringLiteral("##{p}##");
  const QString imagedata = [] {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    solid(QSize(4, 4), kBlue).save(&buffer, "PNG");
    return QString::fromLatin1(png.constData(), png.size());
  }();
  // This stored form has no version key, unlike those in the tests above, and is rebuilt on the
  // page. Cut at the markers, the format gives A, X, B, Y, a space, a space, an empty piece and a
  // space with Z. The placeholders take the columns in order: X gets the cell t, which names no
  // picture, and Y gets the picture's key and so its alignment 2 and size 44 by 33.
  const QJsonObject stored{
      {"Word", "A##X##B##Y##"},
      {"XDataFormat", "A##X##B##Y## ## #### Z"},
      {"colour", "#102030"},
      {"zt", "黑体"},
      {"jc", true},
      {"bondsize", 20},
      {"alignment", 132},
      {"XDataContent", QJsonArray{QJsonArray{"t"}, QJsonArray{key}, QJsonArray{}}},
      {"ImageArray", QJsonArray{QJsonObject{{"imageId", key},
                                            {"imageWidth", 44},
                                            {"imageHeight", 33},
                                            {"pictureAlignType", 2},
                                            {"imagedata", imagedata}}}}};
  Layer layer(&device_);
  layer.JsonToObjectImpl(stored);
  QTRY_VERIFY(page_->scripts.contains(QStringLiteral("getContent()")));
  QStringList scripts = page_->scripts;
  // Keeps the list up to the content request that ends the rebuild; what runs after it depends on
  // timing and is not compared.
  scripts = scripts.mid(0, scripts.indexOf(QStringLiteral("getContent()")) + 1);
  // Fresh ids each time: compare them apart.
  static const QRegularExpression id(QStringLiteral("'\\{[0-9a-f-]{36}\\}'"));
  for (QString& s : scripts)
    s.replace(id, QStringLiteral("ID"));
  const QStringList expected = {
      QStringLiteral("setContent('')"), QStringLiteral("addText('A')"),
      QStringLiteral("insertImage('X',0,4,ID,-1,-1)"), QStringLiteral("addText('B')"),
      QStringLiteral("insertImage('Y',1,2,ID,44,33)"),
      // A blank title is no placeholder: its text goes on as text and the
      // marker after it opens the next one.
      QStringLiteral("addText(' ')"), QStringLiteral("addText(' ')"), QStringLiteral("addText('')"),
      QStringLiteral("addText(' Z')"), QStringLiteral("setForeColor('#102030')"),
      QStringLiteral("setFontName('黑体')"), QStringLiteral("setBold(1)"),
      QStringLiteral("setFontSize(20)"), QStringLiteral("setJustifyCenter()"),
      QStringLiteral("getContent()")};
  QCOMPARE(scripts, expected);
  // The page's HTML becomes the text.
  QTRY_COMPARE(layer.GetData(), QStringLiteral("<p>restyled</p>"));
}

// ---- display ----

void tst_ZnXData::rowsFollowTheLoopDirection_data() {
  QTest::addColumn<int>("direction");
  QTest::addColumn<int>("first");
  QTest::addColumn<int>("last");
  QTest::addColumn<QStringList>("rows");
  const QStringList all = {"r1", "r2", "r3", "r4", "r5", "r6"};
  // The range values 4 and 2 are set on purpose: outside direction 2 they must have no effect.
  QTest::newRow("forward") << 0 << 4 << 2 << all;
  QTest::newRow("reverse") << 1 << 1 << 0 << QStringList{"r6", "r5", "r4", "r3", "r2", "r1"};
  // Rows count from 1 and both ends belong to the range. Ends given the wrong way round are
  // swapped, so 5 and 3 give rows 3 to 5.
  QTest::newRow("range given backwards") << 2 << 5 << 3 << QStringList{"r3", "r4", "r5"};
  QTest::newRow("unknown direction is forward") << 7 << 1 << 0 << all;
  // With six rows, a range from 7 to 9 holds none: it is not moved back to the last row.
  QTest::newRow("range past the last row") << 2 << 7 << 9 << QStringList();
}

void tst_ZnXData::rowsFollowTheLoopDirection() {
  QFETCH(int, direction);
  QFETCH(int, first);
  QFETCH(int, last);
  QFETCH(QStringList, rows);
  Layer* layer = addLayer(QSize(60, 20));
  QVERIFY(layer);
  giveRows(*layer, {"r1", "r2", "r3", "r4", "r5", "r6"});
  layer->setloopDirection(direction);
  layer->SetBeginLoopPos(first);
  layer->SetEndLoopPos(last);
  startPreview(rows.size());
  QCOMPARE(rowCells(page_->rows), rows);
  if (rows.isEmpty()) {
    // No rows: the layer stays blank through the preview.
    const QImage image = frameImage(*layer, 500);
    QCOMPARE(image.size(), QSize(60, 20));
    // White with an alpha of zero, the blank ground of the layer image.
    QCOMPARE(image.pixel(5, 5), 0x00ffffffu);
  }
  // A second start without new content shows the same rows.
  cg_->SetPreView(false, true);
  // Only the recorded rows are cleared. The answer count goes on, hence twice the number of rows
  // below.
  page_->rows.clear();
  startPreview(2 * rows.size());
  QCOMPARE(rowCells(page_->rows), rows);
}

void tst_ZnXData::formatWithoutColumnsIsOneRow() {
  Layer* layer = addLayer(QSize(60, 20));
  QVERIFY(layer);
  layer->SetWord(QStringLiteral("只有文字"), false);
  // The fake page names column c whatever the format says; the call after it then sets the used
  // columns to none.
  QTRY_COMPARE(layer->GetHeaders(), QStringList{QStringLiteral("c")});
  layer->SetContent({}, {}, Columns());
  startPreview(1);
  // A format without columns still makes one row. It is asked for with an empty string in place of
  // a row object, and the format itself is rendered.
  QCOMPARE(page_->rows, QStringList{QString()});
  QCOMPARE(ZnCGTest::scriptArgs(page_->scripts.last()).value(0), QStringLiteral("只有文字"));
}

// Rows of one colour each, as high as the layer: the table shows one per step.
void tst_ZnXData::stepsFollowTheSpeed() {
  Layer* layer = addLayer(QSize(20, 10));
  QVERIFY(layer);
  giveRows(*layer, {"1", "2", "3", "4"});
  // One picture per row, in order, so the colour on the layer tells which row is shown.
  page_->rowImages = {solid(QSize(20, 10), kRed), solid(QSize(20, 10), kGreen),
                      solid(QSize(20, 10), kBlue), solid(QSize(20, 10), Qt::white)};
  layer->SetCheckLoop(true);
  startPreview(4);
  struct Frame {
    qint64 tick;
    QRgb shown;
  };
  // A step at time 0 does not count as one; then one step at the first frame
  // more than 1000 ms later; a time that goes back makes no step.
  const QList<Frame> frames = {
      {0, kRed.rgba()},    {17, kGreen.rgba()},  {1017, kGreen.rgba()},      {1018, kBlue.rgba()},
      {400, kBlue.rgba()}, {2018, kBlue.rgba()}, {2019, qRgb(255, 255, 255)}};
  // Traced: time 0 shows row 1 and 17 makes the next step. 1017 is exactly 1000 later and makes
  // none, 1018 makes one. 400 lies in the past and changes nothing, not even the time of the last
  // step: 2018 is again exactly 1000 after 1018, and 2019 brings row 4.
  for (const Frame& f : frames)
    QCOMPARE(frameImage(*layer, f.tick).pixel(5, 5), f.shown);
  // With a speed of 0 every frame whose time moved on is a step.
  layer->SetSpeed(0);
  // The white row was the last, so with the loop on this step wraps to red. The same time again
  // makes no step, and 2021 moves on to green.
  QCOMPARE(frameImage(*layer, 2020).pixel(5, 5), kRed.rgba());
  QCOMPARE(frameImage(*layer, 2020).pixel(5, 5), kRed.rgba());
  QCOMPARE(frameImage(*layer, 2021).pixel(5, 5), kGreen.rgba());
}

void tst_ZnXData::tableAtTheEndOfTheRows_data() {
  QTest::addColumn<bool>("loop");
  QTest::newRow("loop off") << false;
  QTest::newRow("loop on") << true;
}

// A first row twice as tall as the layer takes two pages.
void tst_ZnXData::tableAtTheEndOfTheRows() {
  QFETCH(bool, loop);
  Layer* layer = addLayer(QSize(20, 10));
  QVERIFY(layer);
  giveRows(*layer, {"1", "2"});
  // Red above and blue below, so the colour tells which half of the tall row is on the layer.
  QImage tall(20, 20, QImage::Format_ARGB32);
  tall.fill(kRed);
  for (int y = 10; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      tall.setPixel(x, y, kBlue.rgba());
  page_->rowImages = {tall, solid(QSize(20, 10), kGreen)};
  layer->SetSpeed(0);
  layer->SetCheckLoop(loop);
  startPreview(2);
  // Four steps: the upper half of the first row, its lower half, the second row, and then either
  // the first row again or a blank layer.
  const QList<QRgb> shown = {kRed.rgba(), kBlue.rgba(), kGreen.rgba(),
                             loop ? kRed.rgba() : 0x00ffffffu};
  // With a speed of 0, times that rise by one make one step per frame. Starting above 0 matters,
  // as a step at time 0 does not count.
  qint64 tick = 17;
  for (QRgb colour : shown)
    QCOMPARE(frameImage(*layer, tick++).pixel(5, 5), colour);
}

// Rows 15 wide on a 40-wide layer: the first step shows nothing, then they
// come in from the right edge.
void tst_ZnXData::marqueeFramesShowTheEnteringRows() {
  Layer* layer = addLayer(QSize(40, 10));
  QVERIFY(layer);
  giveRows(*layer, {"1", "2"});
  page_->rowImages = {solid(QSize(15, 10), kRed), solid(QSize(15, 10), kGreen)};
  layer->SetType(1);
  layer->SetSpeed(0);
  startPreview(2);
  QFont font = layer->GetFont();
  const QFontMetrics metrics(font);
  // The marquee moves by the narrower of two spaces and one wide character. It is computed here
  // from the layer's font because font metrics differ between machines.
  const int gap = qMin(metrics.horizontalAdvance(QStringLiteral("  ")),
                       metrics.horizontalAdvance(QStringLiteral("测")));
  // Keeps the expected positions inside the 40 pixels whichever font is in use.
  QVERIFY(gap > 0 && 2 * gap < 40);
  QCOMPARE(frameImage(*layer, 17).pixel(39, 5), 0x00ffffffu);
  const QImage second = frameImage(*layer, 18);
  // After the second step the left edge of the first row is one gap in from the right edge. With a
  // gap of 10, pixel 30 is red and pixel 29 still blank.
  QCOMPARE(second.pixel(40 - gap, 5), kRed.rgba());
  QCOMPARE(second.pixel(40 - gap - 1, 5), 0x00ffffffu);
  QCOMPARE(layer->getTextureSize(), QSize(40, 10));
}

void tst_ZnXData::screenStageFramesShowTheRisingRows() {
  Layer* layer = addLayer(QSize(10, 100));
  QVERIFY(layer);
  layer->setNormalPos(QPointF(-30, 0));  // partly off the page: still the full width
  giveRows(*layer, {"1", "2"});
  page_->rowImages = {solid(QSize(10, 15), kRed), solid(QSize(10, 15), kGreen)};
  layer->SetType(2);
  layer->SetSpeed(0);
  startPreview(2);
  // Rows rise by 1.2 times the font's line height, cut to whole pixels: a height of 20 would give
  // 24.
  const int step = int(1.2 * QFontMetrics(layer->GetFont()).height());
  QVERIFY(step > 0 && step < 50);
  QCOMPARE(frameImage(*layer, 17).pixel(5, 99), 0x00ffffffu);
  const QImage second = frameImage(*layer, 18);
  QCOMPARE(second.pixel(0, 100 - step), kRed.rgba());
  QCOMPARE(second.pixel(9, 100 - step), kRed.rgba());
  QCOMPARE(second.pixel(5, 100 - step - 1), 0x00ffffffu);
}

// Frames run on a thread of their own, as the compositor's, while the page
// stops and starts its preview; each stop drops the rows under a running
// looped marquee.
void tst_ZnXData::stopDuringFramesNeverHangs() {
  Layer* layer = addLayer(QSize(40, 10));
  QVERIFY(layer);
  giveRows(*layer, {"1", "2", "3"});
  layer->SetType(1);
  layer->SetSpeed(0);
  layer->SetCheckLoop(true);
  // Both values are shared between the test thread and the frame thread, so they are atomic.
  std::atomic<bool> stop{false};
  std::atomic<int> framesDone{0};
  std::thread compositor([&] {
    // The time rises with each pass, so with a speed of 0 every frame tries to make a step, also
    // just when the rows are being dropped.
    for (qint64 tick = 1; !stop; ++tick) {
      ZnCGTest::frame(*layer, tick);
      ++framesDone;
    }
  });
  bool allRows = true;
  for (int round = 0; round < 20; ++round) {
    cg_->SetPreView(true, true);
    // The count runs on over the rounds, three rows each, so round 0 waits for 3 and round 19 for
    // 60. The wait stands left of the && so that it still runs in each round after one has failed,
    // and it processes the events that bring the answers.
    allRows = QTest::qWaitFor([&] { return page_->answered >= 3 * (round + 1); }, 10000) && allRows;
    cg_->SetPreView(false, true);
  }
  const int before = framesDone;
  // More than ten further frames after the last stop show that the thread is not stuck in a step.
  const bool moving = QTest::qWaitFor([&] { return framesDone > before + 10; }, 10000);
  // Must come before the join, which would otherwise wait forever for the loop to end.
  stop = true;
  // A frame stuck in its step never ends: fail rather than hang the run.
  if (moving)
    compositor.join();
  else
    compositor.detach();
  // Checked only after the thread has been joined or detached: a failing QVERIFY returns from the
  // function, and destroying a std::thread that is still joinable ends the program.
  QVERIFY(moving);
  QVERIFY(allRows);
}

void tst_ZnXData::layerDeletedWithRowsInFlight() {
  Layer* layer = addLayer(QSize(40, 10));
  QVERIFY(layer);
  giveRows(*layer, {"1", "2"});
  // The page keeps its row answers back, which makes sure that a request is open when the layer
  // goes.
  page_->holdRows = true;
  cg_->SetPreView(true, true);
  // One request is held although there are two rows.
  QTRY_COMPARE(page_->held.size(), 1);
  cg_->DelCGItem(layer);
  // Completes any deferred deletion, so the layer is really gone before the held answer is let
  // out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  page_->releaseHeld();  // reaches no freed layer or generator
  // Lets events that the late answer may have posted run inside this test as well.
  QCoreApplication::processEvents();
  QCOMPARE(cg_->GetItemList().size(), 0);
}

int main(int argc, char* argv[]) {
  // Has to come before the application object is created, as Qt reads it during that construction.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_ZnXData test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnXData.moc"
