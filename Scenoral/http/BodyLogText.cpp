#include "BodyLogText.h"

#include <QString>

QByteArray BodyLogText(const QByteArray& body) {
  int length = qMin(body.size(), kBodyLogBytes);
  // A character cut at the end is left out whole.
  while (length > 0 && length < body.size() && (uchar(body.at(length)) & 0xC0) == 0x80)
    --length;
  QByteArray prefix = body.left(length);
  for (char& c : prefix) {
    // A peer's line breaks must not start log lines of their own.
    if (uchar(c) < 0x20 || uchar(c) == 0x7F)
      c = ' ';
  }
  QByteArray text = QByteArray::number(body.size()) + " bytes: " +
                    QString::fromUtf8(prefix).toLocal8Bit();
  if (length < body.size())
    text += "...";
  return text;
}
