#include <platform/workbook/CsvReader.h>
#include <platform/workbook/WorkbookReader.h>
#include <platform/workbook/XlsxReader.h>

#include <platform/testsupport/WorkbookTestWriter.h>

#include <QDate>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using ZnPlatform::SheetCells;
using ZnPlatform::WorkbookReader;
using Kind = ZnPlatform::XlsxReader::NumberKind;
Q_DECLARE_METATYPE(Kind)

namespace {

// The cells as the data sources show them.
QList<QStringList> texts(const SheetCells& cells) {
  QList<QStringList> rows;
  for (const auto& row : cells) {
    QStringList line;
    for (const QVariant& value : row)
      line.append(value.toString());
    rows.append(line);
  }
  return rows;
}

// Two sheets; the second one's used range starts at B3 and holds every kind
// of value.
ZnTest::WorkbookTestWriter sampleWorkbook() {
  ZnTest::WorkbookTestWriter writer;
  writer.addSheet(QStringLiteral("封面"));
  writer.setCell("A1", QStringLiteral("只有一格"));
  writer.addSheet(QStringLiteral("Data"));
  writer.setCell("B3", QStringLiteral("名称"));
  writer.setCell("C3", QStringLiteral("数量"));
  writer.setCell("D3", QStringLiteral("日期"));
  writer.setCell("B4", QStringLiteral("苹果 <b>红</b>"));
  writer.setCell("C4", 3.0);
  writer.setCell("D4", 45292.0, 1);
  writer.setCell("B5", true);
  writer.setCell("C5", 2.5);
  writer.setCell("D5", 45292.5, 2);
  writer.setCell("E6", false);
  return writer;
}

const QList<QStringList> kSampleTexts{
    {"名称", "数量", "日期", ""},
    {"苹果 <b>红</b>", "3", "2024-01-01", ""},
    {"true", "2.5", "2024-01-01T12:00:00.000", ""},
    {"", "", "", "false"},
};

}  // namespace

