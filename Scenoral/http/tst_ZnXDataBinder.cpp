// A data layer takes its source's columns, cells and pictures through the
// binder, whatever became of the source.
#include "core/ZnXDataRegistry.h"
#include "http/ZnXDataBinder.h"
#include "http/ZnXDataImageManager.h"
#include "testsupport/XDataTestSupport.h"

#include <ZnCG/SourceItem/ZnXData.h>
#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QPixmap>
#include <QtTest>

namespace {

// Stored picture keys are made afresh each run; descriptions name them so.
const QString kPictureName = QStringLiteral("<图>");

// Each occurrence of the key is replaced, in a cell as well as in the picture list, so the
// expected strings can be written out ahead although the key differs from run to run.
QString shown(QString text, const QString& pictureKey) {
  return text.replace(pictureKey, kPictureName);
}

QStringList texts(const QJsonArray& values) {
  QStringList out;
  for (const QJsonValue& value : values)
    out << value.toString();
  return out;
}

// "[source columns] [shown headers] cells of each header | ... {pictures}".
QString describe(const QStringList& columns, const QStringList& headers,
                 const QStringList& cellColumns, const QStringList& pictures) {
  // One arg call with four texts fills the places in a single pass; chained calls would take a
  // "%1" inside a cell for another place to fill.
  return QStringLiteral("[%1] [%2] %3 {%4}")
      .arg(columns.join(','), headers.join(','), cellColumns.join('|'), pictures.join(','));
}

// Ends in the same format as the layer's description below, so one expected string serves both
// read and fill.
QString describe(const ZnXDataBinder::Content& content, const QString& pictureKey) {
  QStringList cellColumns;
  for (const QStringList& cells : content.cells)
    cellColumns << cells.join(',');
  QStringList pictures;
  for (const auto& entry : content.pictures)
    pictures << entry.first;
  return shown(describe(content.columns, content.headers, cellColumns, pictures), pictureKey);
}

// The layer is seen through its JSON, where XDataHeaders holds the source's columns and
// XDataClounNames the headers shown. XDataContent is an array of columns, each an array of cells;
// an absent key reads as an empty array.
QString describe(ZnXData& layer, const QString& pictureKey) {
  const QJsonObject o = layer.ObjectToJsonImpl();
  QStringList cellColumns;
  for (const QJsonValue& column : o.value("XDataContent").toArray())
    cellColumns << texts(column.toArray()).join(',');
  QStringList pictures;
  for (const QJsonValue& picture : o.value("ImageArray").toArray())
    pictures << picture.toObject().value("imageId").toString();
  return shown(describe(texts(o.value("XDataHeaders").toArray()),
                        texts(o.value("XDataClounNames").toArray()), cellColumns, pictures),
               pictureKey);
}

}  // namespace

class tst_ZnXDataBinder : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void layerTakesWhatItsSourceHolds_data();
  void layerTakesWhatItsSourceHolds();
  void noLayerIsRefused();

 private:
  QString pictureKey_;
};

void tst_ZnXDataBinder::initTestCase() {
  ZnTest::PrepareAppDir();
  QVERIFY(ZnXDataRegistry::instance());
}

// A roster whose second column holds pictures (one cell names a stored
// picture, one holds plain text) and a weather table of text only.
void tst_ZnXDataBinder::init() {
  // The registry is shared by the whole run, so a rename or deletion made for one data row would
  // otherwise carry over into the next.
  ZnTest::RemoveAllSources();
  STRU_XDATA_WIDGET_INFO* roster = ZnTest::AddSource(QStringLiteral("名单"), QString(), XDataBlank);
  // The last number tells the kind of the column, 0 for text and 1 for pictures; the cells below
  // are keyed by the column's index.
  roster->columns = {{"name", "名字", 0}, {"face", "头像", 1}};
  QPixmap face(6, 4);
  face.fill(Qt::green);
  pictureKey_ = ZnXDataImageManager::instance()->addImage(QStringLiteral("名单"),
                                                          QStringLiteral("头像"), face, QSize());
  roster->rows = {{{0, "甲"}, {1, pictureKey_}}, {{0, "乙"}, {1, "无图"}}};
  roster->rowCount = 2;
  STRU_XDATA_WIDGET_INFO* weather =
      ZnTest::AddSource(QStringLiteral("天气"), QString(), XDataBlank);
  weather->columns = {{"city", "城市", 0}, {"temp", "温度", 0}};
  weather->rows = {{{0, "北京"}, {1, "25"}}};
  weather->rowCount = 1;
}

