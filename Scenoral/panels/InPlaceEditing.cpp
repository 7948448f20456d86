/*
 * Looks the registered word window up anew on each call and forwards to it, so no pointer to a
 * window is kept here.
 */
#include "InPlaceEditing.h"

#include "canvas/TextEditing.h"
#include "canvas/ZnCGWordWindow.h"

namespace InPlaceEditing {

ZnCGWordWindow* wordWindow() {
  return RegisteredWordWindow();
}

ZnRichTextEditor* editor() {
  ZnCGWordWindow* window = wordWindow();
  return window ? window->getEditor() : nullptr;
}

bool isEditing() {
  ZnCGWordWindow* window = wordWindow();
  return window && window->isEditing();
}

// Does nothing without an open edit, so callers need not ask isEditing first.
void end() {
  ZnCGWordWindow* window = wordWindow();
  if (window && window->isEditing())
    window->myHide();
}

void holdStateBeforeStyling(ZnCGWord* layer) {
  if (ZnCGWordWindow* window = wordWindow())
    window->holdStateBeforeStyling(layer);
}

}  // namespace InPlaceEditing
