#pragma once

#include "ZnUIUtility_global.h"

#include <QString>

// A tool tip that shows the text as it is. Tool tips take any text that
// looks like markup for rich text; names of files and layers may look so.
// An empty text gives no tool tip.
ZNUIUTILITY_EXPORT QString ZnPlainToolTip(const QString& text);
