#pragma once

#include <QString>

#include "ZnUIUtility_global.h"

// Plain, unmangled names so that programs can look them up by name.
extern "C" {

// Installs every "*.qm" of "language/<language>" in the application
// directory, replacing the translators of the previous call. An empty
// language means the system locale's language (English name).
ZNUIUTILITY_EXPORT void loadTranslator(const QString& language);

// Applies "qss/<name>" from the application directory as the application's
// style sheet; an empty name means "default.qss".
ZNUIUTILITY_EXPORT void loadStyleSheet(const QString& name);
}
