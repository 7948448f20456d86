#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// Maps a template of the old text-JSON layout onto the current page document.
// Every old value is read through QVariant's conversions (numbers round, text
// converts to numbers and booleans), not through QJsonValue's stricter ones:
// old files rely on that.
class TemplateDocumentConverter {
 public:
  // The old file as read: its top level as a variant map.
  static QJsonObject Convert(const QVariantMap& oldFile);

  // The page document in the stored binary form.
  static QByteArray ToBinary(const QJsonObject& document);

  // Pages and layers are stored as JSON texts inside the old file; a text
  // that does not parse, or a value that is not text, reads as an empty map.
  static QVariantMap ParseNested(const QVariant& jsonText);

  // Upper-case suffix of the file-name part of a path made on either system.
  static QString ImageFormatOf(const QString& path);

  // Base64 text decoded to bytes kept one byte per character.
  static QString DecodeImageData(const QString& base64);

 private:
  static QJsonObject ConvertPage(const QVariantMap& page);
  static QJsonObject ConvertLayer(const QVariantMap& layer, int pageWidth, int pageHeight);
  static QJsonObject BaseSet(const QVariantMap& layer);
  static QJsonObject AdvancedSet(const QVariantMap& layer, int pageWidth, int pageHeight);
  static QJsonObject PictureEntry(const QVariantMap& picture);
  static QJsonObject TextStyle(const QVariantMap& layer, const QString& word);
  static QString TextLines(const QVariantMap& layer);
};
