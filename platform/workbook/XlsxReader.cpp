/*
 * Opens a ZIP container, finds the workbook part through the package's relationships and turns a
 * sheet's XML into typed cells. Opening loads the sheet list, the date system, the shared strings
 * and the cell formats once; usedRange() then inflates and parses the sheet part on each call and
 * looks its cells up in those tables. Parts are read through one ZIP handle with one current file,
 * so a part is read whole and closed before the next is located. Missing shared strings or styles
 * are tolerated, but a workbook or sheet part that cannot be read is an error.
 */
#include "XlsxReader.h"

#include "UsedRangeBuilder.h"

#include <QFile>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

namespace ZnPlatform {

namespace {

constexpr int kChunkBytes = 64 * 1024;
// Tails of relationship types, slash included, because relationships() keys its result by what
// follows the last slash. Types with different prefixes before the same tail therefore match
// alike.
const char* const kRelOfficeDocument = "/officeDocument";
const char* const kRelWorksheet = "/worksheet";
const char* const kRelSharedStrings = "/sharedStrings";
const char* const kRelStyles = "/styles";

// The folder of a part, with its trailing "/".
QString folderOf(const QString& part) {
  const int slash = part.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target resolved against the folder of its source part.
QString resolveTarget(const QString& folder, const QString& target) {
  // A leading slash means the container's root, so the folder is dropped. From "xl/",
  // "worksheets/a.xml" gives "xl/worksheets/a.xml", "../a.xml" gives "a.xml" and "/xl/a.xml" gives
  // "xl/a.xml".
  QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
  QStringList parts;
  for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (piece == QLatin1String("..")) {
      // At the root there is nothing left to remove, so a further ".." is ignored.
      if (!parts.isEmpty())
        parts.removeLast();
    } else if (piece != QLatin1String(".")) {
      parts.append(piece);
    }
  }
  return parts.join(QLatin1Char('/'));
}

// The limits of a sheet: rows 1 to 1048576, columns A to XFD.
constexpr qint64 kMaxRows = 1048576;
constexpr qint64 kMaxColumns = 16384;

// Decimal digits as a number, held at limit + 1 once past it; -1 when the
// text is empty or holds anything but digits.
qint64 boundedNumber(const QStringRef& text, qint64 limit) {
  if (text.isEmpty())
    return -1;
  qint64 number = 0;
  for (const QChar ch : text) {
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
      return -1;
    // Capping at each step keeps the product from overflowing however many digits follow. With
    // limit 1048576, twenty nines stay at 1048577, which callers see as too large.
    number = qMin(number * 10 + (ch.unicode() - '0'), limit + 1);
  }
  return number;
}

// Kept apart because usedRange() skips a malformed reference but refuses the sheet for one beyond
// the limits.
enum class Reference { Cell, Beyond, Malformed };

// "B3" as row 2, column 1.
Reference parseReference(const QStringRef& ref, int* row, int* column) {
  int i = 0;
  qint64 col = 0;
  while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
    // Base 26 with A as 1 and no zero digit: "XFD" is (24 * 26 + 6) * 26 + 4 = 16384. The cap
    // works as in boundedNumber().
    col = qMin(col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1), kMaxColumns + 1);
    ++i;
  }
  const qint64 r = boundedNumber(ref.mid(i), kMaxRows);
  // "1A" fails on both counts: no leading letters leave col at 0, and the rest is not a number.
  // The outputs are written for a Cell result alone, so the caller's values survive the others.
  if (col == 0 || r < 1)
    return Reference::Malformed;
  if (col > kMaxColumns || r > kMaxRows)
    return Reference::Beyond;
  *row = int(r - 1);
  *column = int(col - 1);
  return Reference::Cell;
}

}  // namespace

std::unique_ptr<WorkbookReader> XlsxReader::open(const QString& path, QString* error) {
  // The constructor is private, which rules out std::make_unique. Ownership from here on means
  // that a failed load closes the ZIP handle through the destructor.
  std::unique_ptr<XlsxReader> reader(new XlsxReader);
  reader->zip_ = unzOpen64(QFile::encodeName(path).constData());
  if (!reader->zip_) {
    *error = QStringLiteral("not a ZIP container");
    return nullptr;
  }
  if (!reader->loadWorkbook(error))
    return nullptr;
  return reader;
}

XlsxReader::~XlsxReader() {
  if (zip_)
    unzClose(zip_);
}

bool XlsxReader::readPart(const QString& name, QByteArray* out, QString* error) {
  out->clear();
  // The 2 asks minizip to ignore case when it compares part names.
  if (unzLocateFile(zip_, name.toUtf8().constData(), 2) != UNZ_OK) {
    *error = QStringLiteral("missing part %1").arg(name);
    return false;
  }
  unz_file_info64 info;
  // The part is opened last, after its stated size has passed, so this early return leaves nothing
  // to close.
  if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      info.uncompressed_size > quint64(kMaxPartBytes) || unzOpenCurrentFile(zip_) != UNZ_OK) {
    *error = QStringLiteral("unreadable part %1").arg(name);
    return false;
  }
  // The size in the directory may lie: the cap holds for what really inflates.
  char chunk[kChunkBytes];
  int got = 0;
  while ((got = unzReadCurrentFile(zip_, chunk, sizeof chunk)) > 0) {
    // Leaves got above 0, so the check after the loop refuses an oversized part just as it does a
    // read error, which is negative.
    if (out->size() + got > kMaxPartBytes)
      break;
    out->append(chunk, got);
  }
  // minizip reports a wrong checksum when a fully read part is closed, so this result counts as
  // much as the reads.
  const int closed = unzCloseCurrentFile(zip_);
  if (got != 0 || closed != UNZ_OK) {
    out->clear();
    *error = QStringLiteral("damaged part %1").arg(name);
    return false;
  }
  return true;
}

