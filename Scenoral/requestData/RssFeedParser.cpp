/*
 * Reads an RSS document as a stream and makes each item a row, with a column for each element name
 * found in the items. The functions nest like the document: read looks for rss, readFeed for the
 * channel, readChannel for items, and each returns at the end tag it waits for or when the reader
 * stops. An error also stops the reader, so read checks for it once at the end. Rows are added
 * along the way, so the table must be dropped when parse returns false.
 */
#include "RssFeedParser.h"

#include "XDataTableBuild.h"

#include <QTextCodec>
#include <QXmlStreamReader>

namespace RssFeedParser {

namespace {

bool isEnd(const QXmlStreamReader& xml, const char* name) {
  return xml.isEndElement() && xml.name() == QLatin1String(name);
}

void readItem(QXmlStreamReader& xml, XDataTableBuild* table) {
  XDataTableBuild::Row row;
  while (!xml.atEnd()) {
    xml.readNext();
    if (isEnd(xml, "item"))
      break;
    if (!xml.isStartElement())
      continue;
    // name() leaves out the namespace prefix, so "dc:date" and "date" share a column.
    const QString name = xml.name().toString();
    // Columns grow as new names turn up, so an earlier row may have no cell for a later column.
    if (!table->hasColumn(name, 0))
      table->addColumn(name, name, 0);
    // Reads up to the element's end tag. A child element inside it raises a reader error, which
    // makes the whole parse fail.
    const QString text = XDataTableBuild::withoutTags(xml.readElementText());
    row.insert(table->columnIndex(name), text);  // a later element of the name wins
  }
  table->appendRow(row);
}

void readChannel(QXmlStreamReader& xml, XDataTableBuild* table) {
  while (!xml.atEnd()) {
    xml.readNext();
    if (isEnd(xml, "channel"))
      break;
    if (xml.isStartElement() && xml.name() == QLatin1String("item"))
      readItem(xml, table);
  }
}

void readFeed(QXmlStreamReader& xml, XDataTableBuild* table) {
  while (!xml.atEnd()) {
    xml.readNext();
    if (isEnd(xml, "rss"))
      break;
    if (xml.isStartElement() &&
        (xml.name() == QLatin1String("channel") || xml.name() == QLatin1String("project")))
      readChannel(xml, table);
  }
}

// Whether the document says how it is encoded, or is UTF-16, which the
// reader tells by itself.
bool declaresEncoding(const QByteArray& body) {
  // The two patterns with a zero byte need an explicit length, since a C string would end at that
  // byte.
  if (body.startsWith("\xEF\xBB\xBF") || body.startsWith("\xFE\xFF") ||
      body.startsWith("\xFF\xFE") || body.startsWith(QByteArray("\0<", 2)) ||
      body.startsWith(QByteArray("<\0", 2)))
    return true;
  if (!body.startsWith("<?xml"))
    return false;
  // Only the XML declaration is searched, so the word "encoding" in the feed's text does not
  // count.
  const int end = body.indexOf("?>");
  return body.left(end < 0 ? body.size() : end).contains("encoding");
}

bool read(QXmlStreamReader& xml, XDataTableBuild* table, QString* error) {
  bool sawFeed = false;
  // Goes on after the feed's end, so malformed text behind it is an error too.
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("rss")) {
      sawFeed = true;
      readFeed(xml, table);
    }
  }
  if (xml.hasError()) {
    *error = QStringLiteral("错误信息：%1  行号：%2  列号：%3  字符位移：%4")
                 .arg(xml.errorString())
                 .arg(xml.lineNumber())
                 .arg(xml.columnNumber())
                 .arg(xml.characterOffset());
    return false;
  }
  // A page that is no feed would otherwise pass as a feed without items.
  if (!sawFeed) {
    *error = QStringLiteral("no rss element");
    return false;
  }
  return true;
}

}  // namespace

bool parse(const QByteArray& body, XDataTableBuild* table, QString* error) {
  QXmlStreamReader xml(body);
  return read(xml, table, error);
}

bool parse(const QByteArray& body, const QByteArray& charset, XDataTableBuild* table,
           QString* error) {
  QTextCodec* codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset);
  // The document's own declaration outranks the header's charset. A charset without a codec is
  // ignored.
  if (!codec || declaresEncoding(body))
    return parse(body, table, error);
  QXmlStreamReader xml(codec->toUnicode(body));
  return read(xml, table, error);
}

}  // namespace RssFeedParser
