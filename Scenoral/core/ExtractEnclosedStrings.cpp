/*
 * Pairs markers from left to right, with rest holding only the text still unread.
 */
#include "ExtractEnclosedStrings.h"

QStringList ExtractEnclosedStrings(const QString& text, const QString& marker) {
  QStringList pieces;
  if (marker.isEmpty())
    return pieces;  // an empty marker would never advance
  QString rest = text;
  for (int open = rest.indexOf(marker); open >= 0; open = rest.indexOf(marker)) {
    rest = rest.mid(open + marker.size());
    const int close = rest.indexOf(marker);
    if (close < 0)
      break;
    const QString candidate = rest.left(close);
    // The closing marker stays in rest and opens the next round: with ##, "## ##x##" skips the
    // blank and gives x.
    if (candidate.trimmed().isEmpty())
      continue;
    pieces.append(candidate);
    rest = rest.mid(close + marker.size());
  }
  return pieces;
}
