#include "TextEditing.h"

#include "ZnCGManager.h"
#include "canvas/ZnCGShowWidget.h"
#include "panels/ZnCGWordWindow.h"
#include "panels/ZnRichTextEditor.h"

namespace {

ZnCGWordWindow* wordWindow() {
  ZnCGManager* registry = ZnCGManager::instance();
  ZnCGShowWidget* canvas = registry ? registry->GetShowWidget() : nullptr;
  return canvas ? canvas->getWordWindow() : nullptr;
}

// The open edit's editor; null when no edit is open.
ZnRichTextEditor* openEditor() {
  ZnCGWordWindow* window = wordWindow();
  return window && window->isEditing() ? window->getEditor() : nullptr;
}

}  // namespace

bool IsTextEditing() {
  return openEditor() != nullptr;
}

void EndTextEditing() {
  if (ZnCGWordWindow* window = wordWindow())
    window->myHide();
}

bool UndoTextEditing() {
  ZnRichTextEditor* editor = openEditor();
  if (editor)
    editor->undo();
  return editor;
}

bool RedoTextEditing() {
  ZnRichTextEditor* editor = openEditor();
  if (editor)
    editor->redo();
  return editor;
}
