/*
 * Writes workbooks and CSV files into a temporary folder, reads them back through
 * WorkbookReader::open() and compares sheet names, cell texts and errors with fixed expectations.
 * Most tests are table-driven: a function ending in _data lists inputs and outcomes, and Qt Test
 * runs its namesake once for each row. Workbooks come from the test writer, in some tests with a
 * part replaced or bytes changed afterwards, while number formats, CSV records and BIFF strings
 * are also tested on their parsers directly. The two tests of damaged files accept a failure at
 * opening or at reading, provided an error text is set.
 */
#include <platform/workbook/BiffRecord.h>
#include <platform/workbook/CsvReader.h>
#include <platform/workbook/NumberFormat.h>
#include <platform/workbook/WorkbookReader.h>

#include <platform/testsupport/WorkbookTestWriter.h>

#include <QBuffer>
#include <QDataStream>
#include <QDate>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using ZnPlatform::SheetCells;
using ZnPlatform::WorkbookReader;
using Kind = ZnPlatform::NumberFormat::Kind;
using XlsLayout = ZnTest::WorkbookTestWriter::XlsLayout;
// Table columns of these enums are stored in QVariant, which needs the types declared, outside any
// namespace, before their first use.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(XlsLayout)

namespace {

// The cells as the data sources show them.
QList<QStringList> texts(const SheetCells& cells) {
  // QVariant::toString() turns 3.0 into "3" and true into "true", and gives "" both for no value
  // and for an empty text. Comparisons through this function therefore say nothing about the type
  // of a value.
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
  // The markup must come back as plain characters, so it also tests escaping in the XML parts.
  writer.setCell("B4", QStringLiteral("苹果 <b>红</b>"));
  writer.setCell("C4", 3.0);
  // 45292 is the serial number of 2024-01-01. The last argument selects a cell format: 1 shows a
  // date, 2 a date and time, where the half in 45292.5 is noon.
  writer.setCell("D4", 45292.0, 1);
  writer.setCell("B5", true);
  writer.setCell("C5", 2.5);
  writer.setCell("D5", 45292.5, 2);
  // Alone in its row and its column, this cell stretches the used range to B3:E6 and leaves gaps
  // that the reader has to fill.
  writer.setCell("E6", false);
  return writer;
}

// The grid of B3:E6, four rows of four, with gaps as empty texts. A QDateTime turned into text by
// QVariant carries milliseconds, hence the ".000".
const QList<QStringList> kSampleTexts{
    {"名称", "数量", "日期", ""},
    {"苹果 <b>红</b>", "3", "2024-01-01", ""},
    {"true", "2.5", "2024-01-01T12:00:00.000", ""},
    {"", "", "", "false"},
};

// A ZIP container of one stored file (its checksum left 0: no reader gets
// as far as its data).
QByteArray storedZip(const QByteArray& name, const QByteArray& data) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // ZIP fields are little-endian, whereas QDataStream writes big-endian unless told otherwise.
  out.setByteOrder(QDataStream::LittleEndian);
  // The local and the central header share the fields from the needed version to the extra length.
  // The central one has a field more before them and five more after them.
  const auto fileHeader = [&](quint32 signature, bool central) {
    out << signature;
    if (central)
      out << quint16(20);  // made by
    out << quint16(20) << quint16(0) << quint16(0) << quint32(0) << quint32(0)
        << quint32(data.size()) << quint32(data.size()) << quint16(name.size()) << quint16(0);
    // Comment length, disk, internal and external attributes, then the offset of the local header,
    // which is 0 because the single file starts the container.
    if (central)
      out << quint16(0) << quint16(0) << quint16(0) << quint32(0) << quint32(0);
    out.writeRawData(name.constData(), name.size());
  };
  fileHeader(0x04034b50, false);
  out.writeRawData(data.constData(), data.size());
  // The stream writes straight into bytes, so its size is the offset of what comes next. For
  // "readme.txt" with four bytes of data the directory starts at 30 + 10 + 4 = 44.
  const quint32 directory = quint32(bytes.size());
  fileHeader(0x02014b50, true);
  const quint32 directorySize = quint32(bytes.size()) - directory;
  // The end record: two disk numbers, the entry count for this disk and in total, the directory's
  // size and offset, and no comment.
  out << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(1) << quint16(1)
      << directorySize << directory << quint16(0);
  return bytes;
}

}  // namespace

