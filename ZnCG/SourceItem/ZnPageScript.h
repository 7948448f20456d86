#pragma once

#include "ZnCG_global.h"

#include <QString>

// The argument forms of the calls we make into our web pages (the text
// engine's page and the editor's rich text page), and the form of a text
// set into their HTML: one place, so that the pages read a text exactly as
// it was sent.
class ZNCG_EXPORT ZnPageScript {
 public:
  // A single-quoted script string literal: backslash, apostrophe, CR, LF,
  // U+2028 and U+2029 escaped, so that no text can end the call early.
  static QString text(const QString& text);
  // The shortest form with up to six significant digits.
  static QString number(double value);
  // Line breaks of every kind as "<br>"; a CR LF or LF CR pair is one break.
  static QString lineBreaksToBr(const QString& html);
  // Text as it may stand in HTML, also inside a quoted attribute: "&", "<",
  // ">", '"' and "'" as entities, so that markup in it stays text.
  static QString htmlText(const QString& text);
};
