#pragma once

#include <QString>

class QWidget;

// "qss/<file>" of the application directory, UTF-8 as our sources are;
// empty when it cannot be read.
QString ReadStyleFile(const QString& file);

// Gives a panel or bar "default.qss" as its own style sheet; without the
// file it keeps the default look.
void ApplyOwnStyleSheet(QWidget* widget);
