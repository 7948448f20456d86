/*
 * Writes small spreadsheet files for tests from sheets and cells kept in memory. addSheet starts a
 * sheet and setCell adds to the last one started, so a sheet must come before its cells. saveXlsx
 * turns the cells into XML parts and zips them; saveXls turns them into one stream of BIFF records
 * and wraps that in a compound file. Texts are numbered in sheet and cell order and a text cell
 * stores only its number, except in the Biff5 layout, where the text sits in the cell record
 * itself.
 */
#include "WorkbookTestWriter.h"

#include <QDataStream>
#include <QFile>
#include <QStringList>
#include <QTextCodec>
#include <QtEndian>

#include <minizip/zip.h>

namespace ZnTest {

namespace {

QString escaped(const QString& text) {
  return text.toHtmlEscaped();
}

// Reads the letters as base-26 digits running from A = 1 to Z = 26, then makes row and column
// zero-based. AB12 gives 1 * 26 + 2 = 28, so column 27, and row 11. False when the letters or the
// number are missing.
bool parseRef(const QString& ref, int* row, int* column) {
  int i = 0;
  int col = 0;
  while (i < ref.size() && ref.at(i).isLetter())
    col = col * 26 + (ref.at(i++).toUpper().unicode() - 'A' + 1);
  bool ok = false;
  *row = ref.mid(i).toInt(&ok) - 1;
  *column = col - 1;
  return ok && col > 0;
}

// Inverse of the letter part of parseRef. There is no zero digit, so 1 is taken off before each
// division: column 27 starts at c = 28 and gives B, then c = 1 gives A, making AB.
QString columnName(int column) {
  QString name;
  for (int c = column + 1; c > 0; c = (c - 1) / 26)
    name.prepend(QChar('A' + (c - 1) % 26));
  return name;
}

// Little-endian record writer for BIFF and the compound file.
class Bytes {
 public:
  void u8(int v) { data_.append(char(v & 0xFF)); }
  void u16(int v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(quint32 v) {
    u16(int(v & 0xFFFF));
    u16(int(v >> 16));
  }
  void f64(double v) {
    quint64 bits;
    memcpy(&bits, &v, sizeof bits);
    u32(quint32(bits));
    u32(quint32(bits >> 32));
  }
  void raw(const QByteArray& bytes) { data_.append(bytes); }
  void utf16(const QString& text) {
    for (QChar c : text)
      u16(c.unicode());
  }
  // A record is a 2-byte type, a 2-byte body length and the body, so its body starts 4 bytes past
  // the stream's old end. xlsStream relies on that 4 when it patches sheet offsets.
  void record(int type, const Bytes& body) {
    u16(type);
    u16(body.data_.size());
    raw(body.data_);
  }
  void setU32(int at, quint32 v) { qToLittleEndian(v, data_.data() + at); }
  int size() const { return data_.size(); }
  const QByteArray& data() const { return data_; }

 private:
  QByteArray data_;
};

Bytes biffBof(int version, int kind) {
  Bytes b;
  b.u16(version);
  b.u16(kind);
  b.u16(0x0DBB);
  b.u16(0x07CC);
  b.u32(0);
  b.u32(0x0006);
  return b;
}

Bytes xfRecord(int format) {
  Bytes b;
  b.u16(0);       // font
  b.u16(format);  // number format
  b.u16(0x0001);  // locked cell
  for (int i = 0; i < 14; ++i)
    b.u8(0);
  return b;
}

// A compound file of one stream. Sector 0 holds the allocation table,
// sector 1 the directory; a stream of 4096 bytes or more follows in sectors
// of its own, a shorter one lives in the mini stream, whose allocation table
// takes sector 2. Empty when it would need more than one table sector.
QByteArray compoundFile(const QString& streamName, const QByteArray& stream) {
  const int sectorSize = 512;
  const int miniSectorSize = 64;
  const bool mini = stream.size() < 4096;
  // Sizes round up. A 100-byte stream takes 2 mini sectors, 128 bytes, hence 1 data sector, which
  // is sector 3; a 5000-byte one takes 10 sectors from sector 2 on.
  const int miniSectors = (stream.size() + miniSectorSize - 1) / miniSectorSize;
  const int dataBytes = mini ? miniSectors * miniSectorSize : stream.size();
  const int dataSectors = (dataBytes + sectorSize - 1) / sectorSize;
  const int firstDataSector = mini ? 3 : 2;
  // One table sector holds 512 / 4 = 128 entries, one per sector of the file, so sectors beyond
  // that could not be chained.
  if (firstDataSector + dataSectors > sectorSize / 4)
    return QByteArray();
  Bytes file;
  // The header must fill 512 bytes exactly, as sector 0 starts right behind it: 80 bytes through
  // the first table sector number, then 108 unused slots of 4.
  file.raw(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  file.raw(QByteArray(16, '\0'));
  file.u16(0x003E);
  file.u16(0x0003);
  file.u16(0xFFFE);
  file.u16(9);
  file.u16(6);
  file.raw(QByteArray(6, '\0'));
  file.u32(0);                      // directory sectors (version 3)
  file.u32(1);                      // FAT sectors
  file.u32(1);                      // first directory sector
  file.u32(0);                      // transaction
  file.u32(4096);                   // mini stream cutoff
  file.u32(mini ? 2 : 0xFFFFFFFE);  // first mini FAT sector
  file.u32(mini ? 1 : 0);
  file.u32(0xFFFFFFFE);  // no DIFAT sectors
  file.u32(0);
  file.u32(0);  // the FAT lives in sector 0
  for (int i = 1; i < 109; ++i)
    file.u32(0xFFFFFFFF);
  // FAT.
  file.u32(0xFFFFFFFD);
  // An entry gives the next sector of a chain or ends it: the directory is one sector long, and so
  // is the mini allocation table if there is one.
  file.u32(0xFFFFFFFE);
  if (mini)
    file.u32(0xFFFFFFFE);
  // Data sectors chain in order. With 3 of them from sector 3, the entries are 4, 5 and the end
  // mark.
  for (int i = 0; i < dataSectors; ++i)
    file.u32(i + 1 < dataSectors ? quint32(firstDataSector + 1 + i) : 0xFFFFFFFE);
  for (int i = firstDataSector + dataSectors; i < sectorSize / 4; ++i)
    file.u32(0xFFFFFFFF);
  // Directory: root (holding the mini stream), the stream, two unused entries.
  auto entry = [&file](const QString& name, int type, quint32 child, quint32 start, quint32 size) {
    // The field holds 64 bytes, terminator included, so a name may have at most 31 characters; the
    // whole entry comes to 128 bytes and the four calls fill one sector.
    QByteArray utf16Name(64, '\0');
    for (int i = 0; i < name.size(); ++i)
      qToLittleEndian<quint16>(name.at(i).unicode(), utf16Name.data() + 2 * i);
    file.raw(utf16Name);
    // The length is in bytes and counts the terminating zero: Book gives 2 * 5 = 10.
    file.u16(name.isEmpty() ? 0 : 2 * (name.size() + 1));
    file.u8(type);
    file.u8(1);
    file.u32(0xFFFFFFFF);
    file.u32(0xFFFFFFFF);
    file.u32(child);
    file.raw(QByteArray(16 + 4 + 16, '\0'));
    file.u32(start);
    file.u32(size);
    file.u32(0);
  };
  // The root's child is entry 1, the stream. In the mini case the root's own chain holds the mini
  // stream, and the stream's start below counts mini sectors from 0.
  entry(QStringLiteral("Root Entry"), 5, 1, mini ? quint32(firstDataSector) : 0xFFFFFFFE,
        mini ? quint32(dataBytes) : 0);
  entry(streamName, 2, 0xFFFFFFFF, mini ? 0 : quint32(firstDataSector), quint32(stream.size()));
  entry(QString(), 0, 0xFFFFFFFF, 0, 0);
  entry(QString(), 0, 0xFFFFFFFF, 0, 0);
  // Mini FAT: the stream's mini sectors in a row.
  if (mini) {
    // The 128 entries suffice, since a stream below 4096 bytes has at most 64 mini sectors.
    for (int i = 0; i < sectorSize / 4; ++i)
      file.u32(i < miniSectors ? (i + 1 < miniSectors ? quint32(i + 1) : 0xFFFFFFFE) : 0xFFFFFFFF);
  }
  QByteArray body = stream;
  body.append(QByteArray(dataSectors * sectorSize - body.size(), '\0'));
  file.raw(body);
  return file.data();
}

}  // namespace

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void WorkbookTestWriter::addSheet(const QString& name) {
  sheets_.append({name, {}});
}

void WorkbookTestWriter::setCell(const QString& ref, const QVariant& value, int style) {
  int row = 0;
  int column = 0;
  // A cell set before the first addSheet or with a bad reference is dropped silently.
  if (sheets_.isEmpty() || !parseRef(ref, &row, &column))
    return;
  sheets_.last().cells.append({row, column, value, style});
}

QMap<QString, QByteArray> WorkbookTestWriter::xlsxParts() const {
  QMap<QString, QByteArray> parts;
  QStringList strings;
  QString sheetList;
  QString rels;
  for (int s = 0; s < sheets_.size(); ++s) {
    const Sheet& sheet = sheets_.at(s);
    // Sorted maps put rows and columns in ascending order whatever the order of setCell calls; a
    // second value for the same cell replaces the first.
    QMap<int, QMap<int, QString>> rows;
    for (const Cell& cell : sheet.cells) {
      const QString ref = columnName(cell.column) + QString::number(cell.row + 1);
      QString xml;
      if (cell.value.type() == QVariant::String) {
        // Equal texts are not merged, so the index is just the last position in the list.
        strings.append(cell.value.toString());
        xml = QStringLiteral("<c r=\"%1\" t=\"s\" s=\"%2\"><v>%3</v></c>")
                  .arg(ref)
                  .arg(cell.style)
                  .arg(strings.size() - 1);
      } else if (cell.value.type() == QVariant::Bool) {
        xml = QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>")
                  .arg(ref)
                  .arg(cell.value.toBool() ? 1 : 0);
      } else {
        // 17 significant digits are enough for a double to be read back unchanged.
        xml = QStringLiteral("<c r=\"%1\" s=\"%2\"><v>%3</v></c>")
                  .arg(ref)
                  .arg(cell.style)
                  .arg(QString::number(cell.value.toDouble(), 'g', 17));
      }
      rows[cell.row][cell.column] = xml;
    }
    QString data;
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
      data += QStringLiteral("<row r=\"%1\">").arg(row.key() + 1);
      for (const QString& xml : row.value())
        data += xml;
      data += QLatin1String("</row>");
    }
    parts[QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1)] =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetData>%1</sheetData></worksheet>")
            .arg(data)
            .toUtf8();
    sheetList += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                     .arg(escaped(sheet.name))
                     .arg(s + 1);
    rels += QStringLiteral(
                "<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/"
                "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet%1.xml\"/>")
                .arg(s + 1);
  }
  QString sst;
  for (const QString& text : strings)
    sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(escaped(text));
  const QString ns = QStringLiteral("http://schemas.openxmlformats.org/");
  parts[QStringLiteral("[Content_Types].xml")] =
      QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"") + ns.toUtf8() +
      "package/2006/content-types\"/>";
  parts[QStringLiteral("_rels/.rels")] =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
          "xmlns=\"%1package/2006/relationships\"><Relationship Id=\"rId1\" "
          "Type=\"%1officeDocument/2006/relationships/officeDocument\" "
          "Target=\"xl/workbook.xml\"/></Relationships>")
          .arg(ns)
          .toUtf8();
  parts[QStringLiteral("xl/workbook.xml")] =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
          "xmlns=\"%1spreadsheetml/2006/main\" "
          "xmlns:r=\"%1officeDocument/2006/relationships\"><sheets>%2</sheets></workbook>")
          .arg(ns, sheetList)
          .toUtf8();
  rels += QStringLiteral(
              "<Relationship Id=\"rIdS\" Type=\"%1officeDocument/2006/relationships/"
              "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rIdT\" "
              "Type=\"%1officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>")
              .arg(ns);
  parts[QStringLiteral("xl/_rels/workbook.xml.rels")] =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
          "xmlns=\"%1package/2006/relationships\">%2</Relationships>")
          .arg(ns, rels)
          .toUtf8();
  // The two-argument arg replaces both marks in one pass, so a cell text that holds %1 stays as it
  // is.
  parts[QStringLiteral("xl/sharedStrings.xml")] =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
          "xmlns=\"%1spreadsheetml/2006/main\">%2</sst>")
          .arg(ns, sst)
          .toUtf8();
  // Four cell formats, picked by a cell's style number from 0 to 3; the last uses the custom date
  // pattern declared here.
  parts[QStringLiteral("xl/styles.xml")] =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
          "xmlns=\"%1spreadsheetml/2006/main\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" "
          "formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>"
          "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/>"
          "<xf numFmtId=\"164\"/></cellXfs></styleSheet>")
          .arg(ns)
          .toUtf8();
  // Raw parts go in last, so they can replace a generated part as well as add one.
  for (auto it = rawParts_.cbegin(); it != rawParts_.cend(); ++it)
    parts[it.key()] = it.value();
  return parts;
}

