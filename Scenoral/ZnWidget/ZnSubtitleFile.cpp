#include "ZnSubtitleFile.h"

#include <QFile>
#include <QTextCodec>

namespace {

// False when a byte sequence is not valid in that codec. Qt's GBK decoder
// counts nothing: it puts U+FFFD for a broken pair and private-use
// characters for unassigned bytes, so those count as invalid too.
bool decodeStrict(const char* codecName, const QByteArray& bytes, QString* text) {
  QTextCodec* codec = QTextCodec::codecForName(codecName);
  if (!codec)
    return false;
  QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
  *text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
  if (state.invalidChars != 0 || state.remainingChars != 0)
    return false;
  for (const QChar c : *text) {
    if (c == QChar::ReplacementCharacter || c.category() == QChar::Other_PrivateUse)
      return false;
  }
  return true;
}

// Control characters other than tab, line and page breaks mark a binary
// file, whatever codec happened to accept its bytes.
bool looksLikeText(const QString& text) {
  for (const QChar c : text) {
    const ushort u = c.unicode();
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f')
      return false;
    if (u == 0x7F)
      return false;
  }
  return true;
}

QStringList splitLines(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (text.isEmpty())
    return {};
  if (text.endsWith(QLatin1Char('\n')))
    text.chop(1);
  return text.split(QLatin1Char('\n'));
}

}  // namespace

ZnSubtitleFile::Result ZnSubtitleFile::Read(const QString& path, QStringList* lines) {
  lines->clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return CannotOpen;
  if (file.size() > kMaxBytes)
    return TooLarge;
  const QByteArray bytes = file.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes)
    return TooLarge;
  return Decode(bytes, lines);
}

ZnSubtitleFile::Result ZnSubtitleFile::Decode(const QByteArray& bytes, QStringList* lines) {
  lines->clear();
  QString text;
  QTextCodec* withMark = QTextCodec::codecForUtfText(bytes, nullptr);
  if (withMark) {
    // The mark itself is not part of the first line.
    text = withMark->toUnicode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
      text.remove(0, 1);
  } else if (!decodeStrict("UTF-8", bytes, &text) && !decodeStrict("GBK", bytes, &text)) {
    return bytes.contains('\0') ? NotText : UnknownEncoding;
  }
  if (!looksLikeText(text))
    return NotText;
  *lines = splitLines(text);
  return Ok;
}

QString ZnSubtitleFile::ErrorText(Result result) {
  switch (result) {
    case TooLarge:
      return QStringLiteral("字幕文件过大(超过%1MB),未导入任何内容.")
          .arg(kMaxBytes / (1024 * 1024));
    case NotText:
      return QStringLiteral("字幕文件不是文本文件,未导入任何内容.");
    case UnknownEncoding:
      return QStringLiteral("字幕文件的编码无法识别(仅支持UTF-8和GBK),未导入任何内容.");
    default:
      return QString();
  }
}
