#pragma once

#include <QList>
#include <QPolygon>
#include <map>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

class QTimer;

// Frame ruler of 0 to 100 frames with a play head and sign markers. Used
// only inside ZnTrackSettingWidget.
class ZnScaleWidget : public QwtScaleWidget {
  Q_OBJECT
 public:
  enum PlayMode { NormalPlay = 0, LoopPlay = 1, Stopped = 2 };

  explicit ZnScaleWidget(QwtScaleDraw::Alignment alignment, QWidget* parent = nullptr);

  int currentFrame() const { return m_currentFrame; }
  int playMode() const { return m_playMode; }
  // Pixel of a frame on the scale, and the frame under a pixel.
  int frameToPixel(int frame) const;
  int pixelToFrame(int x) const;
  QList<int> signs() const;
  QPolygon playHead() const { return m_playHead; }

  void setSigns(const QList<int>& frames);
  void removeCurrentSign();
  void removeAllSigns();
  void normalPlay();
  void loopPlay();
  void stopPlay();
  void backPlay();
  void forwardPlay();
  void updatePlayHead();

 signals:
  void updateFrameNum(int frameNum);
  void valueChanged(int value);

 public slots:
  void startPlay();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPolygon signMarker(int frame) const;
  void announceSpan();

  std::map<int, QPolygon> m_signs;
  bool m_pressed = false;
  int m_currentFrame = 0;
  QPolygon m_playHead;
  QTimer* m_playTimer = nullptr;
  int m_playMode = Stopped;
};
