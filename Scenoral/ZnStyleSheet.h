#pragma once

#include <QString>

// The style sheet "qss/<file>" of the application directory; empty when it
// cannot be read.
QString ReadEditorStyleSheet(const QString& file);
