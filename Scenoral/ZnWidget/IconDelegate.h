#pragma once

#include <QItemDelegate>
#include <QUuid>

// Draws the picture that a picture cell of a data source names, centred and
// scaled down to the cell; a cell whose picture is not stored shows the
// empty picture.
class IconDelegate : public QItemDelegate {
  Q_OBJECT

 public:
  IconDelegate(QUuid uid, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  // The picture drawn for a cell of that text, fitted into the cell.
  static QPixmap cellPixmap(const QString& key, const QSize& cell);

 private:
  QUuid uid_;
};
