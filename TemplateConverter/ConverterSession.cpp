/*
 * Loads a JSON document from disk, converts it and saves the result in binary form, reporting each
 * outcome as a status that can be turned into a message. The document stays in the session between
 * the two steps, so a read has to come first, and one read can serve several conversions.
 */
#include "ConverterSession.h"

#include "TemplateDocumentConverter.h"

#include <QFile>
#include <QSaveFile>

const QString& ConverterSession::MessageTitle() {
  static const QString title = QStringLiteral("警告");
  return title;
}

QString ConverterSession::MessageText(ConverterStatus status) {
  switch (status) {
    case ConverterStatus::Done:
      return QString();
    case ConverterStatus::SourceNotOpened:
      return QStringLiteral("打开文件失败");
    case ConverterStatus::NothingToConvert:
      return QStringLiteral("没有打开文件或者打开的文件已经损坏");
    case ConverterStatus::TargetNotOpened:
      return QStringLiteral("打开保存文件失败");
    case ConverterStatus::WriteFailed:
      return QStringLiteral("写入保存文件失败");
  }
  return QString();
}

ConverterStatus ConverterSession::ReadJsonFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return ConverterStatus::SourceNotOpened;
  // A parse error still ends as Done here; it shows up only at the isObject check in
  // ConvertTemplate.
  m_document = QJsonDocument::fromJson(file.readAll());
  return ConverterStatus::Done;
}

ConverterStatus ConverterSession::ConvertTemplate(const QString& savePath) const {
  // A root that is an array is turned away too, before the target is touched.
  if (!m_document.isObject())
    return ConverterStatus::NothingToConvert;
  const QJsonObject converted = TemplateDocumentConverter::Convert(m_document.toVariant().toMap());
  const QByteArray bytes = TemplateDocumentConverter::ToBinary(converted);

  // QSaveFile opens an empty name and fails only at the commit.
  if (savePath.isEmpty())
    return ConverterStatus::TargetNotOpened;
  QSaveFile file(savePath);
  if (!file.open(QIODevice::WriteOnly))
    return ConverterStatus::TargetNotOpened;
  // An empty result means the document did not fit the binary form.
  if (bytes.isEmpty() || file.write(bytes) != bytes.size()) {
    // The temporary file is dropped, so an existing target keeps its content.
    file.cancelWriting();
    return ConverterStatus::WriteFailed;
  }
  return file.commit() ? ConverterStatus::Done : ConverterStatus::WriteFailed;
}
