/*
 * Checks how a page's controller reacts to signals about data sources and to changes in its layer
 * list. The data test builds one source and two bound layers, emits a single signal on a shared
 * manager object, and compares a one-line text summary of each layer with the expected row. The
 * companion test adds, takes out and puts back a picture layer and asks the controller for its
 * companion after each step. Results are read straight after the emit or call, so the reactions
 * have to be finished when it returns.
 */
#include "core/CGEventManager.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "testsupport/XDataTestSupport.h"
#include "timeline/ZnCGSubItemUi.h"
#include "timeline/ZnCGUi.h"

#include <ZnCG/SourceItem/ZnXData.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QtTest>

namespace {

// What a data layer holds: its table, the source's columns, the columns it
// shows and their cells.
QString Content(ZnXData* layer) {
  // The state is read through the layer's JSON form. A cell that is not a JSON string would come
  // out empty, as toString() gives an empty text for it.
  const QJsonObject o = layer->ObjectToJsonImpl();
  QStringList columns;
  for (const QJsonValue& column : o.value("XDataContent").toArray()) {
    QStringList cells;
    for (const QJsonValue& cell : column.toArray())
      cells << cell.toString();
    columns << cells.join(',');
  }
  QStringList all;
  for (const QJsonValue& v : o.value("XDataHeaders").toArray())
    all << v.toString();
  QStringList shown;
  for (const QJsonValue& v : o.value("XDataClounNames").toArray())
    shown << v.toString();
  // Cells are joined by commas and columns by bars. With everything empty only the pattern's own
  // spaces and brackets remain, " [] [] ", which is what the deleted row expects.
  return QStringLiteral("%1 [%2] [%3] %4")
      .arg(o.value("XDataTableName").toString(), all.join(','), shown.join(','), columns.join('|'));
}

// Starts the layer with a header and a cell that the source does not have, so a refresh shows up
// in the summary.
ZnXData* AddDataLayer(ZnCG* page, const QString& table, const QStringList& shown) {
  auto* layer = qobject_cast<ZnXData*>(
      CanvasFixture::AddLayer(page, ZnCG_NS::CSoureType_XData, QRectF(0, 0, 100, 40)));
  layer->SetTable(table);
  layer->SetContent({"old"}, shown, {QStringList{"x"}});
  return layer;
}

}  // namespace

class tst_ZnCGUi : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(64, 36));
  }

  // Runs after every data row as well, so source A and the pages of one row cannot leak into the
  // next.
  void cleanup() {
    ZnCGManager::instance()->removeAll();
    ZnTest::RemoveAllSources();
  }

  // Data layers follow their source exactly by name: a layer bound to a
  // source of another name (also one differing only in case) is untouched.
  void dataLayersFollowTheirSource_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QString>("other");

    QTest::newRow("content changed") << "update A"
                                     << "A [name,score] [score] 1,2"
                                     << "a [old] [score] x";
    QTest::newRow("renamed") << "rename A B"
                             << "B [old] [score] x"
                             << "a [old] [score] x";
    QTest::newRow("deleted") << "delete A"
                             << " [] [] "
                             << "a [old] [score] x";
    // Source A already differs from its layer here, so a handler that refreshed every layer
    // whatever the name would fail this row.
    QTest::newRow("other source changed") << "update C"
                                          << "A [old] [score] x"
                                          << "a [old] [score] x";
  }
  void dataLayersFollowTheirSource() {
    QFETCH(QString, event);
    QFETCH(QString, bound);
    QFETCH(QString, other);
    STRU_XDATA_WIDGET_INFO* source = ZnTest::AddSource("A", QString(), XDataBlank);
    source->columns = {{"n", "name", 0}, {"s", "score", 0}};
    // Each row maps a column index to its cell. The layer shows only "score", index 1, so an
    // update gives "1,2".
    source->rows = {{{0, "n1"}, {1, "1"}}, {{0, "n2"}, {1, "2"}}};
    source->rowCount = 2;
    ZnCG* page = CanvasFixture::AddPage("D");
    ZnXData* boundLayer = AddDataLayer(page, "A", {"score"});
    ZnXData* otherLayer = AddDataLayer(page, "a", {"score"});

    const QStringList w = event.split(' ');
    if (w[0] == "update")
      emit CGEventManager::instance()->signalUpdateXData(w[1].toStdString());
    else if (w[0] == "rename")
      emit ZnCGEditGlobalSetting::instance()->signalUpdateXDataTableName(w[1], w[2]);
    else
      emit ZnCGEditGlobalSetting::instance()->signalDeleteXDataTableName(w[1]);
    QCOMPARE(Content(boundLayer), bound);
    QCOMPARE(Content(otherLayer), other);
  }

  // Every layer in the page has a companion; a layer taken out loses it, a
  // layer put back gets a new one; another page's layer has none here.
  void companionsFollowTheLayers() {
    ZnCG* page = CanvasFixture::AddPage("P");
    ZnCG* other = CanvasFixture::AddPage("Q");
    ZnCGUi* controller = ZnCGManager::instance()->GetCGUi(page);
    ZnCGSubItem* layer = CanvasFixture::AddPicture(page, QRectF(0, 0, 8, 8));
    ZnCGSubItem* elsewhere = CanvasFixture::AddPicture(other, QRectF(0, 0, 8, 8));
    ZnCGSubItemUi* companion = controller->getSubItemUi(layer);
    QVERIFY(companion);
    QCOMPARE(companion->getSubItem(), layer);
    QVERIFY(!companion->getClipDialog());
    QVERIFY(!controller->getSubItemUi(elsewhere));

    // The QPointer turns null once the companion is destroyed, so it can be tested without
    // touching a dead object.
    QPointer<ZnCGSubItemUi> gone(companion);
    page->takeCGItem(layer);
    QVERIFY(!controller->getSubItemUi(layer));
    QVERIFY(gone.isNull());
    page->insertCGItem(0, layer);
    QVERIFY(controller->getSubItemUi(layer));
  }
};

QTEST_MAIN(tst_ZnCGUi)
#include "tst_ZnCGUi.moc"
