#pragma once

#include <QFont>
#include <QImage>
#include <QRect>

class ZnCGImageGenerator;

// What the marquee and the screen stage share: a strip of row images that
// scrolls along one axis of the layer, entering at the far edge and, with
// loop on, followed directly by its own start again.
class StripPainter {
 public:
  virtual ~StripPainter();

  // Taken at each start of the display; the scroll starts over.
  void prepare(const QRect& area, const QFont& font, bool loop, ZnCGImageGenerator* generator);
  virtual void paint(QImage& target) = 0;

 protected:
  explicit StripPainter(Qt::Orientation axis);

  // The layer's length along the axis.
  int extent() const;
  // Draws the visible length of the strip, from the offset, at the far end
  // of the axis.
  void drawEntering(QImage& target, int visible);
  // The same, then what the window shows past the strip's end is its start
  // again; the offset starts over once the window lies past the end.
  void drawLooped(QImage& target, int visible);

  QRect area_;
  QFont font_;
  bool loop_ = false;
  int offset_ = 0;
  int entry_ = 0;
  int loopExtent_ = 0;
  // Smaller of two spaces and one CJK character in the font.
  int gap_ = 0;
  // One line of the font with its usual leading.
  int lineStep_ = 0;
  ZnCGImageGenerator* generator_ = nullptr;

 private:
  QRect span(int start, int length) const;
  int lengthOf(const QRect& r) const;
  QImage compose(QRect& source);
  // The parts never overlap: each is copied into its place.
  static void put(QImage& target, const QRect& window, const QImage& part);

  Qt::Orientation axis_;
};
