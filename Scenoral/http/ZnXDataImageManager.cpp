/*
 * Keeps pictures in one map under generated keys, while the table cells hold only those keys as
 * text. A lookup by table and column therefore goes through the registry's rows to the cell text
 * and from there into the map. New pictures take their display size from one already stored in the
 * same column, so a column stays uniform. Adding, replacing or removing a single picture emits
 * update(); dropping a whole table's pictures does not.
 */
#include "ZnXDataImageManager.h"

#include "core/ZnXDataRegistry.h"

#include <platform/ProcessObject.h>

#include <QBuffer>
#include <QUuid>

namespace {

// PNG is lossless, so this changes the size of the data and the time to pack it, not the pixels.
constexpr int kPngQuality = 20;

const STRU_XDATA_WIDGET_INFO* tableNamed(const QString& name) {
  const ZnXDataRegistry* sources = ZnXDataRegistry::instance();
  return sources ? sources->GetXDataTableByName(name) : nullptr;
}

bool hasPictureColumn(const STRU_XDATA_WIDGET_INFO& table) {
  for (const STRU_XDATA_COLUMN_INFO& column : table.columns) {
    if (column.type == 1)
      return true;
  }
  return false;
}

}  // namespace

ZnXDataImageManager* ZnXDataImageManager::instance() {
  return ZnPlatform::ProcessObject<ZnXDataImageManager>::Get(
      [] { return new ZnXDataImageManager; });
}

ZnCG_NS::ImageInfo ZnXDataImageManager::makeImageInfo(const QPixmap& pixmap, int align) {
  ZnCG_NS::ImageInfo info;
  info.pixmap = pixmap;
  // A null pixmap has nothing to encode, so its record keeps empty data.
  if (!pixmap.isNull()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG", kPngQuality);
    info.data = QString::fromLatin1(png.toBase64());
  }
  info.alignment = align;
  info.width = 0;
  info.height = 0;
  return info;
}

QString ZnXDataImageManager::addImage(const QString& table, const QString& title,
                                      const QPixmap& pixmap, const QSize& size) {
  // Each call draws a fresh UUID, so the same pixmap added twice gets two keys and removing one
  // leaves the other.
  const QString key = QStringLiteral("##%1##").arg(QUuid::createUuid().toString(QUuid::WithBraces));
  ZnCG_NS::ImageInfo info = makeImageInfo(pixmap, kDefaultAlign);
  // One zero side is enough to drop the given size: 0 by 40 is replaced as a whole, not completed
  // to keep the aspect.
  const QSize shown =
      size.width() != 0 && size.height() != 0 ? size : imageSize(table, title, info);
  info.width = shown.width();
  info.height = shown.height();
  images_.insert(key, info);
  emit update();
  return key;
}

void ZnXDataImageManager::setImage(const QString& table, const QString& title, const QString& key,
                                   const ZnCG_NS::ImageInfo& info) {
  ZnCG_NS::ImageInfo copy = info;
  // The width and height that came with info are overwritten. If key is itself the first stored
  // picture of the column, its old size is found here and carries over to the new one.
  const QSize shown = imageSize(table, title, info);
  copy.width = shown.width();
  copy.height = shown.height();
  images_.insert(key, copy);
  emit update();
}

bool ZnXDataImageManager::getImage(const QString& key, ZnCG_NS::ImageInfo& out) const {
  auto it = images_.constFind(key);
  // On a miss out stays untouched, and findImage() relies on this while it tries row after row.
  if (it == images_.constEnd())
    return false;
  out = it.value();
  return true;
}

bool ZnXDataImageManager::findImage(const QString& table, const QString& title,
                                    ZnCG_NS::ImageInfo& out) const {
  const STRU_XDATA_WIDGET_INFO* info = tableNamed(table);
  if (!info)
    return false;
  const int column = info->columnIndex(title);
  if (column < 0)
    return false;
  for (const auto& row : info->rows) {
    // A row shorter than the column index gives an empty text here instead of reading past its
    // end.
    if (getImage(row.value(column), out))
      return true;
  }
  return false;
}

QSize ZnXDataImageManager::imageSize(const QString& table, const QString& title,
                                     const ZnCG_NS::ImageInfo& info) const {
  ZnCG_NS::ImageInfo found;
  // The found display size wins over the pixmap's: with a 30 by 30 picture in the column, a 200 by
  // 100 pixmap is also shown at 30 by 30.
  if (findImage(table, title, found))
    return QSize(found.width, found.height);
  return info.pixmap.isNull() ? QSize(0, 0) : info.pixmap.size();
}

std::map<QString, ZnCG_NS::ImageInfo> ZnXDataImageManager::getImages(
    const QString& table, const QStringList& titles) const {
  std::map<QString, ZnCG_NS::ImageInfo> result;
  const STRU_XDATA_WIDGET_INFO* info = tableNamed(table);
  if (!info)
    return result;
  for (const QString& title : titles) {
    const int column = info->columnIndex(title);
    // An unknown title is skipped, and the other titles still give their pictures.
    if (column < 0)
      continue;
    for (const auto& row : info->rows) {
      const QString cell = row.value(column);
      auto it = images_.constFind(cell);
      if (it != images_.constEnd())
        result.emplace(cell, it.value());  // a key met again keeps its first entry
    }
  }
  return result;
}

void ZnXDataImageManager::removeImage(const QString& key) {
  // Removing an absent key changes nothing, yet update() is still emitted.
  images_.remove(key);
  emit update();
}

// The keys are read from the table's present rows, so this has to run before those rows are
// replaced or the table leaves the registry.
void ZnXDataImageManager::removeTableImages(const QString& table) {
  const STRU_XDATA_WIDGET_INFO* info = tableNamed(table);
  // Only picture columns name pictures: a large text table replaced by a
  // refresh is not looked through cell by cell.
  if (!info || images_.isEmpty() || !hasPictureColumn(*info))
    return;
  for (const auto& row : info->rows) {
    // Cells of text columns are tried too; a text that is no key removes nothing.
    for (const QString& cell : row)
      images_.remove(cell);
  }
}
