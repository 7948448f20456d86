/*
 * Finds where a widget draws its readable text and measures how far the text's colour stands out
 * from what is behind it. Areas() picks a branch by widget type, whose helper asks the style for a
 * rectangle or works one out, and add() keeps it if it holds words and enough of it is visible. An
 * area's rectangle is in the coordinates of its owner, the viewport for scrolling views, so a
 * caller has to map it to the picture before giving it to MeasureArea(). That one works on pixels
 * alone and knows nothing of widgets.
 */
#include "WidgetText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace WidgetText {

namespace {

// Rows of an item view looked at; the rest repeat the same look.
constexpr int kMostItems = 200;
// QLineEdit's own room around its text.
constexpr int kLineEditMarginX = 2;
// Room a menu keeps on the left of an entry's text for its icon.
constexpr int kMenuIconColumn = 24;
// Room a menu keeps on the right of an entry for the arrow of a submenu.
constexpr int kMenuArrowColumn = 20;

// Turns an sRGB value of 0 to 255 into linear light: a straight line near black, a power curve
// above. 128 becomes about 0.22, not 0.5.
double channel(int value) {
  const double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored.
double luminance(QRgb colour) {
  return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
         0.0722 * channel(qBlue(colour));
}

// Separators (":", "/", "*", brackets) carry nothing to read, and their
// thin strokes never reach the text's full colour on the screen.
bool hasWords(const QString& text) {
  // An empty text has no such character either, so callers may pass one without checking.
  return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The rectangle has to be in the owner's coordinates, as it is cut with the owner's visible
// region.
void add(QVector<Area>* areas, const QString& text, const QRect& rect, const QWidget* owner) {
  if (!hasWords(text))
    return;
  // Only what can be seen of the widget: a row scrolled away or a label
  // under a sibling draws nothing there.
  // Half of it at least: a row scrolled mostly away is read once scrolled in.
  const QRect visible = rect & owner->visibleRegion().boundingRect();
  // Of a row 20 pixels high, 10 visible ones are enough and 9 are not. An empty rectangle ends
  // here too, which helpers use to say that no text is drawn.
  if (visible.width() < 3 || visible.height() < 3 || visible.height() * 2 < rect.height())
    return;
  areas->append({text, visible, owner});
}

// Where a label's text stands within it, for plain text; the whole label
// for rich text.
QRect labelRect(const QLabel* label) {
  const int margin = label->margin();
  const QRect contents = label->contentsRect().adjusted(margin, margin, -margin, -margin);
  // With AutoText the label decides by its content, so the same test is made here.
  if (label->textFormat() == Qt::RichText ||
      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
    return contents;
  const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
  const QSize size = label->fontMetrics().boundingRect(contents, flags, label->text()).size();
  // The size is capped by the contents, so a text too long for its label does not give a rectangle
  // far outside it.
  return QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                             size.boundedTo(contents.size()), contents)
      .adjusted(-1, -1, 1, 1);
}

// initFrom() fills in just what all widgets share, such as state, rectangle and font; caption,
// icon and features must be added for the style to lay out the button.
QStyleOptionButton buttonOption(const QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  if (const auto* push = qobject_cast<const QPushButton*>(button)) {
    if (push->isFlat())
      option.features |= QStyleOptionButton::Flat;
    if (push->menu())
      option.features |= QStyleOptionButton::HasMenu;
  }
  return option;
}

// The caption of a button, beside its icon: both are centred together.
QRect buttonTextRect(const QAbstractButton* button) {
  const QStyleOptionButton option = buttonOption(button);
  QStyle* style = button->style();
  if (qobject_cast<const QCheckBox*>(button))
    return style->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
  if (qobject_cast<const QRadioButton*>(button))
    return style->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
  if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
    QRect rect = button->rect();
    // Without an icon the text has the whole button, whatever the button style says.
    if (option.icon.isNull())
      return rect;
    switch (tool->toolButtonStyle()) {
      case Qt::ToolButtonIconOnly:
        // The caption is set but not drawn; add() drops the empty rectangle.
        return QRect();
      case Qt::ToolButtonTextUnderIcon:
        rect.setTop(rect.top() + option.iconSize.height());
        return rect;
      default:
        rect.setLeft(rect.left() + option.iconSize.width());
        return rect;
    }
  }
  const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  // Icon and caption are centred as one block and the icon's part is then cut off. With a 16 pixel
  // icon and 60 pixels of text the block is 80 wide; in contents 200 wide it starts at 60 and the
  // text at 80.
  const int iconWidth = option.icon.isNull() ? 0 : option.iconSize.width() + 4;
  const QSize textSize(button->fontMetrics().horizontalAdvance(option.text) + iconWidth,
                       button->fontMetrics().height());
  QRect text = QStyle::alignedRect(button->layoutDirection(), Qt::AlignCenter, textSize, contents);
  text.setLeft(text.left() + iconWidth);
  return text.adjusted(-1, -1, 1, 1) & contents;
}

QRect comboTextRect(const QComboBox* combo) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.frame = combo->hasFrame();
  option.currentText = combo->currentText();
  // With no current item the index is -1 and the icon is null, so nothing is taken off the left.
  option.currentIcon = combo->itemIcon(combo->currentIndex());
  option.iconSize = combo->iconSize();
  option.subControls = QStyle::SC_All;
  QRect rect = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                              QStyle::SC_ComboBoxEditField, combo);
  if (!option.currentIcon.isNull())
    rect.setLeft(rect.left() + option.iconSize.width() + 4);
  return rect;
}

