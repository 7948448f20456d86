#include "InPlaceEditing.h"

#include "ZnCGManager.h"
#include "canvas/ZnCGShowWidget.h"

#if __has_include("panels/ZnCGWordWindow.h")
#include "panels/ZnCGWordWindow.h"
#define ZN_HAS_WORD_WINDOW 1
#endif

namespace InPlaceEditing {

ZnCGWordWindow* wordWindow() {
  ZnCGManager* registry = ZnCGManager::instance();
  ZnCGShowWidget* canvas = registry ? registry->GetShowWidget() : nullptr;
  return canvas ? canvas->getWordWindow() : nullptr;
}

#ifdef ZN_HAS_WORD_WINDOW
ZnRichTextEditor* editor() {
  ZnCGWordWindow* window = wordWindow();
  return window ? window->getEditor() : nullptr;
}

bool isEditing() {
  ZnCGWordWindow* window = wordWindow();
  return window && window->isEditing();
}

void end() {
  ZnCGWordWindow* window = wordWindow();
  if (window && window->isEditing())
    window->myHide();
}
#else
ZnRichTextEditor* editor() {
  return nullptr;
}
bool isEditing() {
  return false;
}
void end() {}
#endif

}  // namespace InPlaceEditing
