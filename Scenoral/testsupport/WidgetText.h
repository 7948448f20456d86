#pragma once

#include <QRect>
#include <QRgb>
#include <QString>
#include <QVector>

class QImage;
class QLineEdit;
class QWidget;

// Where a widget draws the texts an operator reads, and how well they stand
// out from what they are drawn on, measured on the pixels as shown.
namespace WidgetText {

struct Area {
  QString text;
  // In the coordinates of `owner` (the widget itself, or the viewport its
  // items are drawn in), clipped to what is visible of it.
  QRect rect;
  const QWidget* owner = nullptr;
};

// The texts of a visible, enabled widget: a label's text, a button's or
// check box's caption, a line edit's text or placeholder, a drop-down's
// current text, the rows and header sections of item views, tab captions,
// a group box's title, a text editor's page and an open menu's entries.
// Disabled widgets and entries give none, nor do texts without a letter or
// digit.
QVector<Area> Areas(QWidget* widget);

// The contrast ratio of two colours as the WCAG defines it, 1 to 21.
double ContrastRatio(QRgb a, QRgb b);

struct Measure {
  QRgb background = 0;
  QRgb text = 0;
  double ratio = 1.0;
};
// The area's most common colour taken for the background, and its pixel of
// highest contrast to it for the text.
Measure MeasureArea(const QImage& image, const QRect& area);

// Where a line edit draws its text, in its own coordinates.
QRect LineEditTextRect(const QLineEdit* edit);

// Whether the placeholder of an empty line edit is wider than the room it
// has, and so shown cut.
bool PlaceholderCut(const QLineEdit* edit);

}  // namespace WidgetText
