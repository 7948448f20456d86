#pragma once

#include <QString>
#include <QStyle>
#include <QVariant>
#include <QWidget>

// Sets the "type" property that selects a look in the style sheet, then sets
// the style again so that the rules on it apply at once.
inline void SetStyleType(QWidget* widget, const QString& type) {
  widget->setProperty("type", type);
  widget->setStyle(widget->style());
}
