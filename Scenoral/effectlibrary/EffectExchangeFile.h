#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The effect exchange files. Both are Qt binary JSON of an array of one-key
// objects {effect name: Base64 text}; in ".cgef" the Base64 holds the effect
// object as binary JSON (as the effect table stores it), in ".cgdb" as JSON
// text. ".cgef" is written and read, ".cgdb" only read.
class EffectExchangeFile {
 public:
  enum Format { Cgef, Cgdb };

  // Larger files are no exchange file of ours; reading stops before memory
  // and the database are flooded. Each imported name is made unique against
  // the library one query at a time, so the count is held low as well.
  static constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
  static constexpr int kMaxEffects = 300;

  struct Entry {
    QString name;  // the object's key
    QJsonObject effect;
  };

  struct Contents {
    QList<Entry> effects;  // accepted, clamped values already in range
    QStringList problems;  // one line per refused or clamped effect, or for the file
  };

  // ".cgdb" when the name ends so, in any case; every other name is ".cgef".
  static Format FormatOf(const QString& path);

  static Contents Read(const QByteArray& bytes, Format format);
  // Reads the file; a file that cannot be opened or is too large gives a
  // problem and no effect.
  static Contents ReadFile(const QString& path);

  // (name, stored content) pairs in order; the content is the Base64 text
  // as the effect table holds it.
  static QByteArray Write(const QList<QPair<QString, QByteArray>>& effects);
  // Written atomically: a failed write leaves an existing file as it was.
  // False with error set when the file cannot be written.
  static bool WriteFile(const QString& path, const QList<QPair<QString, QByteArray>>& effects,
                        QString* error);

  // Base64 of the object's binary JSON: the form the effect table stores.
  static QByteArray Encode(const QJsonObject& effect);
  // The reverse; an empty object when the content is no valid effect.
  static QJsonObject Decode(const QByteArray& content);
};
