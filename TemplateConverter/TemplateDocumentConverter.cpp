/*
 * Rebuilds an old template document, given as a variant map, as a JSON object in the new layout
 * and serialises it to Qt's binary JSON. Convert walks the pages, ConvertPage the layers of one
 * page, and ConvertLayer splits a layer into common settings and settings of its type. The old
 * file holds pages and layers as JSON text inside JSON, so each of these levels is parsed again on
 * the way down. No state is kept between calls, and a value missing from the old file becomes 0,
 * false, an empty string or an empty list instead of an error.
 */
#include "TemplateDocumentConverter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantList>

namespace {

const QString kVersion = QStringLiteral("2.0.0.20170119.2640");
// Fixed words for timer and clock layers, used in place of text lines from the old layer.
const QString kTimerWord = QStringLiteral("100");
const QString kClockWord = QStringLiteral("00::00::00");

const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");
const QString kFps = QStringLiteral("fps");
const QString kType = QStringLiteral("type");
const QString kFrameRate = QStringLiteral("framerate");
const QString kImageArray = QStringLiteral("ImageArray");
const QString kImagePath = QStringLiteral("imagepath");
const QString kImageData = QStringLiteral("imagedata");

// Layer types of the old layout; the new type is always the old one plus 1.
enum OldLayerType {
  // The values are compared with numbers read from old files, so they must not be renumbered. An
  // old 6, for example, is handled as kOldGif and written as 7.
  kOldImage = 0,
  kOldText = 1,
  kOldImageSequence = 2,
  kOldChannel = 3,
  kOldTimer = 4,
  kOldClock = 5,
  kOldGif = 6,
};

}  // namespace

QJsonObject TemplateDocumentConverter::Convert(const QVariantMap& oldFile) {
  // Without any page these stay 0 and are written to the document as 0.
  int width = 0;
  int height = 0;
  int fps = 0;
  QJsonArray pages;
  for (const QVariant& element : oldFile.value(QStringLiteral("cgarr")).toList()) {
    const QVariantMap page = ParseNested(element.toMap().value(QStringLiteral("cgdata")));
    // The document keeps the size and rate of the last page.
    width = page.value(kWidth).toInt();
    height = page.value(kHeight).toInt();
    fps = page.value(kFps).toInt();
    // A page whose text does not parse is still appended, with an empty name and no layers, so the
    // order and number of pages stay as in the old file.
    pages.append(ConvertPage(page));
  }

  QJsonObject document;
  document.insert(QStringLiteral("CG_Size"), oldFile.value(QStringLiteral("cgsize")).toInt());
  document.insert(QStringLiteral("cmd"), QStringLiteral("init"));
  document.insert(QStringLiteral("version"), kVersion);
  document.insert(kWidth, width);
  document.insert(kHeight, height);
  document.insert(kFps, fps);
  document.insert(QStringLiteral("CGS"), pages);
  return document;
}

QByteArray TemplateDocumentConverter::ToBinary(const QJsonObject& document) {
  // An empty array is the only sign of failure, so the caller has to test for it.
  return QJsonDocument(document).toBinaryData();
}

QVariantMap TemplateDocumentConverter::ParseNested(const QVariant& jsonText) {
  // Expects text, not an already nested object. toByteArray gives a string as UTF-8, the encoding
  // fromJson reads. Broken text or a root that is an array ends as an empty map, so callers go on
  // with default values.
  return QJsonDocument::fromJson(jsonText.toByteArray()).toVariant().toMap();
}

QString TemplateDocumentConverter::ImageFormatOf(const QString& path) {
  // Old files come from Windows: a backslash separates folders too.
  const int separator =
      qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  // The folders are cut off before the dot is searched, so "a.b/logo" has no format instead of
  // "B/LOGO". Without a separator the index is -1, and mid(0) keeps the whole text.
  const QString fileName = path.mid(separator + 1);
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0)
    return QString();
  // For "img\logo.v2.png" the separator is at 3, the last dot of "logo.v2.png" at 7, and the
  // result is "PNG".
  return fileName.mid(dot + 1).toUpper();
}

