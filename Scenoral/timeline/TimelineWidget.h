#pragma once

#include <qwt_scale_div.h>

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollBar;
class QTimer;
class ZnCG;
class ZnCartoon;
class ZnTimeLineDrawScrollArea;
class ZnTimeLineDrawWidget;
class previewWidget;

namespace ZnScenoral {

class ZnTimelineWidgetScaleDraw;

// The timeline of one page: time ruler, rows and a horizontal scroll bar,
// with the preview cursor over ruler and rows. It owns the visible frame
// window (zoom and scroll). The current frame belongs to the page: the ruler,
// Left and Right set the page's tick, and the cursor follows the tick the
// page reports back.
class TimelineWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRulerHeight = 35;
  static constexpr qint64 kMinimumTotal = 350;
  static constexpr qint64 kBaseFrames = 50;

  explicit TimelineWidget(QWidget* parent = nullptr);
  ~TimelineWidget() override;

  void setCG(ZnCG* page);
  void selectCartoons(const QList<ZnCartoon*>& cartoons);
  void setRowsScrollValue(int px);
  void resetTick();

  qint64 firstFrame() const { return firstFrame_; }
  qint64 visibleFrames() const { return visibleFrames_; }
  qint64 totalFrames() const { return totalFrames_; }
  qint64 currentFrame() const { return currentFrame_; }
  double zoomLevel() const { return zoomLevel_; }
  int fps() const { return fps_; }
  ZnTimelineWidgetScaleDraw* ruler() const { return ruler_; }
  ZnTimeLineDrawWidget* rowsView() const { return rows_; }
  ZnTimeLineDrawScrollArea* rowsArea() const { return rowsArea_; }
  QScrollBar* scrollBar() const { return scrollBar_; }
  previewWidget* cursorWidget() const { return cursor_; }

 signals:
  void SignalCurrentFrame(int frame_num);
  void SignalStopPreview();

 public slots:
  void SlotValueChanged(int value);
  void slotMouseMove();
  void SlotStartMove(bool right);
  void SlotStopMove();
  void SlotCurrentValueChanged(int difValue);
  void SlotMaxValueChanged(int value);
  void SlotCGTickUpdate(qlonglong tick);
  void SlotLeftOrRightKey(int step);
  void SlotPlusOrMinus(int step);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void updateScrollRange();
  void updateScaleDiv();
  void updatePreviewCursor();
  void showWindow();
  void seekToDragPosition();
  double framesPerPixel() const;
  void setPageTick(qint64 ms);

  ZnTimelineWidgetScaleDraw* ruler_ = nullptr;
  ZnTimeLineDrawWidget* rows_ = nullptr;
  ZnTimeLineDrawScrollArea* rowsArea_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  QTimer* scrubTimer_ = nullptr;
  QPointer<ZnCG> page_;
  int majorStepLimit_ = 70;
  int minorStepLimit_ = 5;
  QwtScaleDiv scaleDiv_;
  double zoomLevel_ = 3.0;
  qint64 totalFrames_ = kMinimumTotal;
  qint64 visibleFrames_ = 200;
  qint64 firstFrame_ = 0;
  previewWidget* cursor_ = nullptr;
  qint64 currentFrame_ = 0;
  double msPerFrame_ = 0.0;
  int fps_ = 0;
  bool scrubbing_ = false;
  int pressX_ = 0;
  int lastX_ = 0;
  int pressFirstFrame_ = 0;
  qint64 accumulatedDx_ = 0;
  int scrubDirection_ = 0;
};

}  // namespace ZnScenoral
