#pragma once

#include <QJsonDocument>
#include <QString>

// What one step of a conversion ended with; every failure has its message.
enum class ConverterStatus {
  Done,
  SourceNotOpened,
  NothingToConvert,
  TargetNotOpened,
  WriteFailed,
};

// The converter without its window: the document read last and the two steps
// of a conversion, each answering with a status instead of showing anything.
class ConverterSession {
 public:
  static const QString& MessageTitle();
  // Empty for Done.
  static QString MessageText(ConverterStatus status);

  // Replaces the document by the file's content (a null document when the
  // text does not parse); an unopenable file leaves the document as it was.
  ConverterStatus ReadJsonFile(const QString& path);

  // Writes the converted document to savePath, replacing the file only when
  // the whole content was written.
  ConverterStatus ConvertTemplate(const QString& savePath) const;

  const QJsonDocument& Document() const { return m_document; }

 private:
  QJsonDocument m_document;
};