QString TemplateDocumentConverter::DecodeImageData(const QString& base64) {
  // Latin-1 turns each byte into the one character of the same code, so toLatin1 can restore the
  // bytes, which decoding as UTF-8 would not allow for binary data. "AP8=", for example, holds the
  // bytes 0x00 and 0xFF and becomes a string of two characters.
  const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
  // With an explicit size: the QByteArray overload would stop at the first NUL.
  return QString::fromLatin1(bytes.constData(), bytes.size());
}

QJsonObject TemplateDocumentConverter::ConvertPage(const QVariantMap& page) {
  // The page size is handed down because channel layers write it into their own settings.
  const int width = page.value(kWidth).toInt();
  const int height = page.value(kHeight).toInt();
  QJsonArray layers;
  for (const QVariant& element : page.value(QStringLiteral("itemarr")).toList())
    layers.append(ConvertLayer(ParseNested(element), width, height));

  QJsonObject converted;
  converted.insert(QStringLiteral("CG_Name"), page.value(QStringLiteral("cgname")).toString());
  converted.insert(QStringLiteral("CG_TempletImage"), QString());
  converted.insert(QStringLiteral("LayerS"), layers);
  return converted;
}

QJsonObject TemplateDocumentConverter::ConvertLayer(const QVariantMap& layer, int pageWidth,
                                                    int pageHeight) {
  QJsonObject converted;
  converted.insert(QStringLiteral("BaseSet"), BaseSet(layer));
  converted.insert(QStringLiteral("AdvancedSet"), AdvancedSet(layer, pageWidth, pageHeight));
  converted.insert(QStringLiteral("CartoonArray"), QJsonArray());
  return converted;
}

QJsonObject TemplateDocumentConverter::BaseSet(const QVariantMap& layer) {
  QJsonObject base;
  base.insert(QStringLiteral("Angle"), layer.value(QStringLiteral("jd")).toInt());
  base.insert(QStringLiteral("Layer_Index"), layer.value(QStringLiteral("id")).toInt());
  base.insert(QStringLiteral("Layer_Name"), layer.value(QStringLiteral("name")).toString());
  base.insert(QStringLiteral("Transparency"), 0);
  base.insert(kHeight, layer.value(kHeight).toInt());
  // "hide": true loads as a shown layer.
  base.insert(QStringLiteral("hide"), true);
  // A layer without a type reads as 0, an old image, and is written as 1; AdvancedSet reads the
  // missing type the same way, so both parts agree.
  base.insert(kType, layer.value(kType).toInt() + 1);
  base.insert(kWidth, layer.value(kWidth).toInt());
  base.insert(QStringLiteral("x"), layer.value(QStringLiteral("x")).toInt());
  base.insert(QStringLiteral("y"), layer.value(QStringLiteral("y")).toInt());
  base.insert(QStringLiteral("z"), layer.value(QStringLiteral("z")).toInt());
  return base;
}

