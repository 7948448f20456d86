#pragma once

#include <QStyledItemDelegate>

// Item delegate that never paints the focus rectangle; every other state is
// painted as Qt would. Header-only: the library and the editor each compile
// it into themselves.
class NoFocusFrameDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit NoFocusFrameDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem withoutFocus(option);
    withoutFocus.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, withoutFocus, index);
  }
};
