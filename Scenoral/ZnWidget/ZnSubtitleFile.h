#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The lines of a subtitle text file. A byte-order mark names the encoding;
// without one the text is taken as UTF-8, else as GBK. Files that are too
// large, not text, or in neither encoding give an error text and no lines.
class ZnSubtitleFile {
 public:
  static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

  enum Result { Ok = 0, CannotOpen = -1, TooLarge = -2, NotText = -3, UnknownEncoding = -4 };

  // Reads the file at path into lines, each without its terminator; a
  // final line break adds no empty line.
  static Result Read(const QString& path, QStringList* lines);
  static Result Decode(const QByteArray& bytes, QStringList* lines);
  // The message shown for a failed result; empty for Ok and CannotOpen.
  static QString ErrorText(Result result);
};
