#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;
class QWidget;

// What an operator would find wrong on a window as shown: buttons that draw
// nothing to recognise them by, widgets cut off by the widget they sit in,
// and text that does not stand out from what it is drawn on.
namespace WidgetLegibility {

// A button without text whose face shows no mark (icon or style-sheet
// picture) standing out from its background.
bool IsBlank(QAbstractButton* button);

// Every visible button of the window that is blank; every visible widget
// laid out by its parent's layout that lies partly outside that parent;
// every picture a style sheet of the window or its widgets names that is
// not there; every text (WidgetText::Areas) of the window, its widgets and
// its open menus that stands out from its background by less than 4.5:1;
// every placeholder wider than its field. Children of a scroll area's
// viewport may extend beyond it in a direction it scrolls; a scroll bar
// that is hidden or switched off scrolls nothing.
QStringList Problems(QWidget* window);

// The widget's place in its window, by object names (class names where a
// widget has none), for messages.
QString PathOf(const QWidget* widget);

}  // namespace WidgetLegibility
