#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;
class QWidget;

// What an operator would find wrong on a window as shown: buttons that draw
// nothing to recognise them by, and widgets cut off by the widget they sit in.
namespace WidgetLegibility {

// A button without text whose face shows no mark (icon or style-sheet
// picture) standing out from its background.
bool IsBlank(QAbstractButton* button);

// Every visible button of the window that is blank, every visible widget
// laid out by its parent's layout that lies partly outside that parent, and
// every picture a style sheet of the window or its widgets names that is
// not there. Children of a scroll
// area's viewport may extend beyond it in a direction it scrolls; a
// scroll bar that is hidden or switched off scrolls nothing.
QStringList Problems(QWidget* window);

// The widget's place in its window, by object names (class names where a
// widget has none), for messages.
QString PathOf(const QWidget* widget);

}  // namespace WidgetLegibility
