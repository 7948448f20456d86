#pragma once

#include <QPixmap>
#include <QWidget>

class ZnClipingDlg;

// The crop surface of the channel dialog: one pixel per source pixel, the
// channel placeholder as background, and while cropping a blue selection
// the user draws or drags with the mouse.
class ZnPaintWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ZnPaintWidget(QWidget* parent = nullptr);

  void setCroppingEnabled(bool on);
  bool croppingEnabled() const { return cropping_; }
  void setSelectionRect(const QRect& rect);
  QRect selectionRect() const;
  void setResolution(const QSize& size);

  // The placeholder picture of a channel: green with a large light "A".
  static QPixmap channelPlaceholder();

 signals:
  void signalClipingRect(QRect rect);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool drawing_ = false;
  bool moving_ = false;
  QPoint pressPoint_;
  bool cropping_ = false;
  ZnClipingDlg* selection_;
  QPixmap picture_;
};
