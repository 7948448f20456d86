#include "TextEditing.h"

#include "panels/InPlaceEditing.h"
#include "panels/ZnCGWordWindow.h"
#include "panels/ZnRichTextEditor.h"

namespace {

// The open edit's editor; null when no edit is open.
ZnRichTextEditor* openEditor() {
  ZnCGWordWindow* window = InPlaceEditing::wordWindow();
  return window && window->isEditing() ? window->getEditor() : nullptr;
}

}  // namespace

bool IsTextEditing() {
  return openEditor() != nullptr;
}

void EndTextEditing() {
  if (ZnCGWordWindow* window = InPlaceEditing::wordWindow())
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