class tst_WorkbookReader : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // Sheets in workbook order; the used range is the bounding box of the
  // cells that hold a value, its values as text.
  void readsSheets_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QStringList>>("data");
    QTest::newRow("xlsx") << "sample.xlsx" << kSampleTexts;
    // libfreexl gives booleans of BIFF files as the numbers 1 and 0.
    QList<QStringList> xlsTexts = kSampleTexts;
    xlsTexts[2][0] = "1";
    xlsTexts[3][3] = "0";
    QTest::newRow("xls") << "sample.xls" << xlsTexts;
  }
  void readsSheets() {
    QFETCH(QString, file);
    QFETCH(QList<QStringList>, data);
    const QString path = dir_.filePath(file);
    const ZnTest::WorkbookTestWriter writer = sampleWorkbook();
    QVERIFY(file.endsWith("xlsx") ? writer.saveXlsx(path) : writer.saveXls(path));
    QString error;
    const auto reader = WorkbookReader::open(path, &error);
    QVERIFY2(reader, qPrintable(error));
    QCOMPARE(reader->sheetNames(), (QStringList{"封面", "Data"}));
    SheetCells cells;
    QVERIFY2(reader->usedRange("Data", &cells, &error), qPrintable(error));
    QCOMPARE(texts(cells), data);
    QVERIFY(reader->usedRange(QStringLiteral("封面"), &cells, &error));
    QCOMPARE(texts(cells), (QList<QStringList>{{"只有一格"}}));
    QVERIFY(!reader->usedRange("data", &cells, &error));
  }

  void csvReadsAsOneSheet_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text =
        QStringLiteral("城市,\"说明, 带逗号\"\r\n北京,\"他说\"\"好\"\"\n第二行\"\r\n");
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("utf-8") << text.toUtf8();
    QTest::newRow("gbk") << QTextCodec::codecForName("GBK")->fromUnicode(text);
  }
  void csvReadsAsOneSheet() {
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath(QStringLiteral("天气.2024.csv"));
    QVERIFY(ZnTest::WriteFile(path, bytes));
    QString error;
    const auto reader = WorkbookReader::open(path, &error);
    QVERIFY(reader);
    QCOMPARE(reader->sheetNames(), QStringList{"天气.2024"});
    SheetCells cells;
    QVERIFY(reader->usedRange("天气.2024", &cells, &error));
    QCOMPARE(texts(cells),
             (QList<QStringList>{{"城市", "说明, 带逗号"}, {"北京", "他说\"好\"\n第二行"}}));
  }

  void csvRecords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::newRow("line ends") << "a,b\nc,d\re,f"
                               << QList<QStringList>{{"a", "b"}, {"c", "d"}, {"e", "f"}};
    QTest::newRow("empty fields") << ",x,\n" << QList<QStringList>{{"", "x", ""}};
    QTest::newRow("unterminated quote") << "\"a,b" << QList<QStringList>{{"a,b"}};
    QTest::newRow("nothing") << "" << QList<QStringList>{};
  }
  void csvRecords() {
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, records);
    QCOMPARE(ZnPlatform::CsvReader::parse(text).toList(), records);
  }

  void numberFormats_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("built-in date") << 14 << "" << Kind::Date;
    QTest::newRow("built-in date and time") << 22 << "" << Kind::DateTime;
    QTest::newRow("built-in general") << 0 << "" << Kind::Number;
    QTest::newRow("iso date") << 164 << "yyyy-mm-dd" << Kind::Date;
    QTest::newRow("chinese date") << 164 << "yyyy\"年\"m\"月\"d\"日\"" << Kind::Date;
    QTest::newRow("minutes after hours") << 164 << "h:mm" << Kind::Time;
    QTest::newRow("minutes before seconds") << 164 << "mm:ss" << Kind::Time;
    QTest::newRow("elapsed hours") << 164 << "[h]:mm" << Kind::Time;
    QTest::newRow("date and time") << 164 << "yyyy/m/d h:mm AM/PM" << Kind::DateTime;
    QTest::newRow("quoted letters") << 164 << "0.0\"days\"" << Kind::Number;
    QTest::newRow("colour") << 164 << "[Red]0.00" << Kind::Number;
    QTest::newRow("escaped letter") << 164 << "0\\d" << Kind::Number;
  }
  void numberFormats() {
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(Kind, kind);
    QCOMPARE(ZnPlatform::XlsxReader::kindOfFormat(id, code), kind);
  }

  // Damaged files end in a refusal, never in a crash or a hang.
  void damagedFilesAreRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");  // empty: made by the writer below
    QTest::addColumn<QString>("rawPart");
    QTest::addColumn<QByteArray>("rawBytes");
    QTest::newRow("xlsx that is no zip") << "a.xlsx" << QByteArray("hello") << "" << QByteArray();
    QTest::newRow("cut zip") << "b.xlsx" << QByteArray("cut") << "" << QByteArray();
    QTest::newRow("broken sheet xml") << "c.xlsx" << QByteArray() << "xl/worksheets/sheet2.xml"
                                      << QByteArray("<worksheet><sheetData><row><c r=\"A1\">");
    QTest::newRow("broken workbook xml") << "d.xlsx" << QByteArray() << "xl/workbook.xml"
                                         << QByteArray("<workbook><sheets><sheet name=");
    QTest::newRow("bogus cell reference")
        << "e.xlsx" << QByteArray() << "xl/worksheets/sheet2.xml"
        << QByteArray(
               "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
               "<c r=\"XFD1048576\"><v>2</v></c></row></sheetData></worksheet>");
    QTest::newRow("xls that is no compound file")
        << "f.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1garbage", 15) << ""
        << QByteArray();
  }
  void damagedFilesAreRefused() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rawPart);
    QFETCH(QByteArray, rawBytes);
    const QString path = dir_.filePath(file);
    ZnTest::WorkbookTestWriter writer = sampleWorkbook();
    if (!rawPart.isEmpty())
      writer.setRawPart(rawPart, rawBytes);
    if (bytes == "cut") {
      QVERIFY(writer.saveXlsx(path));
      QFile whole(path);
      QVERIFY(whole.open(QIODevice::ReadOnly));
      bytes = whole.readAll().left(int(whole.size() / 2));
    }
    if (bytes.isEmpty())
      QVERIFY(writer.saveXlsx(path));
    else
      QVERIFY(ZnTest::WriteFile(path, bytes));
    QString error;
    const auto reader = WorkbookReader::open(path, &error);
    SheetCells cells;
    QVERIFY(!reader || !reader->usedRange("Data", &cells, &error));
    QVERIFY(!error.isEmpty());
  }

  void missingFileIsRefused() {
    QString error;
    QVERIFY(!WorkbookReader::open(dir_.filePath("none.xlsx"), &error));
    QVERIFY(!error.isEmpty());
  }

 private:
  QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(tst_WorkbookReader)
#include "tst_WorkbookReader.moc"
