#pragma once

#include <QRect>
#include <QWidget>

#include "ZnUIUtility_global.h"

// Frameless widget moved by dragging its inside and resized by dragging its
// edges and corners. Subclasses put their content into its vertical layout.
class ZNUIUTILITY_EXPORT ZnCustomRangeWidget : public QWidget {
  Q_OBJECT
 public:
  enum ResizeRegion {
    None = 0,
    Top = 1,
    TopRight = 2,
    Right = 3,
    BottomRight = 4,
    Bottom = 5,
    BottomLeft = 6,
    Left = 7,
    TopLeft = 8,
  };

  explicit ZnCustomRangeWidget(QWidget* parent = nullptr);

 signals:
  // true when a resize starts, false at the end of every gesture.
  void startResizeMove(bool start);

 protected:
  void setCanMoveResize(bool can) { m_canMoveResize = can; }

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  ResizeRegion getResizeRegion(const QPoint& pos) const;
  void setResizeCursor(ResizeRegion region);
  void handleResize();
  void moveWith(const QPoint& globalPos);

  bool m_leftPressed = false;
  bool m_moving = false;
  QPoint m_pressPos;
  QPoint m_pressGlobalPos;
  ResizeRegion m_resizeRegion = None;
  QRect m_pressRect;
  bool m_canMoveResize = true;
};
