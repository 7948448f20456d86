/*
 * Forwards undo, redo and closing to the word window of the registered canvas. The lookup goes
 * from page registry to canvas to window and gives null at the first missing link; openEditor also
 * requires an edit in progress.
 */
#include "TextEditing.h"

#include "core/ZnCGManager.h"
#include "ZnCGShowWidget.h"
#include "ZnCGWordWindow.h"
#include "ZnRichTextEditor.h"

namespace {

// The open edit's editor; null when no edit is open.
ZnRichTextEditor* openEditor() {
  ZnCGWordWindow* window = RegisteredWordWindow();
  return window && window->isEditing() ? window->getEditor() : nullptr;
}

}  // namespace

ZnCGWordWindow* RegisteredWordWindow() {
  ZnCGManager* registry = ZnCGManager::instance();
  ZnCGShowWidget* canvas = registry ? registry->GetShowWidget() : nullptr;
  return canvas ? canvas->getWordWindow() : nullptr;
}

bool IsTextEditing() {
  return openEditor() != nullptr;
}

void EndTextEditing() {
  if (ZnCGWordWindow* window = RegisteredWordWindow())
    window->myHide();
}

bool UndoTextEditing() {
  ZnRichTextEditor* editor = openEditor();
  if (editor)
    editor->undo();
  // True means an open editor received the call, not that anything was undone.
  return editor;
}

bool RedoTextEditing() {
  ZnRichTextEditor* editor = openEditor();
  if (editor)
    editor->redo();
  return editor;
}
