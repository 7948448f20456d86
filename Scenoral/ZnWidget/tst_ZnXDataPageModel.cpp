// The panel's page over a source's record: what it shows, and edits of the
// table's shape that views (and a model checker) follow.
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnXDataPageModel.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using Rows = QVector<QStringList>;

namespace {

Rows shown(const QAbstractItemModel& model) {
  Rows rows;
  for (int r = 0; r < model.rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < model.columnCount(); ++c)
      cells << model.index(r, c).data().toString();
    rows << cells;
  }
  return rows;
}

QStringList headers(const QAbstractItemModel& model) {
  QStringList texts;
  for (int c = 0; c < model.columnCount(); ++c)
    texts << model.headerData(c, Qt::Horizontal).toString();
  return texts;
}

}  // namespace

class tst_ZnXDataPageModel : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
  }

  void init() {
    ZnTest::RemoveAllSources();
    source_ = ZnTest::AddSource(QStringLiteral("表"), QString(), XDataBlank);
    source_->columns = {{"name", "", 0}, {"pic", "图", 1}, {"note", "备注", 0}};
    source_->rows = {{{0, "甲"}, {1, "##{a}##"}, {2, QString(40, QChar(0x5B57))}},
                     {{0, "乙"}},
                     {{2, "丙"}, {7, "out of the table"}}};
  }

  // Text cells cut to the shown length, picture cells without text, a
  // header is the title or else the key; rows numbered from 1.
  void showsTheRecord() {
    ZnXDataPageModel model(source_->uid, 30);
    QCOMPARE(headers(model), (QStringList{"name", "图", "备注"}));
    QCOMPARE(shown(model), (Rows{{"甲", "", QString(30, QChar(0x5B57))},
                                 {"乙", "", ""},
                                 {"", "", "丙"}}));
    QVERIFY(!model.index(1, 2).data().isValid());  // no cell there
    QCOMPARE(model.headerData(2, Qt::Vertical).toInt(), 3);
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));

    // A cell changed in the record shows at once: nothing is copied.
    source_->rows[1][0] = QStringLiteral("丁");
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("丁"));
  }

  // A fetch replaces the table before the page hears of it: until reload()
  // the view keeps its counts and reads nothing past the new table.
  void tableReplacedAheadOfReload() {
    ZnXDataPageModel model(source_->uid, 30);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView view;
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    source_->columns = {{"k", "键", 0}};
    source_->rows = {{{0, "新"}}};
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(shown(model), (Rows{{"新", "", ""}, {"", "", ""}, {"", "", ""}}));
    view.viewport()->repaint();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.reload();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(shown(model), Rows{{"新"}});
    QCOMPARE(view.horizontalHeader()->count(), 1);

    // A source that is gone shows nothing and takes no edit.
    ZnTest::RemoveAllSources();
    QVERIFY(!model.index(0, 0).data().isValid());
    model.insertTableRow(0);
    model.appendTableColumn({"x", "x", 0});
    model.reload();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
  }

  // Rows and columns added and removed through the model change the record
  // and tell the views; cells right of a removed column move left.
  void editsOfTheShape() {
    ZnXDataPageModel model(source_->uid, 30);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy titles(&model, &QAbstractItemModel::headerDataChanged);

    model.insertTableRow(1);
    model.insertTableRow(99);  // past the end: appended
    QCOMPARE(ZnTest::CellTexts(source_).size(), 5);
    QCOMPARE(model.rowCount(), 5);
    model.setCellText(1, 0, QStringLiteral("新"));
    model.setCellText(9, 0, QStringLiteral("no such row"));
    QCOMPARE(changed.count(), 1);
    model.removeTableRow(0);
    model.removeTableRow(5);  // no such row
    QCOMPARE(shown(model), (Rows{{"新", "", ""}, {"乙", "", ""}, {"", "", "丙"}, {"", "", ""}}));

    model.appendTableColumn({"extra", "附加", 0});
    model.setColumnTitle(3, QStringLiteral("附注"));
    QCOMPARE(titles.count(), 1);
    model.setCellText(2, 3, QStringLiteral("尾"));
    model.removeTableColumn(1);
    QCOMPARE(headers(model), (QStringList{"name", "备注", "附注"}));
    QCOMPARE(ZnTest::ColumnTitles(source_), (QStringList{"", "备注", "附注"}));
    QCOMPARE(shown(model), (Rows{{"新", "", ""}, {"乙", "", ""}, {"", "丙", "尾"}, {"", "", ""}}));
    QCOMPARE(source_->rows.at(2).keys(), (QList<int>{0, 1, 2}));  // renumbered
  }

 private:
  STRU_XDATA_WIDGET_INFO* source_ = nullptr;
};

QTEST_MAIN(tst_ZnXDataPageModel)
#include "tst_ZnXDataPageModel.moc"
