#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Reading the locators (the stored addresses) of data sources. Stored
// locators hold their query values as typed, without percent-encoding.
namespace XDataLocator {

using Pair = QPair<QString, QString>;

// The text before and after the first "?"; the query is empty without one.
void splitAtFirstMark(const QString& locator, QString* address, QString* query);
// The name=value pairs of a query, in order; a pair without "=" has an
// empty value and hasValue false.
QList<Pair> pairs(const QString& query, QList<bool>* hasValue = nullptr);
// The value of the first pair of that name; empty when there is none.
QString value(const QString& query, const QString& name);

}  // namespace XDataLocator
