#pragma once

#include <QPixmap>
#include <QWidget>

class ZnClipingDlg;

// The crop surface of the channel dialog: the channel's source fitted into
// the room it is given, keeping its aspect ratio (one pixel per source pixel
// until it is given room), the channel placeholder as background, and while
// cropping a blue selection the user draws or drags with the mouse. The
// selection is kept, set and reported in source pixels.
class ZnPaintWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ZnPaintWidget(QWidget* parent = nullptr);

  void setCroppingEnabled(bool on);
  bool croppingEnabled() const { return cropping_; }
  void setSelectionRect(const QRect& rect);
  QRect selectionRect() const { return selected_; }
  void setResolution(const QSize& size);
  QSize resolution() const { return source_; }
  // The largest size the surface may take.
  void setRoom(const QSize& room);
  // Surface pixels per source pixel.
  double scale() const { return scale_; }

  // The placeholder picture of a channel: green with a large light "A".
  static QPixmap channelPlaceholder();

 signals:
  void signalClipingRect(QRect rect);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void layOut();
  void placeSelection();
  QPoint toSource(const QPoint& surfacePoint) const;

  bool drawing_ = false;
  bool moving_ = false;
  QPoint pressPoint_;
  bool cropping_ = false;
  ZnClipingDlg* selection_;
  QPixmap picture_;
  QSize source_{0, 0};
  QSize room_;
  double scale_ = 1.0;
  QRect selected_;         // source pixels
  QRect selectedAtPress_;  // source pixels
};
