#pragma once

#include <QString>

class QWidget;

// Sets "qss/<name>" of the application directory, read as UTF-8, as the
// widget's style sheet; a missing file changes nothing.
void loadWidgetStyleSheet(QWidget* widget, const QString& name);
