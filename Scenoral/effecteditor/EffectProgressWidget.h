#pragma once

#include <QLineF>
#include <QVector>
#include <QWidget>

// The bar under a keyframe track: anchors on a line, one segment per
// keyframe, each segment's width its share of the effect's duration. The
// first anchor stays at the left edge, the last at the right edge; the user
// selects a keyframe by its closing anchor and drags inner anchors.
class EffectProgressWidget : public QWidget {
  Q_OBJECT

 public:
  EffectProgressWidget(int width, int height, QWidget* parent = nullptr);

  // Accepted only within [6, width].
  void SetMargin(int margin);
  // A keyframe at the right end, room made by pushing anchors left; false
  // (and nothing changed) when there is no room.
  bool AddAnchor();
  // Neither the first nor the last anchor can go.
  bool DeleteAnchor(int index);
  int GetCurrentIndex() const { return currentIndex_; }
  bool IsEndAnchor(int index) const;
  // One fraction of the width per segment of positive width.
  QVector<double> GetPercents() const;
  // Rebuilds the anchors from shares; the last anchor becomes current.
  void SetPercents(const QVector<double>& shares);

  int anchorCount() const { return anchors_.size(); }
  double anchorX(int index) const { return anchors_.at(index).x1(); }

 signals:
  void anchorClickd(int index);
  // Declared for listeners of drags; nothing emits it.
  void anchorMoved(int pos, double pre, double bak);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool MakeRoom(int position, double x, int level);
  QLineF lineAt(double x) const { return QLineF(x, 0, x, height_); }

  int width_;
  int height_;
  QVector<QLineF> anchors_;
  bool dragging_ = false;
  int currentIndex_ = 1;
  int dragLower_ = 0;
  int dragUpper_ = 0;
  int margin_ = 6;
};
