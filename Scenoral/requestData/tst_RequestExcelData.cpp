/*
 * Runs the Excel and CSV fetcher on real files written to a temporary folder and compares what
 * arrives in the source's record: titles, column model, cell texts and row count. A test writes a
 * file, registers a source whose locator names file and sheet, then fetches. Where a test calls
 * request itself, it waits for the recorded outcome by running the event loop, as the read happens
 * on another thread. The folder is shared by the whole run, while the list of sources is emptied
 * before each test.
 */
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "requestData/FetchMessage.h"
#include "requestData/IRequest.h"
#include "requestData/RequestExcelData.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>
#include <platform/testsupport/WorkbookTestWriter.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using Rows = QVector<QStringList>;
// Test data columns store their values through Qt's meta-type system, which has to know the type.
Q_DECLARE_METATYPE(Rows)

namespace {

// One sheet "S" with the given rows from A1 on.
QString writeSheet(const QString& path, const QList<QVariantList>& rows) {
  ZnTest::WorkbookTestWriter writer;
  writer.addSheet(QStringLiteral("S"));
  for (int r = 0; r < rows.size(); ++r) {
    // The column is a single letter, so a sheet may have at most 26 columns; r = 1 and c = 2 give
    // C2. A null variant leaves its cell unwritten, whereas an empty string is written as a cell.
    for (int c = 0; c < rows.at(r).size(); ++c) {
      if (!rows.at(r).at(c).isNull())
        writer.setCell(QString(QChar('A' + c)) + QString::number(r + 1), rows.at(r).at(c));
    }
  }
  writer.saveXlsx(path);
  return path + QStringLiteral("?S");
}

// Needs a table with at least one column, as item(0, 0) is null in an empty model.
QVariant rowCountRole(const STRU_XDATA_WIDGET_INFO* record) {
  return record->columnModel->item(0, 0)->data(kXDataRowCountRole);
}

}  // namespace

