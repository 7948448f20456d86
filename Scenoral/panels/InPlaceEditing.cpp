#include "InPlaceEditing.h"

#include "ZnCGManager.h"
#include "canvas/ZnCGShowWidget.h"
#include "panels/ZnCGWordWindow.h"

namespace InPlaceEditing {

ZnCGWordWindow* wordWindow() {
  ZnCGManager* registry = ZnCGManager::instance();
  ZnCGShowWidget* canvas = registry ? registry->GetShowWidget() : nullptr;
  return canvas ? canvas->getWordWindow() : nullptr;
}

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

void holdStateBeforeStyling(ZnCGWord* layer) {
  if (ZnCGWordWindow* window = wordWindow())
    window->holdStateBeforeStyling(layer);
}

}  // namespace InPlaceEditing