QRect groupBoxTitleRect(const QGroupBox* box) {
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.lineWidth = 1;
  option.textAlignment = box->alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  // The style leaves room for the check box only when it is listed, and the title's place shifts
  // with it.
  if (box->isCheckable())
    option.subControls |= QStyle::SC_GroupBoxCheckBox;
  return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

void headerAreas(const QHeaderView* header, QVector<Area>* areas) {
  const QAbstractItemModel* model = header->model();
  if (!model)
    return;
  const QWidget* viewport = header->viewport();
  // Sections are counted by logical index, which the calls below expect, so the order a user
  // dragged them into does not matter.
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section))
      continue;
    // The position includes scrolling and may be negative; add() drops a section that is out of
    // sight.
    const int position = header->sectionViewportPosition(section);
    const int size = header->sectionSize(section);
    QRect rect = header->orientation() == Qt::Horizontal
                     ? QRect(position, 0, size, viewport->height())
                     : QRect(0, position, viewport->width(), size);
    // Keeps the sort arrow out of the measured text. The strip comes off every section, not just
    // the sorted one.
    if (header->isSortIndicatorShown() && header->orientation() == Qt::Horizontal)
      rect.setRight(rect.right() - 16);
    add(areas, model->headerData(section, header->orientation()).toString(),
        rect.adjusted(2, 2, -2, -2), viewport);
  }
}

// The text part of an item: beside its picture in a list or tree, below it
// in an icon grid.
QRect itemTextRect(const QAbstractItemView* view, const QModelIndex& index) {
  QRect rect = view->visualRect(index);
  if (index.data(Qt::DecorationRole).isNull())
    return rect.adjusted(1, 1, -1, -1);
  QSize icon = view->iconSize();
  // A view without an icon size of its own gives an invalid one; 16 pixels stand in for it. Beside
  // such an icon the text starts 23 pixels from the item's left: 16, a gap of 6 and the border of
  // 1.
  if (!icon.isValid())
    icon = QSize(16, 16);
  const auto* list = qobject_cast<const QListView*>(view);
  if (list && list->viewMode() == QListView::IconMode)
    rect.setTop(rect.top() + icon.height() + 2);
  else
    rect.setLeft(rect.left() + icon.width() + 6);
  return rect.adjusted(1, 1, -1, -1);
}

// Walks the rows under parent and goes down into expanded tree branches. The budget is shared
// through the pointer by all levels, so a deep tree cannot exceed it level by level.
void itemAreas(const QAbstractItemView* view, const QModelIndex& parent, QVector<Area>* areas,
               int* budget) {
  const QAbstractItemModel* model = view->model();
  const auto* tree = qobject_cast<const QTreeView*>(view);
  const QRect viewport = view->viewport()->rect();
  // The budget is checked once per row but spent per cell, so a row begun is finished and the
  // count may drop below zero.
  for (int row = 0; row < model->rowCount(parent) && *budget > 0; ++row) {
    for (int column = 0; column < model->columnCount(parent); ++column) {
      const QModelIndex index = model->index(row, column, parent);
      // Disabled items are left out, and a widget set on an index covers the item's own text.
      if (!(model->flags(index) & Qt::ItemIsEnabled) || view->indexWidget(index))
        continue;
      const QRect rect = view->visualRect(index);
      // Cells out of sight cost nothing, so a view scrolled far down still gets its visible rows
      // read.
      if (!rect.intersects(viewport))
        continue;
      --*budget;
      add(areas, index.data(Qt::DisplayRole).toString(), itemTextRect(view, index) & viewport,
          view->viewport());
    }
    // Children hang from the first column's index; any other column would not give the branch.
    const QModelIndex first = model->index(row, 0, parent);
    if (tree && tree->isExpanded(first))
      itemAreas(view, first, areas, budget);
  }
}

void menuAreas(const QMenu* menu, QVector<Area>* areas) {
  for (QAction* action : menu->actions()) {
    if (!action->isVisible() || !action->isEnabled() || action->isSeparator())
      continue;
    QRect rect = menu->actionGeometry(action);
    if (!action->icon().isNull())
      rect.setLeft(rect.left() + kMenuIconColumn);
    if (action->menu())
      rect.setRight(rect.right() - kMenuArrowColumn);
    // iconText() comes without the mnemonic's ampersand, closer to what the menu shows than
    // text().
    add(areas, action->iconText(), rect.adjusted(1, 1, -1, -1), menu);
  }
}