class tst_RequestExcelData : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    QVERIFY(dir_.isValid());
  }

  // Qt Test calls this before each data row too, so records of the same name from earlier rows do
  // not pile up.
  void init() { ZnTest::RemoveAllSources(); }

  // The first row names the columns, unique by a counter; data cells lose
  // their markup, header cells keep it.
  void sheetToTable_data() {
    QTest::addColumn<QList<QVariantList>>("sheet");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<Rows>("rows");
    // The counter belongs to the title and starts at its second use, so B in between does not
    // disturb it. Whole numbers lose their decimal point: 1.0 reads 1.
    QTest::newRow("repeated titles")
        << QList<QVariantList>{{"A", "A", "B", "A"}, {1.0, 2.0, 3.0, 4.0}}
        << QStringList{"A", "A(1)", "B", "A(2)"} << Rows{{"1", "2", "3", "4"}};
    // An empty title is counted like any other: the first stays empty and the second becomes (1).
    QTest::newRow("empty titles") << QList<QVariantList>{{"", "", "x"}, {"a", "b", "c"}}
                                  << QStringList{"", "(1)", "x"} << Rows{{"a", "b", "c"}};
    QTest::newRow("markup") << QList<QVariantList>{{"<b>t</b>", "n"}, {"<b>x</b> y", 2.5}}
                            << QStringList{"<b>t</b>", "n"} << Rows{{"x y", "2.5"}};
    QTest::newRow("header only") << QList<QVariantList>{{"a", "b"}} << QStringList{"a", "b"}
                                 << Rows{};
    // A sheet with a single cell gives neither columns nor rows, yet the fetch still counts as a
    // success.
    QTest::newRow("one cell") << QList<QVariantList>{{"alone"}} << QStringList{} << Rows{};
  }
  void sheetToTable() {
    QFETCH(QList<QVariantList>, sheet);
    QFETCH(QStringList, titles);
    QFETCH(Rows, rows);
    const QString locator = writeSheet(dir_.filePath("t.xlsx"), sheet);
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("表", locator, XDataExcel);
    ZnTest::FetchOutcome outcome;
    std::unique_ptr<IRequest> fetcher(createRequest(XDataExcel));
    fetcher->request(locator, record->uid, ZnTest::Recorder(&outcome));
    QCOMPARE(outcome.calls, 0);  // read on a thread of its own
    // Runs the event loop while waiting; without it the completion could not be delivered to this
    // thread.
    QTRY_COMPARE(outcome.calls, 1);
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.record, record);
    QCOMPARE(ZnTest::ColumnTitles(record), titles);
    QCOMPARE(ZnTest::ModelTitles(record), titles);
    QCOMPARE(ZnTest::CellTexts(record), rows);
    // No columns means no model item to carry the row count.
    if (titles.isEmpty())
      return;
    // The commit sets the role only when there are rows, so a table of headers alone has an
    // invalid value here, not 0.
    QCOMPARE(rowCountRole(record), rows.isEmpty() ? QVariant() : QVariant(rows.size()));
  }

  // A sheet whose used range starts at B3, in the second sheet of the
  // workbook; the path itself holds a "?".
  void usedRangeOfANamedSheet() {
    // Splitting this locator at its first question mark would cut the path off at "who"; the sheet
    // name follows the last one.
    QDir().mkpath(dir_.filePath("who?"));
    const QString path = dir_.filePath("who?/book.xlsx");
    ZnTest::WorkbookTestWriter writer;
    writer.addSheet("First");
    writer.setCell("A1", "ignored");
    writer.addSheet("数据");
    // Row 3 supplies the titles and column B becomes column 0, so the empty cells before B3 add
    // neither columns nor rows.
    writer.setCell("B3", "城市");
    writer.setCell("C3", "温度");
    writer.setCell("B4", "北京");
    writer.setCell("C4", 25.0);
    QVERIFY(writer.saveXlsx(path));
    const QString locator = path + "?数据";
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("表", locator, XDataExcel);
    RequestExcelData fetcher;
    QVERIFY(ZnTest::Fetch(&fetcher, record).ok);
    QCOMPARE(ZnTest::ColumnTitles(record), (QStringList{"城市", "温度"}));
    QCOMPARE(ZnTest::CellTexts(record), (Rows{{"北京", "25"}}));
  }

  void csvInGbk() {
    const QString path = dir_.filePath("名单.csv");
    // The bytes carry no byte order mark and the locator names no encoding. The quoted comma must
    // not split the city cell in two.
    QVERIFY(ZnTest::WriteFile(path, QTextCodec::codecForName("GBK")->fromUnicode(
                                        QStringLiteral("姓名,城市\n张三,\"上海, 浦东\"\n"))));
    // For CSV the part after the question mark is the file's base name, in place of a sheet name.
    const QString locator = path + "?名单";
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("表", locator, XDataCsv);
    RequestExcelData fetcher;
    QVERIFY(ZnTest::Fetch(&fetcher, record).ok);
    QCOMPARE(ZnTest::ColumnTitles(record), (QStringList{"姓名", "城市"}));
    QCOMPARE(ZnTest::CellTexts(record), (Rows{{"张三", "上海, 浦东"}}));
  }

  // A failed read keeps the table that was there and what failed for its
  // caller, who decides whether to tell the user: it shows nothing itself.
  void failuresKeepTheTable_data() {
    QTest::addColumn<QString>("locator");
    QTest::addColumn<QString>("message");
    // Only paths are built here: Qt Test runs this function first, and the files are written by
    // the test itself for each row.
    const QString good = dir_.filePath("good.xlsx");
    QTest::newRow("no sheet part") << good << QString::fromUtf8(kLoadSourceFailedText);
    // Sheet names match by exact case: the workbook has "S", so "s" is reported as missing.
    QTest::newRow("sheet name in other case")
        << good + "?s" << QString::fromUtf8(kSheetMissingText).arg("good.xlsx", "s");
    QTest::newRow("missing file") << dir_.filePath("none.xlsx?S")
                                  << QString::fromUtf8(kWorkbookUnreadableText).arg("none.xlsx");
    // A folder exists but cannot be read as a workbook file, and gives the same text as a missing
    // file.
    QTest::newRow("folder")
        << dir_.path() + "?S"
        << QString::fromUtf8(kWorkbookUnreadableText).arg(QFileInfo(dir_.path()).fileName());
    QTest::newRow("damaged file") << dir_.filePath("damaged.xlsx?S")
                                  << QString::fromUtf8(kNotAWorkbookText).arg("damaged.xlsx");
    QTest::newRow("xls that is no workbook")
        << dir_.filePath("text.xls?S") << QString::fromUtf8(kNotAWorkbookText).arg("text.xls");
    QTest::newRow("damaged sheet")
        << dir_.filePath("broken-sheet.xlsx?S")
        << QString::fromUtf8(kSheetUnreadableText).arg("S", "broken-sheet.xlsx");
  }
  void failuresKeepTheTable() {
    QFETCH(QString, locator);
    QFETCH(QString, message);
    const QString good = writeSheet(dir_.filePath("good.xlsx"), {{"h"}, {"v1"}, {"v2"}});
    QVERIFY(ZnTest::WriteFile(dir_.filePath("damaged.xlsx"), "PK\x03\x04 not really"));
    QVERIFY(ZnTest::WriteFile(dir_.filePath("text.xls"), "名称,数量\n"));
    ZnTest::WorkbookTestWriter broken;
    broken.addSheet("S");
    // The XML breaks off inside the first cell while the rest of the workbook is intact, so the
    // failure is reported for the sheet and not for the file.
    broken.setRawPart("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c r=\"A1\">");
    QVERIFY(broken.saveXlsx(dir_.filePath("broken-sheet.xlsx")));
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("表", good, XDataExcel);
    RequestExcelData fetcher;
    ZnMsgDlgAnswerer messages;
    // This first read puts the table in place that the failing one must leave alone.
    QVERIFY(ZnTest::Fetch(&fetcher, record).ok);
    QVERIFY(messages.Texts().isEmpty());
    // Only the address changes; the same record and fetcher make the next read a refresh.
    record->Url = locator;
    const ZnTest::FetchOutcome outcome = ZnTest::Fetch(&fetcher, record);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.calls, 1);
    QCOMPARE(outcome.record, record);
    QCOMPARE(fetcher.failureOf(record->uid), message);
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(ZnTest::CellTexts(record), (Rows{{"v1"}, {"v2"}}));
    // Two data rows below the header: the column model was not cleared by the failed read either.
    QCOMPARE(rowCountRole(record), QVariant(2));
    // A read that works again clears it.
    record->Url = good;
    QVERIFY(ZnTest::Fetch(&fetcher, record).ok);
    QCOMPARE(fetcher.failureOf(record->uid), QString());
  }

  // A second refresh of a source while its first read runs decides: the
  // first completes without a record and never replaces the table.
  void newerRequestWins() {
    const QString first = writeSheet(dir_.filePath("first.xlsx"), {{"h"}, {"old"}});
    const QString second = writeSheet(dir_.filePath("second.xlsx"), {{"h"}, {"new"}});
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("表", first, XDataExcel);
    ZnTest::FetchOutcome older;
    ZnTest::FetchOutcome newer;
    RequestExcelData fetcher;
    // The event loop does not run between the two calls, so the second request is made before the
    // first can complete.
    fetcher.request(first, record->uid, ZnTest::Recorder(&older));
    fetcher.request(second, record->uid, ZnTest::Recorder(&newer));
    // Either read may finish first, so the wait is for the sum of both calls and not for one
    // order.
    QTRY_COMPARE(older.calls + newer.calls, 2);
    QVERIFY(!older.ok && !older.record);
    QVERIFY(newer.ok);
    QCOMPARE(newer.record, record);
    QCOMPARE(ZnTest::CellTexts(record), Rows{{"new"}});
  }

  // A large table replaced by a refresh is let go off the GUI thread; what
  // others still hold of it stays theirs.
  void largeTableReplaced() {
    // Returns the locator of the written file, or an empty string when writing failed, which the
    // checked fetch then turns into a test failure.
    auto csv = [this](const QString& file, const QByteArray& word) {
      QByteArray bytes = "序号,内容\n";
      for (int i = 0; i < 20000; ++i)
        bytes += QByteArray::number(i) + "," + word + "\n";
      const QString path = dir_.filePath(file);
      return ZnTest::WriteFile(path, bytes) ? path + "?" + QFileInfo(path).completeBaseName()
                                            : QString();
    };
    const QString first = csv("first.csv", "旧");
    const QString second = csv("second.csv", "新");
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("表", first, XDataCsv);
    RequestExcelData fetcher;
    QVERIFY(ZnTest::Fetch(&fetcher, record).ok);
    // A copy that shares its data with the record until the refresh replaces the record's list. It
    // is the second holder whose rows must survive the release of the old table.
    const QList<XDataTableBuild::Row> held = record->rows;
    record->Url = second;
    QVERIFY(ZnTest::Fetch(&fetcher, record).ok);
    QCOMPARE(record->rows.size(), 20000);
    // Column 1 holds the word, the only thing in which the two files differ, so it tells which
    // table is seen.
    QCOMPARE(record->rows.last().value(1), QStringLiteral("新"));
    QCOMPARE(held.size(), 20000);
    QCOMPARE(held.last().value(1), QStringLiteral("旧"));
  }

  // A source removed while its file is read completes without a record.
  void sourceRemovedWhileReading() {
    const QString locator = writeSheet(dir_.filePath("gone.xlsx"), {{"h"}, {"v"}});
    STRU_XDATA_WIDGET_INFO* record = ZnTest::AddSource("表", locator, XDataExcel);
    ZnTest::FetchOutcome outcome;
    RequestExcelData fetcher;
    fetcher.request(locator, record->uid, ZnTest::Recorder(&outcome));
    // Removed before the event loop runs again, so the completion cannot have been delivered yet
    // and must find the source gone. The record pointer is not used after this.
    ZnCGEditGlobalSetting::instance()->RemoveXDataTable(record->uid);
    QTRY_COMPARE(outcome.calls, 1);
    QVERIFY(!outcome.ok);
    QVERIFY(!outcome.record);
  }

  void unknownSourceCompletesWithoutRecord() {
    ZnTest::FetchOutcome outcome;
    // A temporary fetcher is enough, because a uid without a record completes inside the call;
    // hence the count is 1 with no waiting.
    RequestExcelData().request(writeSheet(dir_.filePath("x.xlsx"), {{"a"}, {"b"}}),
                               QUuid::createUuid(), ZnTest::Recorder(&outcome));
    QCOMPARE(outcome.calls, 1);
    QVERIFY(!outcome.ok);
    QVERIFY(!outcome.record);
  }

  void factoryTypes() {
    // Types 1 to 6 have a fetcher. Type 0 has none, and -1 and 7 lie just outside the range.
    for (int type : {0, 7, -1})
      QVERIFY(!std::unique_ptr<IRequest>(createRequest(type)));
    for (int type = 1; type <= 6; ++type)
      QVERIFY(std::unique_ptr<IRequest>(createRequest(type)));
    // The temporary unique_ptr lives until the end of the full expression, so the pointer is still
    // valid during the cast.
    QVERIFY(dynamic_cast<RequestExcelData*>(std::unique_ptr<IRequest>(createRequest(2)).get()));
  }

 private:
  // Deleted with its contents when the test object goes. Tests share it, so a file name used twice
  // is overwritten.
  QTemporaryDir dir_;
};

// The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(tst_RequestExcelData)
#include "tst_RequestExcelData.moc"
