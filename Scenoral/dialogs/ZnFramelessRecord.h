#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>

class QEvent;
class QMouseEvent;
class QRubberBand;
class QWidget;

// The switches of one ZnFramelessHelper, read by its records on every event.
struct ZnFramelessSwitches {
  bool movable = true;
  bool resizable = true;
  bool rubberBandOnResize = false;
  bool rubberBandOnMove = false;
};

// Where a global point lies on the resize band of a frame rectangle.
struct ZnEdgeSet {
  bool onEdges = false;
  bool left = false;
  bool right = false;
  bool top = false;
  bool bottom = false;
  bool topLeft = false;
  bool bottomLeft = false;
  bool topRight = false;
  bool bottomRight = false;

  void reset() { *this = ZnEdgeSet(); }
  // Bands are border + 1 pixels deep; the right and bottom ones reach one
  // pixel beyond the frame rectangle.
  void update(const QPoint& global, const QRect& frame, int border);
};

// What a ZnFramelessHelper keeps for one watched widget: the drag in
// progress and the flags to give back when the widget is let go.
class ZnFramelessRecord {
 public:
  ZnFramelessRecord(const ZnFramelessSwitches& switches, QWidget* widget);
  ~ZnFramelessRecord();
  ZnFramelessRecord(const ZnFramelessRecord&) = delete;
  ZnFramelessRecord& operator=(const ZnFramelessRecord&) = delete;

  // True when the event must not reach the widget.
  bool handleEvent(QEvent* event);
  // Makes or drops the rubber band as the switches now ask.
  void updateRubberBand();
  // The widget went away: nothing of it may be touched any more.
  void forgetWidget() { widget_ = nullptr; }

  QWidget* widget() const { return widget_; }
  QRubberBand* rubberBand() const { return rubberBand_; }

 private:
  bool handlePress(QMouseEvent* event);
  void handleRelease(QMouseEvent* event);
  void handleMove(const QPoint& global);
  void moveTo(const QPoint& global);
  void resizeTo(const QPoint& global);
  void updateCursor(const QPoint& global);
  // The widget's frame in global coordinates and its placement from them:
  // a child widget's own geometry is in its parent's coordinates.
  QRect globalFrame() const;
  void setGlobalGeometry(const QRect& frame);

  const ZnFramelessSwitches& switches_;
  QRubberBand* rubberBand_ = nullptr;
  QWidget* widget_ = nullptr;
  QPoint dragOffset_;
  ZnEdgeSet pressEdges_;
  ZnEdgeSet hoverEdges_;
  bool leftPressed_ = false;
  bool cursorChanged_ = false;
  bool pressedInTitle_ = false;
  Qt::WindowFlags savedFlags_;
};
