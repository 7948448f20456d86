#include "ZnEditorResources.h"

#include <QtGlobal>

// Outside any namespace: the macro declares the resources' entry points.
static bool registerEditorResources() {
  Q_INIT_RESOURCE(ZnIcons);
  Q_INIT_RESOURCE(ZnTranslations);
  return true;
}

void EnsureEditorResources() {
  static const bool registered = registerEditorResources();
  Q_UNUSED(registered);
}
