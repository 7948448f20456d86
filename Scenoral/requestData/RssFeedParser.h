#pragma once

#include <QByteArray>
#include <QString>

class XDataTableBuild;

// Turns an RSS document into a table: every item is a row, the names of the
// elements inside the items are the columns, in the order they first appear.
namespace RssFeedParser {

// False, with a reason, when the body is not well-formed XML, an item child
// holds elements, or the document has no "rss" element.
bool parse(const QByteArray& body, XDataTableBuild* table, QString* error);
// The same for a body whose encoding the transport named: the charset is
// used when the document names none of its own (no byte order mark, no
// encoding in its XML declaration).
bool parse(const QByteArray& body, const QByteArray& charset, XDataTableBuild* table,
           QString* error);

}  // namespace RssFeedParser