QJsonObject TemplateDocumentConverter::AdvancedSet(const QVariantMap& layer, int pageWidth,
                                                   int pageHeight) {
  QJsonObject advanced;
  // The cases compare the old number, before the shift made in BaseSet.
  switch (layer.value(kType).toInt()) {
    case kOldImage:
      advanced.insert(kFrameRate, layer.value(kFrameRate).toInt());
      // A single image keeps its path and data in the layer itself, so the layer map serves as the
      // picture map and the array has exactly one entry.
      advanced.insert(kImageArray, QJsonArray{PictureEntry(layer)});
      break;
    case kOldImageSequence:
    case kOldGif: {
      QJsonArray pictures;
      // These entries are objects nested directly in the layer, not JSON text, so toMap is enough
      // and ParseNested would yield empty maps.
      for (const QVariant& picture : layer.value(QStringLiteral("imagearr")).toList())
        pictures.append(PictureEntry(picture.toMap()));
      advanced.insert(kFrameRate, layer.value(kFrameRate).toInt());
      advanced.insert(kImageArray, pictures);
      break;
    }
    case kOldText:
      // A text layer has the style itself as its advanced settings, while timer and clock layers
      // put the same kind of object under "wordset".
      advanced = TextStyle(layer, TextLines(layer));
      break;
    case kOldChannel:
      // The whole source is shown, its resolution taken to be the page size.
      advanced.insert(QStringLiteral("channel"), layer.value(QStringLiteral("channel")).toInt());
      advanced.insert(QStringLiteral("channelx"), 0);
      advanced.insert(QStringLiteral("channely"), 0);
      advanced.insert(QStringLiteral("channelw"), pageWidth);
      advanced.insert(QStringLiteral("channelh"), pageHeight);
      advanced.insert(QStringLiteral("channelresolutionw"), pageWidth);
      advanced.insert(QStringLiteral("channelresolutionh"), pageHeight);
      break;
    case kOldTimer:
      advanced.insert(QStringLiteral("timertype"),
                      layer.value(QStringLiteral("timertype")).toInt());
      advanced.insert(QStringLiteral("timerstart"),
                      layer.value(QStringLiteral("timerstart")).toInt());
      advanced.insert(QStringLiteral("wordset"), TextStyle(layer, kTimerWord));
      break;
    case kOldClock:
      advanced.insert(QStringLiteral("clocktype"),
                      layer.value(QStringLiteral("clocktype")).toInt());
      advanced.insert(QStringLiteral("wordset"), TextStyle(layer, kClockWord));
      break;
    default:
      break;  // unknown types keep only their common settings
  }
  return advanced;
}

QJsonObject TemplateDocumentConverter::PictureEntry(const QVariantMap& picture) {
  const QString path = picture.value(kImagePath).toString();
  QJsonObject entry;
  entry.insert(QStringLiteral("imageindex"), 0);
  entry.insert(kImagePath, path);
  entry.insert(QStringLiteral("imageformat"), ImageFormatOf(path));
  entry.insert(kImageData, DecodeImageData(picture.value(kImageData).toString()));
  return entry;
}

QJsonObject TemplateDocumentConverter::TextStyle(const QVariantMap& layer, const QString& word) {
  QJsonObject style;
  style.insert(QStringLiteral("colour"), layer.value(QStringLiteral("colour")).toString());
  style.insert(QStringLiteral("zt"), layer.value(QStringLiteral("zt")).toString());
  style.insert(QStringLiteral("jc"), layer.value(QStringLiteral("jc")).toBool());
  style.insert(QStringLiteral("xt"), layer.value(QStringLiteral("xt")).toBool());
  style.insert(QStringLiteral("changeworld"), layer.value(QStringLiteral("changeworld")).toBool());
  // The value moves from the old key "size" to "bondsize"; the other values copied here keep their
  // keys.
  style.insert(QStringLiteral("bondsize"), layer.value(QStringLiteral("size")).toInt());
  style.insert(QStringLiteral("alignment"), layer.value(QStringLiteral("alignment")).toInt());
  style.insert(QStringLiteral("direction"), true);
  style.insert(QStringLiteral("Word"), word);
  return style;
}

QString TemplateDocumentConverter::TextLines(const QVariantMap& layer) {
  QString word;
  for (const QVariant& line : layer.value(QStringLiteral("text")).toList()) {
    word += line.toMap().value(QStringLiteral("txtdata")).toString();
    // Every line gets its newline, the last one too: "A" and "B" give "A\nB\n". An entry without
    // text still adds an empty line, and a layer without entries gives an empty word.
    word += QLatin1Char('\n');
  }
  return word;
}