bool WorkbookTestWriter::saveXlsx(const QString& path) const {
  zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
  if (!zip)
    return false;
  bool ok = true;
  const QMap<QString, QByteArray> parts = xlsxParts();
  for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
    zip_fileinfo info = {};
    ok = ok &&
         zipOpenNewFileInZip64(zip, it.key().toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                               nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
         zipWriteInFileInZip(zip, it.value().constData(), unsigned(it.value().size())) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
  }
  // zipClose stands first so that the archive is closed even after a failure.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

QByteArray WorkbookTestWriter::xlsStream(XlsLayout layout) const {
  const bool biff5 = layout == XlsLayout::Biff5;
  QTextCodec* gbk = QTextCodec::codecForName("GBK");
  // Workbook globals: code page, formats of the cells, sheets, strings.
  QStringList strings;
  // This walk must match the one that writes the cells below, which hands out string indexes by
  // counting.
  for (const Sheet& sheet : sheets_) {
    for (const Cell& cell : sheet.cells) {
      if (cell.value.type() == QVariant::String)
        strings.append(cell.value.toString());
    }
  }
  Bytes stream;
  stream.record(0x0809, biffBof(biff5 ? 0x0500 : 0x0600, 0x0005));
  Bytes codePage;
  codePage.u16(biff5 ? 936 : 1200);
  stream.record(0x0042, codePage);
  const int formats[] = {0, 14, 22};
  for (int format : formats)
    stream.record(0x00E0, xfRecord(format));
  QList<int> sheetOffsetAt;
  for (const Sheet& sheet : sheets_) {
    Bytes bound;
    bound.u32(0);  // offset of the sheet, patched below
    bound.u16(0);
    if (biff5) {
      const QByteArray name = gbk->fromUnicode(sheet.name);
      bound.u8(name.size());
      bound.raw(name);
    } else {
      bound.u8(sheet.name.size());
      bound.u8(1);
      bound.utf16(sheet.name);
    }
    // The offset field is the first of the body, behind the 4-byte record header.
    sheetOffsetAt.append(stream.size() + 4);
    stream.record(0x0085, bound);
  }
  if (!biff5) {
    Bytes sst;
    sst.u32(quint32(strings.size()));
    sst.u32(quint32(strings.size()));
    for (const QString& text : strings) {
      sst.u16(text.size());
      sst.u8(1);
      sst.utf16(text);
    }
    stream.record(0x00FC, sst);
  }
  // Padding: Excel makes the stream reach the size of a regular
  // compound-file stream (4096 bytes), so that it never lives in the mini
  // stream.
  if (layout != XlsLayout::Biff8MiniStream) {
    // The two fillers take 2 * 2004 = 4008 bytes and the other globals at least 102, so even an
    // empty workbook gets past 4096.
    Bytes filler;
    for (int i = 0; i < 2000; ++i)
      filler.u8(0x20);
    stream.record(0x005C, filler);
    stream.record(0x005C, filler);
  }
  stream.record(0x000A, Bytes());

  int stringIndex = 0;
  for (int s = 0; s < sheets_.size(); ++s) {
    // Only here is the sheet's start known, so the zero written before is filled in now.
    stream.setU32(sheetOffsetAt.at(s), quint32(stream.size()));
    stream.record(0x0809, biffBof(biff5 ? 0x0500 : 0x0600, 0x0010));
    // The extent is one past the last used row and column: a lone cell B3 gives 3 rows and 2
    // columns.
    int lastRow = 0;
    int lastColumn = 0;
    for (const Cell& cell : sheets_.at(s).cells) {
      lastRow = qMax(lastRow, cell.row + 1);
      lastColumn = qMax(lastColumn, cell.column + 1);
    }
    Bytes dimensions;
    dimensions.u32(0);
    dimensions.u32(quint32(lastRow));
    dimensions.u16(0);
    dimensions.u16(lastColumn);
    dimensions.u16(0);
    stream.record(0x0200, dimensions);
    for (const Cell& cell : sheets_.at(s).cells) {
      Bytes body;
      body.u16(cell.row);
      body.u16(cell.column);
      // Only three formats are written here, so style 3 and above fall back to 0.
      body.u16(cell.style <= 2 ? cell.style : 0);
      if (cell.value.type() == QVariant::String && biff5) {
        const QByteArray text = gbk->fromUnicode(cell.value.toString());
        body.u16(text.size());
        body.raw(text);
        stream.record(0x0204, body);
      } else if (cell.value.type() == QVariant::String) {
        // Counts on across all sheets, as they share one string table.
        body.u32(quint32(stringIndex++));
        stream.record(0x00FD, body);
      } else if (cell.value.type() == QVariant::Bool) {
        body.u8(cell.value.toBool() ? 1 : 0);
        body.u8(0);
        stream.record(0x0205, body);
      } else {
        body.f64(cell.value.toDouble());
        stream.record(0x0203, body);
      }
    }
    stream.record(0x000A, Bytes());
  }
  return stream.data();
}

bool WorkbookTestWriter::saveXls(const QString& path, XlsLayout layout) const {
  const QString name =
      layout == XlsLayout::Biff5 ? QStringLiteral("Book") : QStringLiteral("Workbook");
  // compoundFile gives nothing for a stream too large for one table sector, and then no file is
  // written.
  const QByteArray file = compoundFile(name, xlsStream(layout));
  return !file.isEmpty() && WriteFile(path, file);
}

}  // namespace ZnTest
