/*
 * Maps tree icon keys to an icon and its file path, filled once when the single instance is built.
 * Both public getters go through one lookup, which hands back a shared fallback entry for an
 * unknown key, so callers need no check for a miss.
 */
#include "FileFormateImage.h"

#include "ZnUIAppDir.h"

namespace {
// Each string is both the lookup key and the file name before ".png", so a new key needs an image
// of the same name.
const char* const kTreeIconKeys[] = {
    "root",
    "camera",
    "camera_selected",
    "plane",
    "plane_selected",
    "screen",
    "screen_selected",
    "model",
    "model_selected",
    "material",
    "material_selected",
    "lightSource",
    "lightSource_selected",
    "person",
    "person_selected",
    "thing",
    "thing_selected",
    "panorama",
    "panorama_selected",
};
}  // namespace

FileFormateImage& FileFormateImage::instance() {
  static FileFormateImage table;
  return table;
}

FileFormateImage::FileFormateImage() {
  const QString dir = QStringLiteral("%1/Resources/treewidget/").arg(ZnUI::appDir());
  for (const char* key : kTreeIconKeys) {
    const QString path = dir + QLatin1String(key) + QStringLiteral(".png");
    m_images.emplace(QString::fromLatin1(key), Entry(QIcon(path), path));
  }
}

QIcon FileFormateImage::imageResource(const QString& key) const {
  return _imageResource(key).first;
}

QString FileFormateImage::imageResourceName(const QString& key) const {
  return _imageResource(key).second;
}

const FileFormateImage::Entry& FileFormateImage::_imageResource(const QString& key) const {
  const auto it = m_images.find(key);
  if (it != m_images.end())
    return it->second;
  // Built at the first miss and static, so the returned reference outlives the call.
  static const Entry fallback = [] {
    const QString path = QStringLiteral("%1/Resources/studio4626.png").arg(ZnUI::appDir());
    return Entry(QIcon(path), path);
  }();
  return fallback;
}
