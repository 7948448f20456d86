/*
 * Takes stored locators apart at plain separator characters and decodes nothing on the way. A
 * lookup by name parses the whole query again on each call.
 */
#include "XDataLocator.h"

#include <QStringList>

namespace XDataLocator {

void splitAtFirstMark(const QString& locator, QString* address, QString* query) {
  const int mark = locator.indexOf(QLatin1Char('?'));
  *address = mark < 0 ? locator : locator.left(mark);
  *query = mark < 0 ? QString() : locator.mid(mark + 1);
}

QList<Pair> pairs(const QString& query, QList<bool>* hasValue) {
  QList<Pair> result;
  for (const QString& piece : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
    // Only the first equals sign splits: a=b=c gives the name a and the value b=c.
    const int equals = piece.indexOf(QLatin1Char('='));
    result.append(equals < 0 ? Pair(piece, QString())
                             : Pair(piece.left(equals), piece.mid(equals + 1)));
    // Flags are appended, so the list must come in empty to match the pairs.
    if (hasValue)
      hasValue->append(equals >= 0);
  }
  return result;
}

QString value(const QString& query, const QString& name) {
  for (const Pair& pair : pairs(query)) {
    if (pair.first == name)
      return pair.second;
  }
  return QString();
}

}  // namespace XDataLocator
