/*
 * Builds the literals and escaped text that go into script calls and page HTML, each function
 * working on its argument alone with no shared state.
 */
#include "ZnPageScript.h"

QString ZnPageScript::text(const QString& text) {
  QString out;
  // Room for the two quotes; each escape adds to it.
  out.reserve(text.size() + 2);
  out += QLatin1Char('\'');
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '\'':
        out += QLatin1String("\\'");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case 0x2028:
        out += QLatin1String("\\u2028");
        break;
      case 0x2029:
        out += QLatin1String("\\u2029");
        break;
      default:
        out += c;
    }
  }
  out += QLatin1Char('\'');
  return out;
}

QString ZnPageScript::number(double value) {
  return QString::number(value, 'g', 6);
}

QString ZnPageScript::lineBreaksToBr(const QString& html) {
  QString out;
  out.reserve(html.size());
  for (int i = 0; i < html.size(); ++i) {
    const QChar c = html.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
      out += c;
      continue;
    }
    if (i + 1 < html.size()) {
      const QChar next = html.at(i + 1);
      // Only two different characters pair up: CR LF LF gives two breaks, and LF LF stays two.
      if ((next == QLatin1Char('\r') || next == QLatin1Char('\n')) && next != c)
        ++i;
    }
    out += QLatin1String("<br>");
  }
  return out;
}

QString ZnPageScript::htmlText(const QString& text) {
  // Apostrophes go last: replaced earlier, the "&" of their entity would itself be escaped.
  return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}