// The tests share one temporary folder, which is deleted with this object. Rows of a table may
// reuse a file name because they run one after another.
class tst_WorkbookReader : public QObject {
  Q_OBJECT

 private slots:
  // When this check fails, Qt Test runs none of the other tests, which would have nowhere to
  // write.
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // Sheets in workbook order; the used range is the bounding box of the
  // cells that hold a value, its values as text.
  void readsSheets_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<XlsLayout>("layout");  // of ".xls" files
    // Each row must fill all columns, so this one names a layout although saveXlsx() takes none.
    QTest::newRow("xlsx") << "sample.xlsx" << XlsLayout::Biff8;
    QTest::newRow("xls") << "sample.xls" << XlsLayout::Biff8;
    QTest::newRow("xls in the mini stream") << "mini.xls" << XlsLayout::Biff8MiniStream;
    QTest::newRow("xls of excel 95, text in gbk") << "old.xls" << XlsLayout::Biff5;
  }
  void readsSheets() {
    QFETCH(QString, file);
    QFETCH(XlsLayout, layout);
    const QString path = dir_.filePath(file);
    const ZnTest::WorkbookTestWriter writer = sampleWorkbook();
    QVERIFY(file.endsWith("xlsx") ? writer.saveXlsx(path) : writer.saveXls(path, layout));
    QString error;
    const auto reader = WorkbookReader::open(path, &error);
    QVERIFY2(reader, qPrintable(error));
    QCOMPARE(reader->sheetNames(), (QStringList{"封面", "Data"}));
    SheetCells cells;
    QVERIFY2(reader->usedRange("Data", &cells, &error), qPrintable(error));
    QCOMPARE(texts(cells), kSampleTexts);
    // cells still holds the grid of "Data", so this also shows that a read replaces earlier
    // content.
    QVERIFY(reader->usedRange(QStringLiteral("封面"), &cells, &error));
    QCOMPARE(texts(cells), (QList<QStringList>{{"只有一格"}}));
    // Sheet names are matched with their case: "data" is not "Data".
    QVERIFY(!reader->usedRange("data", &cells, &error));
  }

  // One workbook written by a spreadsheet program as ".xls" and ".xlsx":
  // plain cells, and formulas whose cached results are numbers, text (one
  // of 10000 characters, longer than a record), booleans, errors, a date
  // and an empty text; a shared string longer than a record. Both files
  // give the same values, cell by cell, and the values are these.
  void formulaResultsAgree() {
    // 3000 + 2 * 1000 + 3 = 5003 characters, the same number that the expected row of this text
    // holds in its third column.
    const QString longText = QString(3000, QChar(0x957F)) + QStringLiteral("文本").repeated(1000) +
                             QStringLiteral("END");
    const QList<QStringList> expected{
        {"项目", "值", "公式", "更多"},
        {"数字", "3", "6", "#N/A"},
        {"小数", "2.5", "0.625", "#VALUE!"},
        {"文字", "苹果 <b>红</b>", "苹果 <b>红</b>汁", "true"},
        {"真假", "true", "false", "false"},
        {"错误", "", "#DIV/0!", "true"},
        {"日期", "2024-01-01", "2024-01-02", "#VALUE!"},
        {"空串", "", "", QStringLiteral("ab").repeated(5000)},
        {"长文本", longText, "5003", ""},
        {"整数", "123456789", "1234567890123", "-7"},
        {"连续", "1", "2", "3"},
    };
    QList<SheetCells> sheets;
    for (const char* file : {"formulas.xls", "formulas.xlsx"}) {
      QString error;
      // The path starts from the source folder set at build time, so the files are found whatever
      // the working directory is.
      const auto reader =
          WorkbookReader::open(QStringLiteral(ZN_SOURCE_DIR "/workbook/testdata/") + file, &error);
      QVERIFY2(reader, qPrintable(error));
      QCOMPARE(reader->sheetNames(), (QStringList{"公式", "Sheet2"}));
      SheetCells cells;
      QVERIFY2(reader->usedRange("公式", &cells, &error), qPrintable(error));
      QCOMPARE(texts(cells), expected);
      // Taken before the next read overwrites cells. The order of the file names puts the ".xls"
      // grid at index 0 and the ".xlsx" grid at 1.
      sheets.append(cells);
      QVERIFY(reader->usedRange("Sheet2", &cells, &error));
      QCOMPARE(texts(cells), (QList<QStringList>{{"第二页"}}));
    }
    for (int r = 0; r < expected.size(); ++r) {
      for (int c = 0; c < expected.at(r).size(); ++c) {
        const QVariant& xls = sheets.at(0).at(r).at(c);
        const QVariant& xlsx = sheets.at(1).at(r).at(c);
        // The texts already agree, but they cannot tell a number from its digits or an empty text
        // from no value. The types are compared as well because == on QVariant may convert one
        // side.
        QVERIFY2(xls.userType() == xlsx.userType() && xls == xlsx,
                 qPrintable(QStringLiteral("cell %1,%2").arg(r).arg(c)));
      }
    }
  }

  void csvReadsAsOneSheet_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Two records that cover a comma, doubled quotes and a line feed inside quotes; the line feed
    // must not end the record. The closing line end must not add a third.
    const QString text =
        QStringLiteral("城市,\"说明, 带逗号\"\r\n北京,\"他说\"\"好\"\"\n第二行\"\r\n");
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("utf-8") << text.toUtf8();
    QTest::newRow("gbk") << QTextCodec::codecForName("GBK")->fromUnicode(text);
  }
  void csvReadsAsOneSheet() {
    QFETCH(QByteArray, bytes);
    // The dot inside the name checks that the sheet is called after the file with just its last
    // extension removed.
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

  // The used range of a CSV file is the bounding box of its fields that
  // hold text, wherever the empty fields around them are.
  void csvUsedRange_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("expected");
    // Two empty rows and two empty columns are cut away, and "c" keeps its place under "b".
    QTest::newRow("leading empty rows and columns")
        << QByteArray("\n\n,,a,b\n,,,c\n") << QList<QStringList>{{"a", "b"}, {"", "c"}};
    // The first row starts at column C and the second at A, so the range has to grow to the left
    // after a row has been taken in.
    QTest::newRow("a later row starts further left")
        << QByteArray(",,a\nb\n") << QList<QStringList>{{"", "", "a"}, {"b", "", ""}};
    // The third line holds two empty fields, yet the result stays one column wide: empty fields do
    // not widen the range, while rows between values are kept.
    QTest::newRow("empty rows inside")
        << QByteArray("a\n\n,\nb") << QList<QStringList>{{"a"}, {""}, {""}, {"b"}};
    QTest::newRow("trailing empty fields and rows")
        << QByteArray("a,,,\n,,,\n\n\n") << QList<QStringList>{{"a"}};
    QTest::newRow("empty fields between")
        << QByteArray("a,,,b\n,c") << QList<QStringList>{{"a", "", "", "b"}, {"", "c", "", ""}};
    QTest::newRow("a quoted empty field is no value")
        << QByteArray("\"\",x\n") << QList<QStringList>{{"x"}};
    QTest::newRow("a space is a value") << QByteArray(" ,x") << QList<QStringList>{{" ", "x"}};
    // No value at all is a successful read with no rows, not an error.
    QTest::newRow("separators alone") << QByteArray(",,\n\n,\n") << QList<QStringList>{};
  }
  void csvUsedRange() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, expected);
    const QString path = dir_.filePath("range.csv");
    QVERIFY(ZnTest::WriteFile(path, bytes));
    QString error;
    const auto reader = WorkbookReader::open(path, &error);
    QVERIFY2(reader, qPrintable(error));
    SheetCells cells;
    QVERIFY2(reader->usedRange("range", &cells, &error), qPrintable(error));
    QCOMPARE(texts(cells), expected);
  }

  // Every field of a CSV file counts against the cap of cells, the empty
  // ones too: a file of separators around one value ends early.
  void csvFieldsCountAgainstTheCap_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    // The leading "a" is a field too: a further cap line ends or cap commas make cap + 1 fields,
    // one too many, while cap - 1 commas make exactly cap.
    const int cap = int(WorkbookReader::kMaxCells);
    QTest::newRow("line ends past the cap") << "a\n" + QByteArray(cap, '\n') << false;
    QTest::newRow("commas past the cap") << "a" + QByteArray(cap, ',') << false;
    QTest::newRow("commas up to the cap") << "a" + QByteArray(cap - 1, ',') << true;
  }
  void csvFieldsCountAgainstTheCap() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    const QString path = dir_.filePath("separators.csv");
    QVERIFY(ZnTest::WriteFile(path, bytes));
    QString error;
    const auto reader = WorkbookReader::open(path, &error);
    QVERIFY2(reader, qPrintable(error));
    SheetCells cells;
    QCOMPARE(reader->usedRange("separators", &cells, &error), read);
    // A refusal must leave the cells empty, without the value read before the cap was reached.
    QCOMPARE(texts(cells), read ? QList<QStringList>{{"a"}} : QList<QStringList>{});
    QCOMPARE(error, read ? QString() : QStringLiteral("the sheet has too many cells"));
  }

  // A file of another extension is read as CSV when it begins as the text
  // that CSV files are read in; other files are no workbook.
  void unknownExtensionByContent_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("firstCell");  // empty: refused
    QTest::addColumn<QString>("error");      // of the refusal
    const QString text = QStringLiteral("城市,天气\r\n北京,晴\r\n");
    const QString notAWorkbook = QStringLiteral("not a workbook");
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    QTest::newRow("utf-8") << text.toUtf8() << "城市" << QString();
    QTest::newRow("utf-8 with bom")
        << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "城市" << QString();
    QTest::newRow("gbk") << gbk->fromUnicode(text) << "城市" << QString();
    // Longer than the bytes looked at first, a character cut at their end.
    QTest::newRow("utf-8, a character cut at 4096")
        << "ab" + QStringLiteral("城").repeated(2000).toUtf8()
        << "ab" + QStringLiteral("城").repeated(2000) << QString();
    // One byte ahead of two-byte characters leaves the first half of one at byte 4096. In the row
    // above, two bytes ahead of three-byte characters do the same, as 4094 = 1364 * 3 + 2.
    QTest::newRow("gbk, a character cut at 4096")
        << "a" + gbk->fromUnicode(QStringLiteral("城").repeated(2100))
        << "a" + QStringLiteral("城").repeated(2100) << QString();
    QByteArray png;
    {
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "PNG");
    }
    QTest::newRow("png") << png << QString() << notAWorkbook;
    // The content alone marks this file as a ZIP container. It has no relationships, so XlsxReader
    // falls back to its default workbook name, and that is the part the error names.
    QTest::newRow("zip that is no xlsx")
        << storedZip("readme.txt", "a,b\n") << QString() << "missing part xl/workbook.xml";
    QByteArray noise(8192, '\0');
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QTest::newRow("random bytes") << noise << QString() << notAWorkbook;
    // replace() changes noise in place, so this row must come after the one that uses it
    // unchanged. Without zero bytes the refusal has to rest on something else in the content.
    QTest::newRow("random bytes, no nul")
        << noise.replace('\0', '\x01') << QString() << notAWorkbook;
    // The mark announces UTF-8, so the file is refused when the rest is not, although the same
    // bytes without it are read as GBK above.
    QTest::newRow("utf-8 with bom, then gbk")
        << QByteArray("\xEF\xBB\xBF") + gbk->fromUnicode(text) << QString() << notAWorkbook;
    // Half a character at the end of the file is damage, unlike one cut at byte 4096 with more of
    // the file to follow.
    QTest::newRow("gbk, its last character cut")
        << gbk->fromUnicode(QStringLiteral("城市,天气")).chopped(1) << QString() << notAWorkbook;
  }
  void unknownExtensionByContent() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, firstCell);
    QFETCH(QString, error);
    const QString path = dir_.filePath("export.dat");
    QVERIFY(ZnTest::WriteFile(path, bytes));
    QString reason;
    const auto reader = WorkbookReader::open(path, &reason);
    // For the rows that are read, the expected error is empty, so this also checks that trying the
    // formats leaves no message behind.
    QCOMPARE(reason, error);
    if (firstCell.isEmpty()) {
      QVERIFY(!reader);
      return;
    }
    QVERIFY(reader);
    QCOMPARE(reader->sheetNames(), QStringList{"export"});
    SheetCells cells;
    QVERIFY2(reader->usedRange("export", &cells, &reason), qPrintable(reason));
    QVERIFY(!cells.isEmpty());
    QCOMPARE(cells.first().first().toString(), firstCell);
  }

  void csvRecords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("records");
    // A line feed and a lone carriage return both end a record, and the last record needs no line
    // end.
    QTest::newRow("line ends") << "a,b\nc,d\re,f"
                               << QList<QStringList>{{"a", "b"}, {"c", "d"}, {"e", "f"}};
    // The comma before the line end opens one more empty field, but the line end itself opens no
    // further record.
    QTest::newRow("empty fields") << ",x,\n" << QList<QStringList>{{"", "x", ""}};
    // An open quote runs to the end of the input, taking the comma into the field.
    QTest::newRow("unterminated quote") << "\"a,b" << QList<QStringList>{{"a,b"}};
    QTest::newRow("nothing") << "" << QList<QStringList>{};
  }
  void csvRecords() {
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, records);
    QCOMPARE(ZnPlatform::CsvReader::parse(text.toUtf8()).toList(), records);
  }

  void numberFormats_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<Kind>("kind");
    // Built-in formats come with an empty code and are told by their id. The rows with id 164 are
    // decided by their code.
    QTest::newRow("built-in date") << 14 << "" << Kind::Date;
    QTest::newRow("built-in date and time") << 22 << "" << Kind::DateTime;
    QTest::newRow("built-in general") << 0 << "" << Kind::Number;
    QTest::newRow("iso date") << 164 << "yyyy-mm-dd" << Kind::Date;
    QTest::newRow("chinese date") << 164 << "yyyy\"年\"m\"月\"d\"日\"" << Kind::Date;
    // The letter m alone is ambiguous: after hours or before seconds it means minutes, otherwise a
    // month. Taking it for a month here would give a date and time.
    QTest::newRow("minutes after hours") << 164 << "h:mm" << Kind::Time;
    QTest::newRow("minutes before seconds") << 164 << "mm:ss" << Kind::Time;
    QTest::newRow("elapsed hours") << 164 << "[h]:mm" << Kind::Time;
    QTest::newRow("date and time") << 164 << "yyyy/m/d h:mm AM/PM" << Kind::DateTime;
    // Letters in quotes, in a colour name or after a backslash are not part of a date, so the d in
    // this and the next two codes must not count as a day.
    QTest::newRow("quoted letters") << 164 << "0.0\"days\"" << Kind::Number;
    QTest::newRow("colour") << 164 << "[Red]0.00" << Kind::Number;
    QTest::newRow("escaped letter") << 164 << "0\\d" << Kind::Number;
  }
  void numberFormats() {
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(Kind, kind);
    QCOMPARE(ZnPlatform::NumberFormat::kindOf(id, code), kind);
  }

  // Damaged files end in a refusal, never in a crash or a hang.
  void damagedFilesAreRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");  // empty: made by the writer below
    QTest::addColumn<QString>("rawPart");
    QTest::addColumn<QByteArray>("rawBytes");
    QTest::newRow("xlsx that is no zip") << "a.xlsx" << QByteArray("hello") << "" << QByteArray();
    // The bytes "cut" are a marker for the test function, which puts half of a well-formed file in
    // their place.
    QTest::newRow("cut zip") << "b.xlsx" << QByteArray("cut") << "" << QByteArray();
    // The second sheet of the sample is "Data", the one read below. The workbook itself opens, so
    // the failure comes from usedRange().
    QTest::newRow("broken sheet xml") << "c.xlsx" << QByteArray() << "xl/worksheets/sheet2.xml"
                                      << QByteArray("<worksheet><sheetData><row><c r=\"A1\">");
    QTest::newRow("broken workbook xml") << "d.xlsx" << QByteArray() << "xl/workbook.xml"
                                         << QByteArray("<workbook><sheets><sheet name=");
    // Both references are within the limits, but the box around them has 1048576 * 16384 cells,
    // about 17 billion. It must be refused rather than allocated.
    QTest::newRow("bogus cell reference")
        << "e.xlsx" << QByteArray() << "xl/worksheets/sheet2.xml"
        << QByteArray(
               "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
               "<c r=\"XFD1048576\"><v>2</v></c></row></sheetData></worksheet>");
    // The eight signature bytes of a compound file, followed by seven that make no header; hence
    // the length 15.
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
    // Handled before the test for empty bytes, so that the half file is written out below instead
    // of a whole one.
    if (bytes == "cut") {
      QVERIFY(writer.saveXlsx(path));
      QFile whole(path);
      QVERIFY(whole.open(QIODevice::ReadOnly));
      // A ZIP container keeps its directory at the end, so the first half has lost it.
      bytes = whole.readAll().left(int(whole.size() / 2));
    }
    if (bytes.isEmpty())
      QVERIFY(writer.saveXlsx(path));
    else
      QVERIFY(ZnTest::WriteFile(path, bytes));
    QString error;
    const auto reader = WorkbookReader::open(path, &error);
    SheetCells cells;
    // Damage may show on opening or on reading, depending on the part it is in, so either refusal
    // will do.
    QVERIFY(!reader || !reader->usedRange("Data", &cells, &error));
    QVERIFY(!error.isEmpty());
  }

  // Rows and cells of an ".xlsx" sheet lie within its limits (rows 1 to
  // 1048576, columns A to XFD), where they are given and where they follow
  // the one before; a sheet that places one beyond is refused.
  void xlsxPlacesWithinSheetLimits_data() {
    QTest::addColumn<QByteArray>("rows");  // of the sheet "Data"
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::newRow("the last cell")
        << QByteArray("<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>") << true
        << QList<QStringList>{{"7"}};
    // An empty row still moves the position on: after row 1048575 the row without a number is
    // 1048576, the last one allowed.
    QTest::newRow("a row after another reaches the last")
        << QByteArray("<row r=\"1048575\"/><row><c><v>7</v></c></row>") << true
        << QList<QStringList>{{"7"}};
    QTest::newRow("a cell after another reaches XFD")
        << QByteArray("<row r=\"1\"><c r=\"XFC1\"/><c><v>7</v></c></row>") << true
        << QList<QStringList>{{"7"}};
    // "1A" is skipped together with its value, and the range then holds B1 alone.
    QTest::newRow("a malformed reference is passed over")
        << QByteArray("<row><c r=\"1A\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>") << true
        << QList<QStringList>{{"2"}};
    QTest::newRow("row beyond the last")
        << QByteArray("<row r=\"1048577\"><c><v>1</v></c></row>") << false << QList<QStringList>{};
    // The number is already held at 1048577 and refused there, so the rows after it never add to
    // the largest int.
    QTest::newRow("row at the largest int, rows after it")
        << QByteArray("<row r=\"2147483647\"/><row/><row><c><v>1</v></c></row>") << false
        << QList<QStringList>{};
    QTest::newRow("row number of twenty digits")
        << QByteArray("<row r=\"99999999999999999999\"><c><v>1</v></c></row>") << false
        << QList<QStringList>{};
    // The first row is within the limits; the one without a number would be row 1048577.
    QTest::newRow("a row after the last")
        << QByteArray("<row r=\"1048576\"/><row><c><v>1</v></c></row>") << false
        << QList<QStringList>{};
    QTest::newRow("cell row beyond the last")
        << QByteArray("<row><c r=\"A1048577\"><v>1</v></c></row>") << false << QList<QStringList>{};
    QTest::newRow("cell column beyond XFD")
        << QByteArray("<row><c r=\"XFE1\"><v>1</v></c></row>") << false << QList<QStringList>{};
    // Seventeen letters would overflow 64 bits in base 26. The cap in parseReference() holds the
    // column at 16385 instead.
    QTest::newRow("column of seventeen letters")
        << QByteArray("<row><c r=\"AAAAAAAAAAAAAAAAA1\"><v>1</v></c></row>") << false
        << QList<QStringList>{};
    // The second cell has no reference, so its place comes from counting on from XFD and is
    // checked apart from parseReference().
    QTest::newRow("a cell after XFD")
        << QByteArray("<row><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>") << false
        << QList<QStringList>{};
  }
  void xlsxPlacesWithinSheetLimits() {
    QFETCH(QByteArray, rows);
    QFETCH(bool, read);
    QFETCH(QList<QStringList>, expected);
    const QString path = dir_.filePath("limits.xlsx");
    ZnTest::WorkbookTestWriter writer = sampleWorkbook();
    // Replaces the XML of "Data" and leaves the workbook and its relationships as they were, so
    // opening succeeds and the outcome depends on the rows.
    writer.setRawPart("xl/worksheets/sheet2.xml",
                      "<worksheet><sheetData>" + rows + "</sheetData></worksheet>");
    QVERIFY(writer.saveXlsx(path));
    QString error;
    const auto reader = WorkbookReader::open(path, &error);
    QVERIFY2(reader, qPrintable(error));
    SheetCells cells;
    QCOMPARE(reader->usedRange("Data", &cells, &error), read);
    QCOMPARE(texts(cells), expected);
    QCOMPARE(error.isEmpty(), read);
  }

  // A damaged ".xls" ends in a refusal: the bytes of a good file changed at
  // an offset (or where a pattern is), or the file cut short.
  void damagedXlsIsRefused_data() {
    QTest::addColumn<int>("at");  // -1: where pattern is
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("cut");
    // The writer's layout: header, allocation table in sector 0 (at 512),
    // directory in sector 1 (at 1024), the stream from sector 2 on.
    const int table = 512;
    // A directory entry takes 128 bytes and holds the stream's size at offset 120. The workbook
    // stream is the second entry, so its size lies at 1272.
    const int streamEntrySize = 1024 + 128 + 120;
    // Each entry of the table is four bytes and names the sector that follows its own. The stream
    // starts in sector 2, and entry 3 now names itself.
    QTest::newRow("stream chain loops")
        << table + 4 * 3 << QByteArray() << QByteArray("\x03\0\0\0", 4) << false;
    // Little-endian 0x1000, so the chain goes on at sector 4096, far beyond this small file.
    QTest::newRow("stream sector past the end")
        << table + 4 * 3 << QByteArray() << QByteArray("\0\x10\0\0", 4) << false;
    // The directory lies in sector 1, whose entry now names itself.
    QTest::newRow("directory chain loops")
        << table + 4 * 1 << QByteArray() << QByteArray("\x01\0\0\0", 4) << false;
    // Little-endian 0x100000 claims a stream of 1048576 bytes.
    QTest::newRow("stream longer than the file")
        << streamEntrySize << QByteArray() << QByteArray("\0\0\x10\0", 4) << false;
    // The pattern is a record of type 0x00FD with ten bytes of data for row 2, column 1, which is
    // cell B3 of "Data". Its length becomes 0xFFFF, more than the stream has left.
    QTest::newRow("cell record longer than the stream")
        << -1 << QByteArray("\xFD\x00\x0A\x00\x02\x00\x01\x00", 8)
        << QByteArray("\xFD\x00\xFF\xFF", 4) << false;
    // Empty bytes at offset 0 replace nothing, so the cut is the sole damage.
    QTest::newRow("file cut in the middle") << 0 << QByteArray() << QByteArray() << true;
  }
  void damagedXlsIsRefused() {
    QFETCH(int, at);
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cut);
    const QString path = dir_.filePath("damaged.xls");
    QVERIFY(sampleWorkbook().saveXls(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    if (at < 0)
      at = content.indexOf(pattern);
    // Catches a pattern that was not found, where at stays -1, and keeps the replacement inside
    // the file, so that its length does not change.
    QVERIFY(at >= 0 && at + bytes.size() <= content.size());
    content.replace(at, bytes.size(), bytes);
    if (cut)
      content.truncate(content.size() / 2);
    QVERIFY(ZnTest::WriteFile(path, content));
    QString error;
    const auto reader = WorkbookReader::open(path, &error);
    SheetCells cells;
    QVERIFY(!reader || !reader->usedRange("Data", &cells, &error));
    QVERIFY(!error.isEmpty());
  }

  // A string whose characters run on into CONTINUE records: each part
  // says again whether its characters take one byte or two.
  void biffStringsAcrossContinueParts_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("text");
    // Record 0x00FC with the count and option byte, then CONTINUE (0x003C)
    // parts.
    QTest::newRow("one byte, then two") << QByteArray(
        "\xFC\x00\x05\x00\x04\x00\x00" "ab"
        "\x3C\x00\x05\x00\x01\x7F\x95\x87\x65", 18) << QStringLiteral("ab长文");
    // The count is 3 and the option byte 1 announces two-byte characters: 7F 95 is U+957F. The
    // CONTINUE part opens with its own option byte 0, so "x" and "y" take one byte each. The
    // length is given because the data holds zero bytes.
    QTest::newRow("two bytes, then one") << QByteArray(
        "\xFC\x00\x05\x00\x03\x00\x01\x7F\x95"
        "\x3C\x00\x03\x00\x00" "xy", 16) << QStringLiteral("长xy");
    // The first part ends right after its option byte, so the option of the next part has to apply
    // from the first character on.
    QTest::newRow("no character before the part's end") << QByteArray(
        "\xFC\x00\x03\x00\x02\x00\x01"
        "\x3C\x00\x03\x00\x00" "xy", 14) << QStringLiteral("xy");
    // Three characters are announced and two are there. The result must be an empty text and a
    // failed record, not the two that were found.
    QTest::newRow("characters missing") << QByteArray(
        "\xFC\x00\x04\x00\x03\x00\x00" "a"
        "\x3C\x00\x02\x00\x00" "b", 14) << QString();
  }
  void biffStringsAcrossContinueParts() {
    QFETCH(QByteArray, stream);
    QFETCH(QString, text);
    int offset = 0;
    ZnPlatform::BiffRecord record;
    QCOMPARE(ZnPlatform::BiffRecord::read(stream, &offset, &record),
             ZnPlatform::BiffRecord::Next::Record);
    // A single read takes the CONTINUE record along with the one it extends, so the offset ends
    // behind both.
    QCOMPARE(offset, stream.size());
    // The argument is the width of the count in bytes, two in these records.
    QCOMPARE(record.unicodeString(2), text);
    // An empty expected text stands for a failure, so no row can expect an empty string that was
    // read successfully.
    QCOMPARE(record.failed(), text.isEmpty());
  }

  void missingFileIsRefused() {
    QString error;
    QVERIFY(!WorkbookReader::open(dir_.filePath("none.xlsx"), &error));
    QVERIFY(!error.isEmpty());
  }

 private:
  QTemporaryDir dir_;
};

// Creates a QCoreApplication without a display, which is enough because QImage can write its PNG
// without one. The include below is needed since the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_WorkbookReader)
#include "tst_WorkbookReader.moc"
