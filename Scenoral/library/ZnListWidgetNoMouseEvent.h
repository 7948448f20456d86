#pragma once

#include <QListWidget>

// A list that leaves presses within 5 pixels of its right and bottom edges,
// and of its left edge plus its distance from its parent's left, to its parent, with the moves and
// the release that follow: there the window's border is grabbed for resizing, not a row.
class ZnListWidgetNoMouseEvent : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kEdge = 5;

  explicit ZnListWidgetNoMouseEvent(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool inEdgeZone(const QMouseEvent* event) const;

  bool pressedAtEdge_ = false;
};
