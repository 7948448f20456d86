#pragma once

#include <qwt_scale_div.h>

#include <QRectF>
#include <QString>
#include <QWidget>

namespace ZnScenoral {

class TimelineWidget;

// The timeline's time ruler: the ticks of the visible frame window with
// their labels, as wide as the rows below it. Presses go through to the
// timeline.
class ZnTimelineWidgetScaleDraw : public QWidget {
  Q_OBJECT

 public:
  explicit ZnTimelineWidgetScaleDraw(TimelineWidget* timeline);

  void setScaleDiv(const QwtScaleDiv& division);
  void setRulerWidth(int width);
  const QwtScaleDiv& scaleDiv() const { return division_; }
  int rulerWidth() const { return rulerWidth_; }
  // The label of a major tick at frame t: frames while fewer than 400 are
  // shown, else a timecode on whole tens of frames; empty when unlabelled.
  QString labelText(double t) const;
  // Where the label of the major tick at frame t is drawn: a little left of
  // its tick, but never left of the ruler's edge, where it would be cut.
  QRectF labelRect(double t) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void recompute();
  // Draws the label unless it would run into the one drawn before, whose
  // right edge *end holds; *end moves past a label drawn.
  void drawLabel(class QPainter& painter, double t, double* end) const;

  QString suffix_ = QStringLiteral("f");
  QwtScaleDiv division_;
  TimelineWidget* timeline_;
  double pixelsPerFrame_ = 0.0;
  int rulerWidth_ = 0;
};

}  // namespace ZnScenoral