void tabAreas(const QTabBar* bar, QVector<Area>* areas) {
  for (int i = 0; i < bar->count(); ++i) {
    if (!bar->isTabEnabled(i))
      continue;
    QRect rect = bar->tabRect(i).adjusted(2, 2, -2, -2);
    // With a 16 pixel icon the text starts 22 pixels from the tab's left edge: 2, 16 and a gap of
    // 4.
    if (!bar->tabIcon(i).isNull())
      rect.setLeft(rect.left() + bar->iconSize().width() + 4);
    add(areas, bar->tabText(i), rect, bar);
  }
}

}  // namespace

QVector<Area> Areas(QWidget* widget) {
  QVector<Area> areas;
  // isVisible() also needs every ancestor shown, so a widget on a hidden page gives no areas.
  if (!widget->isVisible() || !widget->isEnabled())
    return areas;
  if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
    menuAreas(menu, &areas);
  } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    add(&areas, label->text(), labelRect(label), label);
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    add(&areas, button->text(), buttonTextRect(button), button);
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
    // displayText() is what the field draws, so a password field gives its mask and not its
    // content.
    const QString shown = edit->text().isEmpty() ? edit->placeholderText() : edit->displayText();
    add(&areas, shown, LineEditTextRect(edit), edit);
  } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
    // An editable one shows its text in its line edit, looked at on its own.
    if (!combo->isEditable())
      add(&areas, combo->currentText(), comboTextRect(combo), combo);
  } else if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
    // Has to come before the item view branch: QHeaderView derives from QAbstractItemView and
    // would be caught there.
    headerAreas(header, &areas);
  } else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
    int budget = kMostItems;
    if (view->model())
      itemAreas(view, view->rootIndex(), &areas, &budget);
  } else if (const auto* bar = qobject_cast<const QTabBar*>(widget)) {
    tabAreas(bar, &areas);
  } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
    add(&areas, box->title(), groupBoxTitleRect(box), box);
  } else if (const auto* text = qobject_cast<const QTextEdit*>(widget)) {
    // The whole viewport is one area, and the text given with it includes the parts scrolled away.
    add(&areas, text->toPlainText(), text->viewport()->rect().adjusted(2, 2, -2, -2),
        text->viewport());
  } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
    add(&areas, plain->toPlainText(), plain->viewport()->rect().adjusted(2, 2, -2, -2),
        plain->viewport());
  }
  return areas;
}

// The order of the arguments does not matter. Equal colours give 1, black and white (1 + 0.05) /
// (0 + 0.05) = 21.
double ContrastRatio(QRgb a, QRgb b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Measure MeasureArea(const QImage& image, const QRect& area) {
  Measure measure;
  // An area wholly outside the picture returns a Measure with its default values.
  const QRect inside = area & image.rect();
  if (inside.isEmpty())
    return measure;
  QHash<QRgb, int> counts;
  // Alpha is forced to opaque, so colours that differ in nothing else are counted together.
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      ++counts[image.pixel(x, y) | 0xff000000u];
  // The most frequent colour is taken as the background, which holds while the strokes cover less
  // than the space around them. On a tie the hash order decides.
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) {
      most = it.value();
      measure.background = it.key();
    }
  }
  // In an area of a single colour, text and background come out the same.
  measure.text = measure.background;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    // The colour furthest from the background counts as the text's, however few pixels have it. On
    // white, strokes of grey 118 reach about 4.54 and their softened edges of grey 200 about 1.67,
    // so the edges do not lower the result.
    const double ratio = ContrastRatio(it.key(), measure.background);
    if (ratio > measure.ratio) {
      measure.ratio = ratio;
      measure.text = it.key();
    }
  }
  return measure;
}

QRect LineEditTextRect(const QLineEdit* edit) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  // The frame width is part of what the style takes off; a field without a frame must pass 0 or
  // its text area comes out too narrow.
  option.lineWidth = edit->hasFrame()
                         ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                         : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  if (edit->isReadOnly())
    option.state |= QStyle::State_ReadOnly;
  option.features = QStyleOptionFrame::None;
  QRect rect = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  // The style is not told of the text margins, so they are taken off here. Contents 100 wide with
  // margins of 5 on both sides leave 86 after QLineEdit's own 2 on each side.
  rect = rect.marginsRemoved(edit->textMargins());
  return rect.adjusted(kLineEditMarginX, 0, -kLineEditMarginX, 0);
}

bool PlaceholderCut(const QLineEdit* edit) {
  // A field with text in it does not draw its placeholder, so nothing can be cut.
  if (!edit->text().isEmpty() || edit->placeholderText().isEmpty())
    return false;
  // A placeholder exactly as wide as the field still fits.
  return edit->fontMetrics().horizontalAdvance(edit->placeholderText()) >
         LineEditTextRect(edit).width();
}

}  // namespace WidgetText
