#include "TextEditing.h"

// The in-place editor is not part of the program yet: no edit is ever open.

bool IsTextEditing() {
  return false;
}

void EndTextEditing() {}

bool UndoTextEditing() {
  return false;
}

bool RedoTextEditing() {
  return false;
}

void StartTextEditing(ZnCGSubItem* layer, const QRect& layerRect, double zoom) {
  Q_UNUSED(layer);
  Q_UNUSED(layerRect);
  Q_UNUSED(zoom);
}
