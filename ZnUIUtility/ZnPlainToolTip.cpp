#include "ZnPlainToolTip.h"

#include <QTextDocument>

QString ZnPlainToolTip(const QString& text) {
  // Rich text of the escaped text; spaces kept, so the tip wraps no more
  // than a plain one.
  return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}
