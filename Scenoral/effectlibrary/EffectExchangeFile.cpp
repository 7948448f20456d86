/*
 * Converts effects between JSON objects, the Base64 text of the database and exchange files.
 * Reading runs from the size limit through the outer array to one entry at a time, where the value
 * is decoded and then checked; a bad entry adds a problem line and the rest go on. The outer array
 * is binary JSON in both formats, and the format decides only how each value is decoded. Writing
 * packs stored content without decoding it.
 */
#include "EffectExchangeFile.h"

#include "BinaryJsonReader.h"
#include "EffectObjectCheck.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace {

// out is set only on success; anything that is not an object in the end is a failure.
bool decodeValue(const QJsonValue& value, EffectExchangeFile::Format format, QJsonObject* out) {
  if (!value.isString())
    return false;
  const QByteArray bytes = QByteArray::fromBase64(value.toString().toLatin1());
  QJsonDocument doc;
  if (format == EffectExchangeFile::Cgdb) {
    QJsonParseError error;
    doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
      return false;
  } else {
    doc = BinaryJsonReader::Read(bytes);
  }
  if (!doc.isObject())
    return false;
  *out = doc.object();
  return true;
}

void readEntry(const QJsonValue& element, EffectExchangeFile::Format format,
               EffectExchangeFile::Contents& contents) {
  const QJsonObject holder = element.toObject();
  // An element that is no object also turns into an empty one here and is skipped without a
  // problem line.
  if (holder.isEmpty())
    return;
  // Only the first key counts; further keys in the same holder are ignored.
  const QString name = holder.begin().key();
  QJsonObject effect;
  if (!decodeValue(holder.begin().value(), format, &effect)) {
    contents.problems << QStringLiteral("动画“%1”数据损坏,已跳过").arg(name);
    return;
  }
  QStringList reasons;
  switch (EffectObjectCheck::Check(effect, &reasons)) {
    case EffectObjectCheck::Refused:
      contents.problems << QStringLiteral("动画“%1”已跳过:%2").arg(name, reasons.join("; "));
      return;
    // Check has already put the corrected values into effect, so it is still appended below.
    case EffectObjectCheck::Clamped:
      contents.problems << QStringLiteral("动画“%1”已修正:%2").arg(name, reasons.join("; "));
      break;
    case EffectObjectCheck::Accepted:
      break;
  }
  contents.effects.append({name, effect});
}

}  // namespace

EffectExchangeFile::Format EffectExchangeFile::FormatOf(const QString& path) {
  return path.endsWith(QStringLiteral(".cgdb"), Qt::CaseInsensitive) ? Cgdb : Cgef;
}

EffectExchangeFile::Contents EffectExchangeFile::Read(const QByteArray& bytes, Format format) {
  Contents contents;
  // Checked here as well as in ReadFile, which tests the size before loading the file into memory.
  if (bytes.size() > kMaxFileBytes) {
    contents.problems << QStringLiteral("文件过大");
    return contents;
  }
  const QJsonArray array = BinaryJsonReader::Read(bytes).array();
  // With 305 elements the first 300 are read, and one line reports the other 5.
  const int count = qMin(array.size(), kMaxEffects);
  for (int i = 0; i < count; ++i)
    readEntry(array.at(i), format, contents);
  if (array.size() > kMaxEffects) {
    contents.problems << QStringLiteral("文件中的动画超过%1个,其余%2个未导入")
                             .arg(kMaxEffects)
                             .arg(array.size() - kMaxEffects);
  }
  return contents;
}

EffectExchangeFile::Contents EffectExchangeFile::ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Contents contents;
    contents.problems << QStringLiteral("无法打开文件");
    return contents;
  }
  if (file.size() > kMaxFileBytes) {
    Contents contents;
    contents.problems << QStringLiteral("文件过大");
    return contents;
  }
  return Read(file.readAll(), FormatOf(path));
}

QByteArray EffectExchangeFile::Write(const QList<QPair<QString, QByteArray>>& effects) {
  QJsonArray array;
  for (const auto& effect : effects) {
    // One holder per effect, so two effects of the same name both survive; as keys of one object
    // the later would replace the earlier.
    QJsonObject holder;
    holder.insert(effect.first, QString::fromLatin1(effect.second));
    array.append(holder);
  }
  return QJsonDocument(array).toBinaryData();
}

bool EffectExchangeFile::WriteFile(const QString& path,
                                   const QList<QPair<QString, QByteArray>>& effects,
                                   QString* error) {
  QSaveFile file(path);
  const QByteArray bytes = Write(effects);
  // The target is replaced only by commit. Leaving earlier, on a failed open or a short write,
  // discards the temporary file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error)
      *error = file.errorString();
    return false;
  }
  return true;
}

QByteArray EffectExchangeFile::Encode(const QJsonObject& effect) {
  return QJsonDocument(effect).toBinaryData().toBase64();
}

QJsonObject EffectExchangeFile::Decode(const QByteArray& content) {
  return BinaryJsonReader::Read(QByteArray::fromBase64(content)).object();
}
