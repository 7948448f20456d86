#pragma once

#include <QStyledItemDelegate>

// Paints list rows without a focus frame.
class ZnListWidgetDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};
