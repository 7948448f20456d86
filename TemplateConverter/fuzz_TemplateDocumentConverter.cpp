// Old templates come from outside: any text, as a whole file or as the JSON
// text of one layer, must convert without a crash into a readable document.
#include "TemplateDocumentConverter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void ConvertAndCheck(const QVariantMap& oldFile) {
  const QByteArray stored =
      TemplateDocumentConverter::ToBinary(TemplateDocumentConverter::Convert(oldFile));
  if (!QJsonDocument::fromBinaryData(stored).isObject())
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

  const QJsonDocument whole = QJsonDocument::fromJson(bytes);
  if (whole.isObject())
    ConvertAndCheck(whole.toVariant().toMap());

  const QJsonObject page{{QStringLiteral("width"), 64},
                         {QStringLiteral("itemarr"), QJsonArray{QString::fromUtf8(bytes)}}};
  const QJsonObject element{{QStringLiteral("cgdata"), QString::fromUtf8(QJsonDocument(page).toJson(
                                                           QJsonDocument::Compact))}};
  ConvertAndCheck(QJsonObject{{QStringLiteral("cgarr"), QJsonArray{element}}}.toVariantMap());
  return 0;
}
