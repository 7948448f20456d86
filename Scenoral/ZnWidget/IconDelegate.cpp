/*
 * Paints picture cells on top of what the base delegate draws. paint() looks the source up by its
 * id at each call and takes the picture's key from the source's rows, not from the model;
 * cellPixmap() turns the key into a pixmap that fits.
 */
#include "IconDelegate.h"

#include "core/ZnXDataRegistry.h"
#include "http/ZnXDataImageManager.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

const char* const kEmptyPicture = ":/ZnOnair_Studio/Resources/common/empty.png";

}  // namespace

IconDelegate::IconDelegate(QUuid uid, QObject* parent) : QItemDelegate(parent), uid_(uid) {}

QPixmap IconDelegate::cellPixmap(const QString& key, const QSize& cell) {
  ZnCG_NS::ImageInfo info;
  QPixmap pixmap = ZnXDataImageManager::instance()->getImage(key, info)
                       ? info.pixmap
                       : QPixmap(QString::fromLatin1(kEmptyPicture));
  // Width first, then height, both keeping the proportions: 400x200 in a 100x25 cell becomes
  // 100x50, then 50x25. Smaller pictures are not enlarged.
  if (pixmap.width() > cell.width())
    pixmap = pixmap.scaledToWidth(qMax(1, cell.width()), Qt::FastTransformation);
  if (pixmap.height() > cell.height())
    pixmap = pixmap.scaledToHeight(qMax(1, cell.height()), Qt::FastTransformation);
  return pixmap;
}

void IconDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  QItemDelegate::paint(painter, option, index);
  const STRU_XDATA_WIDGET_INFO* source = ZnXDataRegistry::instance()->GetXDataTable(uid_);
  // A view can still paint after its source has gone or lost its rows.
  if (!source || source->columns.isEmpty() || source->rows.isEmpty())
    return;
  const int column = index.column();
  if (column < 0 || column >= source->columns.size() || source->columns.at(column).type != 1)
    return;
  const QString key =
      index.row() < source->rows.size() ? source->rows.at(index.row()).value(column) : QString();
  const QPixmap pixmap = cellPixmap(key, option.rect.size());
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  style->drawItemPixmap(painter, option.rect, Qt::AlignCenter, pixmap);
}