QHash<QString, QString> XlsxReader::relationships(const QString& part) {
  // "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels".
  const QString folder = folderOf(part);
  // An empty part name gives "_rels/.rels", the relationships of the package itself, which is how
  // loadWorkbook() finds the workbook.
  const QString relsPart =
      folder + QLatin1String("_rels/") + part.mid(folder.size()) + QLatin1String(".rels");
  QHash<QString, QString> byType;  // "type|id" and "type" to the target part
  QByteArray bytes;
  QString ignored;
  if (!readPart(relsPart, &bytes, &ignored))
    return byType;
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement ||
        xml.name() != QLatin1String("Relationship"))
      continue;
    const auto attributes = xml.attributes();
    const QString type = attributes.value(QLatin1String("Type")).toString();
    const QString id = attributes.value(QLatin1String("Id")).toString();
    const QString target =
        resolveTarget(folder, attributes.value(QLatin1String("Target")).toString());
    const QString kind = type.mid(type.lastIndexOf(QLatin1Char('/')));
    // The key with the id finds one sheet among many; the bare kind keeps the first target, for
    // parts such as the styles that are looked up without an id.
    byType.insert(kind + QLatin1Char('|') + id, target);
    if (!byType.contains(kind))
      byType.insert(kind, target);
  }
  return byType;
}

bool XlsxReader::loadWorkbook(QString* error) {
  QString workbookPart = relationships(QString()).value(QLatin1String(kRelOfficeDocument));
  if (workbookPart.isEmpty())
    workbookPart = QStringLiteral("xl/workbook.xml");
  QByteArray bytes;
  if (!readPart(workbookPart, &bytes, error))
    return false;
  const QHash<QString, QString> rels = relationships(workbookPart);
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement)
      continue;
    const auto attributes = xml.attributes();
    if (xml.name() == QLatin1String("workbookPr")) {
      const QStringRef flag = attributes.value(QLatin1String("date1904"));
      date1904_ = flag == QLatin1String("1") || flag == QLatin1String("true");
    } else if (xml.name() == QLatin1String("sheet")) {
      QString id;
      // Matched by local name, since the attribute carries a namespace prefix, usually "r:id". The
      // separate "sheetId" has another local name and is not mistaken for it.
      for (const auto& attribute : attributes) {
        if (attribute.name() == QLatin1String("id"))
          id = attribute.value().toString();
      }
      // A sheet whose id has no worksheet relationship, such as a chart sheet, is still listed,
      // with an empty part.
      sheets_.append({attributes.value(QLatin1String("name")).toString(),
                      rels.value(QLatin1String(kRelWorksheet) + QLatin1Char('|') + id)});
    }
  }
  if (xml.hasError()) {
    *error = QStringLiteral("damaged workbook: %1").arg(xml.errorString());
    return false;
  }
  loadSharedStrings(rels.value(QLatin1String(kRelSharedStrings)));
  loadStyles(rels.value(QLatin1String(kRelStyles)));
  return true;
}

// Expects the reader on the item's start tag and leaves it on the matching end tag. It serves both
// "si" in the shared strings and "is" within a cell.
QString XlsxReader::stringItem(QXmlStreamReader& xml) {
  // Text of the runs of one string item; phonetic hints are not part of it.
  const QString end = xml.name().toString();
  QString text;
  int phonetic = 0;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == QLatin1String("rPh"))
        ++phonetic;
      else if (xml.name() == QLatin1String("t") && phonetic == 0)
        text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    } else if (token == QXmlStreamReader::EndElement) {
      if (xml.name() == QLatin1String("rPh"))
        --phonetic;
      else if (xml.name() == end)
        break;
    }
  }
  return text;
}

void XlsxReader::loadSharedStrings(const QString& part) {
  QByteArray bytes;
  QString ignored;
  if (part.isEmpty() || !readPart(part, &bytes, &ignored))
    return;
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) {
    // Cells refer to strings by position, so an item without text is appended too; leaving it out
    // would shift the later ones.
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
      sharedStrings_.append(stringItem(xml));
  }
}

