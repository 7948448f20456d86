/*
 * Gives tabs a fixed size and paints their labels itself. The base style handles the whole tab by
 * calling back for its shape and then its label; the shape request is dropped and the label
 * request does all the painting.
 */
#include "CustomTabStyle.h"

#include <QPainter>
#include <QStyleOptionTab>

QSize CustomTabStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                       const QSize& size, const QWidget* widget) const {
  // The text plays no part in the size, so a long label does not widen its tab.
  if (type == QStyle::CT_TabBarTab)
    return QSize(100, 50);
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void CustomTabStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
  if (element == QStyle::CE_TabBarTab) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  // Drops the shape, and any other control element sent to this style.
  if (element != QStyle::CE_TabBarTabLabel)
    return;
  const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
  if (!tab)
    return;
  const QRect r = tab->rect;
  const bool selected = tab->state & QStyle::State_Selected;
  // In a tab 50 high, rows 0 to 49, the bar covers rows 6 to 43.
  const QRect bar(QPoint(r.left(), r.top() + 6), QPoint(r.right(), r.bottom() - 6));
  painter->save();
  if (selected) {
    painter->setPen(QColor(0xcc, 0x44, 0x00));
    painter->setBrush(QColor(0xcc, 0x44, 0x00));
    painter->drawRect(bar);
  } else {
    painter->setPen(QColor(83, 83, 83));
    painter->setBrush(QColor(83, 83, 83));
    painter->drawRect(bar);
    painter->setPen(QColor(58, 58, 58));
  }
  // The right edge runs the tab's full height, in orange for the selected tab and near black
  // otherwise.
  painter->drawLine(QPoint(r.right(), r.top()), QPoint(r.right(), r.bottom()));
  painter->restore();
  painter->save();
  painter->setPen(selected ? QColor(Qt::white) : QColor(210, 210, 210));
  painter->drawText(r, Qt::AlignCenter, tab->text);
  painter->restore();
}
