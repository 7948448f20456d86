#pragma once

#include <QString>
#include <QStringList>

// The pieces of text enclosed by marker, case-sensitive: "a##x##b##y##c"
// gives x and y. A piece that is blank is skipped, and the marker that closed
// it opens the next piece; an opening marker without a closing one gives
// nothing.
QStringList ExtractEnclosedStrings(const QString& text, const QString& marker);
