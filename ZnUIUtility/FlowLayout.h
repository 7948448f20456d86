#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

#include "ZnUIUtility_global.h"

// Places its items left to right in list order and wraps to a new row when
// the next item would pass the right edge. Height depends on width.
class ZNUIUTILITY_EXPORT FlowLayout : public QLayout {
 public:
  FlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
  explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  void insertItem(int index, QLayoutItem* item);
  // Adopts the widget into the parent widget; shows at the next layout pass.
  void insert(int index, QWidget* widget);
  void push_front(QWidget* widget);
  // Removes every item and deletes the items' widgets.
  void clear();

  int horizontalSpacing() const;
  int verticalSpacing() const;
  void setHorizontalSpacing(int spacing) { m_hSpace = spacing; }

  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override;
  void setGeometry(const QRect& rect) override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 private:
  int doLayout(const QRect& rect, bool testOnly) const;
  int smartSpacing(QStyle::PixelMetric pm) const;

  QList<QLayoutItem*> m_items;
  int m_hSpace;
  int m_vSpace;
};
