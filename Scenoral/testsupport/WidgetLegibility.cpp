#include "WidgetLegibility.h"

#include "WidgetText.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWidget>

#include <cstdlib>

namespace WidgetLegibility {

namespace {

// A mark stands out by this much grey level from the face's main colour.
constexpr int kContrast = 40;
// Marks smaller than this many pixels are taken for noise (antialiasing).
constexpr int kMinimumMark = 6;
// Text against its background, as the WCAG asks for body text (level AA).
constexpr double kLeastContrast = 4.5;

int grey(QRgb pixel) {
  return qGray(pixel) * qAlpha(pixel) / 255;
}

QRgb mostCommon(const QImage& image, const QRect& area) {
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      ++counts[image.pixel(x, y)];
  QRgb best = 0;
  int bestCount = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > bestCount) {
      best = it.key();
      bestCount = it.value();
    }
  }
  return best;
}

// The scroll area whose viewport the widget is, if any.
const QAbstractScrollArea* scrollAreaOfViewport(const QWidget* widget) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
  return area && area->viewport() == widget ? area : nullptr;
}

bool scrolls(const QScrollBar* bar) {
  return bar && bar->isVisible() && bar->maximum() > bar->minimum();
}

bool inLayout(const QLayout* layout, const QWidget* widget) {
  for (int i = 0; layout && i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget || inLayout(item->layout(), widget))
      return true;
  }
  return false;
}

// Laid out by its parent's layout, or the contents of a scroll area: the
// widgets a panel too small for them squeezes out. Widgets the code places
// by hand (the time cursor over its frame, an editor parked out of sight)
// are where their owner wants them.
bool placedByLayout(const QWidget* child) {
  const QWidget* parent = child->parentWidget();
  return inLayout(parent->layout(), child) || scrollAreaOfViewport(parent);
}

bool cutOff(const QWidget* child) {
  // A widget of no size (a drawing area with nothing to draw yet) shows
  // nothing that could be cut.
  if (!placedByLayout(child) || child->geometry().isEmpty())
    return false;
  const QWidget* parent = child->parentWidget();
  const QRect inside = parent->rect();
  const QRect place = child->geometry();
  if (inside.contains(place))
    return false;
  const QAbstractScrollArea* area = scrollAreaOfViewport(parent);
  if (!area)
    return true;
  const bool beyondX = place.left() < inside.left() || place.right() > inside.right();
  const bool beyondY = place.top() < inside.top() || place.bottom() > inside.bottom();
  return (beyondX && !scrolls(area->horizontalScrollBar())) ||
         (beyondY && !scrolls(area->verticalScrollBar()));
}

// Pictures a widget's own style sheet names that are not there.
QStringList missingPictures(const QWidget* widget) {
  static const QRegularExpression url(QStringLiteral(R"(url\(\s*([^)\s]+)\s*\))"));
  QStringList missing;
  auto it = url.globalMatch(widget->styleSheet());
  while (it.hasNext()) {
    const QString path = it.next().captured(1);
    if (!QFile::exists(path))
      missing << path;
  }
  return missing;
}

QString describe(const QWidget* widget) {
  const QRect g = widget->geometry();
  return QStringLiteral("%1 at %2,%3 %4x%5")
      .arg(PathOf(widget))
      .arg(g.x())
      .arg(g.y())
      .arg(g.width())
      .arg(g.height());
}

QString colourName(QRgb colour) {
  return QColor(colour).name();
}

// Each window drawn once for all the texts it shows.
class WindowPictures {
 public:
  const QImage& of(QWidget* window) {
    auto it = pictures_.find(window);
    if (it == pictures_.end())
      it = pictures_.insert(window, window->grab().toImage().convertToFormat(QImage::Format_RGB32));
    return it.value();
  }

 private:
  QHash<QWidget*, QImage> pictures_;
};

void textProblems(QWidget* widget, WindowPictures* pictures, QStringList* problems) {
  if (auto* edit = qobject_cast<QLineEdit*>(widget);
      edit && edit->isVisible() && WidgetText::PlaceholderCut(edit))
    *problems << QStringLiteral("placeholder cut: %1 \"%2\" needs %3 px, has %4")
                     .arg(PathOf(edit), edit->placeholderText())
                     .arg(edit->fontMetrics().horizontalAdvance(edit->placeholderText()))
                     .arg(WidgetText::LineEditTextRect(edit).width());
  for (const WidgetText::Area& area : WidgetText::Areas(widget)) {
    QWidget* window = area.owner->window();
    const QRect place(area.owner->mapTo(window, area.rect.topLeft()), area.rect.size());
    const WidgetText::Measure measure = WidgetText::MeasureArea(pictures->of(window), place);
    if (measure.ratio >= kLeastContrast)
      continue;
    *problems << QStringLiteral("low contrast %1:1: %2 \"%3\" (%4 on %5)")
                     .arg(measure.ratio, 0, 'f', 2)
                     .arg(PathOf(widget), area.text.left(40), colourName(measure.text),
                          colourName(measure.background));
  }
}

}  // namespace

bool IsBlank(QAbstractButton* button) {
  if (!button->text().trimmed().isEmpty())
    return false;
  // The corner of a table selects it all, as in every table: it carries no
  // mark anywhere.
  if (button->inherits("QTableCornerButton"))
    return false;
  // Drawn in its window, over the backgrounds of the widgets it sits on.
  QWidget* window = button->window();
  const QRect place(button->mapTo(window, QPoint(0, 0)), button->size());
  const QImage face = window->grab(place).toImage().convertToFormat(QImage::Format_ARGB32);
  if (face.isNull())
    return true;
  // Leave out the frame: a border alone does not tell what a button does.
  QRect area = face.rect();
  if (area.width() > 8 && area.height() > 8)
    area.adjust(2, 2, -2, -2);
  const int background = grey(mostCommon(face, area));
  int marks = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (std::abs(grey(face.pixel(x, y)) - background) >= kContrast)
        ++marks;
  return marks < kMinimumMark;
}

QStringList Problems(QWidget* window) {
  QStringList problems;
  WindowPictures pictures;
  for (const QString& path : missingPictures(window))
    problems << QStringLiteral("missing picture: %1 in %2").arg(path, PathOf(window));
  textProblems(window, &pictures, &problems);
  for (QWidget* child : window->findChildren<QWidget*>()) {
    for (const QString& path : missingPictures(child))
      problems << QStringLiteral("missing picture: %1 in %2").arg(path, PathOf(child));
    if (!child->isVisible())
      continue;
    // Menus and popups open over the window are read like the window.
    textProblems(child, &pictures, &problems);
    if (child->isWindow())
      continue;
    QWidget* parent = child->parentWidget();
    if (!parent || !parent->isVisible())
      continue;
    if (auto* button = qobject_cast<QAbstractButton*>(child); button && IsBlank(button))
      problems << QStringLiteral("blank button: ") + describe(child);
    if (cutOff(child))
      problems << QStringLiteral("cut off: %1 in %2 of %3x%4")
                      .arg(describe(child), PathOf(parent))
                      .arg(parent->width())
                      .arg(parent->height());
  }
  return problems;
}

QString PathOf(const QWidget* widget) {
  QStringList names;
  for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
    const QString name = w->objectName();
    names.prepend(name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name);
  }
  return names.join(QLatin1Char('/'));
}

}  // namespace WidgetLegibility