void XlsxReader::loadStyles(const QString& part) {
  QByteArray bytes;
  QString ignored;
  if (part.isEmpty() || !readPart(part, &bytes, &ignored))
    return;
  QHash<int, QString> customFormats;
  // "xf" elements also occur in "cellStyleXfs", but a cell's style number counts those in
  // "cellXfs"; taking both would shift the indexes.
  bool inCellFormats = false;
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
      inCellFormats = false;
    if (token != QXmlStreamReader::StartElement)
      continue;
    const auto attributes = xml.attributes();
    if (xml.name() == QLatin1String("numFmt")) {
      customFormats.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                           attributes.value(QLatin1String("formatCode")).toString());
    } else if (xml.name() == QLatin1String("cellXfs")) {
      inCellFormats = true;
    } else if (inCellFormats && xml.name() == QLatin1String("xf")) {
      const int id = attributes.value(QLatin1String("numFmtId")).toInt();
      // Relies on the "numFmt" elements coming earlier in the part. An id without a custom code
      // passes an empty one, and kindOf() goes by the id.
      styleKinds_.append(NumberFormat::kindOf(id, customFormats.value(id)));
    }
  }
}

QVariant XlsxReader::numberValue(double number, int style) const {
  // A style outside the table, as when the styles part is missing, falls back to a plain number.
  const NumberFormat::Kind kind =
      style >= 0 && style < styleKinds_.size() ? styleKinds_.at(style) : NumberFormat::Kind::Number;
  return NumberFormat::value(number, kind, date1904_);
}

QVariant XlsxReader::cellValue(const QString& type, int style, const QString& raw) const {
  if (type == QLatin1String("s")) {
    bool ok = false;
    const int index = raw.toInt(&ok);
    return ok && index >= 0 && index < sharedStrings_.size() ? sharedStrings_.at(index) : QString();
  }
  if (type == QLatin1String("b"))
    return raw.trimmed() == QLatin1String("1") || raw.trimmed() == QLatin1String("true");
  // Formula text, inline text, error codes such as "#N/A" and ISO dates stay text as stored, even
  // when empty; an untyped cell without content gives a null value instead.
  if (type == QLatin1String("str") || type == QLatin1String("inlineStr") ||
      type == QLatin1String("e") || type == QLatin1String("d"))
    return raw;
  if (raw.isEmpty())
    return QVariant();
  bool ok = false;
  const double number = raw.toDouble(&ok);
  return ok ? numberValue(number, style) : QVariant(raw);
}

QStringList XlsxReader::sheetNames() const {
  QStringList names;
  for (const Sheet& sheet : sheets_)
    names.append(sheet.name);
  return names;
}

bool XlsxReader::usedRange(const QString& sheetName, SheetCells* cells, QString* error) {
  const Sheet* sheet = nullptr;
  for (const Sheet& s : sheets_) {
    if (s.name == sheetName) {
      sheet = &s;
      break;
    }
  }
  if (!sheet) {
    *error = QStringLiteral("no such sheet");
    return false;
  }
  QByteArray bytes;
  if (!readPart(sheet->part, &bytes, error))
    return false;
  UsedRangeBuilder builder;
  QXmlStreamReader xml(bytes);
  // A row or cell without its place comes after the one before it.
  int row = -1;
  int column = -1;
  const QString beyond =
      QStringLiteral("damaged sheet: a cell beyond row %1 or column XFD").arg(kMaxRows);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement)
      continue;
    const auto attributes = xml.attributes();
    if (xml.name() == QLatin1String("row")) {
      const qint64 r = boundedNumber(attributes.value(QLatin1String("r")), kMaxRows);
      // Without a usable number the row follows the last one, so that place is checked as well:
      // after row index 1048575 the next would be 1048576, one too many. Checking first also keeps
      // the cast to int in range.
      if (r > kMaxRows || (r < 1 && row + 1 >= kMaxRows)) {
        *error = beyond;
        return false;
      }
      row = r >= 1 ? int(r - 1) : row + 1;
      column = -1;
    } else if (xml.name() == QLatin1String("c")) {
      int r = row;
      int c = column + 1;
      const QStringRef ref = attributes.value(QLatin1String("r"));
      const Reference place = ref.isEmpty() ? Reference::Cell : parseReference(ref, &r, &c);
      // The column stays where it was, and the outer loop passes over the skipped cell's children.
      if (place == Reference::Malformed)
        continue;
      if (place == Reference::Beyond || c >= kMaxColumns) {
        *error = beyond;
        return false;
      }
      // The column carries over to the next cell; a row number in the reference places this cell
      // alone.
      column = c;
      const QString type = attributes.value(QLatin1String("t")).toString();
      const int style = attributes.value(QLatin1String("s")).toInt();
      QString raw;
      // Each branch must consume its child up to the end tag, or this loop would take that tag for
      // the end of the cell.
      while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("v"))
          raw = xml.readElementText();
        else if (xml.name() == QLatin1String("is"))
          raw = stringItem(xml);
        else
          xml.skipCurrentElement();
      }
      if (!builder.add(r, c, cellValue(type, style, raw))) {
        *error = QStringLiteral("the sheet has too many cells");
        return false;
      }
    }
  }
  // A parse error also ends the loop, so it is checked before a partly read sheet could be built.
  if (xml.hasError()) {
    *error = QStringLiteral("damaged sheet: %1").arg(xml.errorString());
    return false;
  }
  return builder.build(cells, error);
}

}  // namespace ZnPlatform
