#include "RssFeedParser.h"

#include "XDataTableBuild.h"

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
    const QString name = xml.name().toString();
    if (!table->hasColumn(name, 0))
      table->addColumn(name, name, 0);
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

}  // namespace

bool parse(const QByteArray& body, XDataTableBuild* table, QString* error) {
  QXmlStreamReader xml(body);
  bool sawFeed = false;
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

}  // namespace RssFeedParser
