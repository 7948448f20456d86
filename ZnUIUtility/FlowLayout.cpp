/*
 * Implements a wrapping row layout on top of a plain list of owned items. One routine, doLayout,
 * does the row arithmetic both for placing items and for answering heightForWidth, so the two
 * agree. Spacing is settled in stages: an explicit value, then the parent's style or layout, then
 * the style of the individual widget.
 */
#include "FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpace(hSpacing), m_vSpace(vSpacing) {
  setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing)
    : m_hSpace(hSpacing), m_vSpace(vSpacing) {
  setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout() {
  // The widgets belong to the parent widget; only the items are ours.
  while (QLayoutItem* item = takeAt(0))
    delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
  m_items.append(item);
}

void FlowLayout::insertItem(int index, QLayoutItem* item) {
  m_items.insert(index, item);
}

void FlowLayout::insert(int index, QWidget* widget) {
  // Gives the widget its parent first; the QWidgetItem below only refers to the widget and does
  // not own it.
  addChildWidget(widget);
  insertItem(index, new QWidgetItem(widget));
}

void FlowLayout::push_front(QWidget* widget) {
  insert(0, widget);
}

void FlowLayout::clear() {
  // Take each item out before deleting its widget, so that the widget's
  // removal never meets a list entry still pointing at it.
  for (int i = m_items.size() - 1; i >= 0; --i) {
    QLayoutItem* item = takeAt(i);
    if (!item)
      continue;
    // Null for spacers and nested layouts, where this delete does nothing.
    delete item->widget();
    delete item;
  }
}

// Can still return -1 when neither the caller nor the parent supplies a value; doLayout then asks
// the item's widget.
int FlowLayout::horizontalSpacing() const {
  return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const {
  return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  return m_items.value(index, nullptr);
}

// Ownership passes to the caller. The null for an index out of range is also what ends the
// destructor's loop.
QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= m_items.size())
    return nullptr;
  return m_items.takeAt(index);
}

int FlowLayout::count() const {
  return m_items.size();
}

QSize FlowLayout::sizeHint() const {
  return minimumSize();
}

// Large enough for the largest single item, not for a whole row: items of 80x20 and 50x40 with
// margins of 9 give 80x40 plus 18 each way, so 98x58.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : m_items)
    size = size.expandedTo(item->minimumSize());
  // margin() is -1 when the four margins differ; that takes 2 off each side.
  size += QSize(2 * margin(), 2 * margin());
  return size;
}

Qt::Orientations FlowLayout::expandingDirections() const {
  return {};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  doLayout(rect, false);
}

bool FlowLayout::hasHeightForWidth() const {
  return true;
}

int FlowLayout::heightForWidth(int width) const {
  // The zero height is harmless, since wrapping looks at the width alone.
  return doLayout(QRect(0, 0, width, 0), true);
}

int FlowLayout::doLayout(const QRect& rect, bool testOnly) const {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  getContentsMargins(&left, &top, &right, &bottom);
  const QRect effective = rect.adjusted(left, top, -right, -bottom);
  int x = effective.x();
  int y = effective.y();
  int lineHeight = 0;

  for (QLayoutItem* item : m_items) {
    const QWidget* widget = item->widget();
    const QSize hint = item->sizeHint();
    int spaceX = horizontalSpacing();
    if (spaceX == -1) {
      // An item without a widget (spacer, nested layout) has no style to ask.
      spaceX = widget ? widget->style()->layoutSpacing(QSizePolicy::PushButton,
                                                       QSizePolicy::PushButton, Qt::Horizontal)
                      : 0;
    }
    int spaceY = verticalSpacing();
    if (spaceY == -1) {
      spaceY = widget ? widget->style()->layoutSpacing(QSizePolicy::PushButton,
                                                       QSizePolicy::PushButton, Qt::Vertical)
                      : 0;
    }
    int nextX = x + hint.width() + spaceX;
    // The trailing gap is left out of the test. With x from 0 to 99, items 40 wide and gaps of 10,
    // the second ends at 90 and stays, while the third would end at 140 and wraps. The lineHeight
    // check keeps an item wider than the row from wrapping before anything stands in that row.
    if (nextX - spaceX > effective.right() && lineHeight > 0) {
      x = effective.x();
      y = y + lineHeight + spaceY;
      nextX = x + hint.width() + spaceX;
      // Reset only after y has used it, so that the new row is measured by its own items.
      lineHeight = 0;
    }
    if (!testOnly)
      item->setGeometry(QRect(QPoint(x, y), hint));
    x = nextX;
    lineHeight = qMax(lineHeight, hint.height());
  }
  // y already includes the top margin and all finished rows; the last row and the bottom margin
  // are still to be added.
  return y + lineHeight - rect.y() + bottom;
}

int FlowLayout::smartSpacing(QStyle::PixelMetric pm) const {
  QObject* parentObject = parent();
  if (!parentObject)
    return -1;
  if (parentObject->isWidgetType()) {
    QWidget* pw = static_cast<QWidget*>(parentObject);
    return pw->style()->pixelMetric(pm, nullptr, pw);
  }
  // A layout's parent is either a widget or another layout, which makes this cast valid.
  return static_cast<QLayout*>(parentObject)->spacing();
}