void tst_ZnXDataBinder::layerTakesWhatItsSourceHolds_data() {
  QTest::addColumn<QString>("event");
  QTest::addColumn<QString>("table");
  QTest::addColumn<QStringList>("headers");
  QTest::addColumn<QString>("expected");

  const QStringList nameAndFace{"名字", "头像"};
  QTest::newRow("text column of a source with pictures")
      << ""
      << "名单" << QStringList{"名字"} << "[名字,头像] [名字] 甲,乙 {}";
  QTest::newRow("picture column: only a stored picture is given")
      << ""
      << "名单" << nameAndFace << "[名字,头像] [名字,头像] 甲,乙|<图>,无图 {<图>}";
  QTest::newRow("source without pictures, headers in the layer's order")
      << ""
      << "天气" << QStringList{"温度", "城市"} << "[城市,温度] [温度,城市] 25|北京 {}";
  // The roster has two rows, so the missing header gives two empty cells, joined to a lone ",".
  QTest::newRow("a header the source lacks gives empty cells")
      << ""
      << "名单" << QStringList{"名字", "年龄"} << "[名字,头像] [名字,年龄] 甲,乙|, {}";
  // Without a source there are no cell columns at all, rather than empty ones: the third part is
  // blank, hence the two spaces before the braces. The headers asked for are still given back.
  QTest::newRow("no such source") << ""
                                  << "无此源" << nameAndFace << "[] [名字,头像]  {}";
  QTest::newRow("renamed source, layer on its new name")
      << "rename"
      << "名录" << nameAndFace << "[名字,头像] [名字,头像] 甲,乙|<图>,无图 {<图>}";
  QTest::newRow("renamed source, layer still on its old name")
      << "rename"
      << "名单" << nameAndFace << "[] [名字,头像]  {}";
  QTest::newRow("deleted source") << "delete"
                                  << "名单" << nameAndFace << "[] [名字,头像]  {}";
}

void tst_ZnXDataBinder::layerTakesWhatItsSourceHolds() {
  QFETCH(QString, event);
  QFETCH(QString, table);
  QFETCH(QStringList, headers);
  QFETCH(QString, expected);
  ZnXDataRegistry* sources = ZnXDataRegistry::instance();
  // The uid is taken before the event, while the old name still leads to the source. init has just
  // added the roster, so the result is used without a null check.
  const QUuid roster = sources->GetXDataTableByName(QStringLiteral("名单"))->uid;
  if (event == "rename")
    sources->RenameXDataTable(roster, QStringLiteral("名录"));
  else if (event == "delete")
    sources->RemoveXDataTable(roster);

  QCOMPARE(describe(ZnXDataBinder::read(table, headers), pictureKey_), expected);

  // What the layer showed before goes, its old picture with it.
  ZnRender::RecordingDevice device;
  // The device is declared first so that it outlives the layer that was given it.
  ZnXData layer(&device, nullptr);
  layer.SetTable(table);
  // The headers are already the ones asked for, so the column "旧", the cell "x" and the old
  // picture key are what would betray a fill that adds to the content instead of replacing it.
  layer.SetContent({"旧"}, headers, {QStringList{"x"}});
  layer.SetImages({{QStringLiteral("##{old}##"), ZnCG_NS::ImageInfo()}});
  // A missing source counts as success too: the layer is emptied, true comes back and the table
  // name stays as it was set.
  QVERIFY(ZnXDataBinder::fill(&layer));
  QCOMPARE(describe(layer, pictureKey_), expected);
  QCOMPARE(layer.GetTable(), table);
}

void tst_ZnXDataBinder::noLayerIsRefused() {
  QVERIFY(!ZnXDataBinder::fill(nullptr));
}

QTEST_MAIN(tst_ZnXDataBinder)
#include "tst_ZnXDataBinder.moc"
