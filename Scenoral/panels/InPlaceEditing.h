#pragma once

class ZnCGWord;
class ZnCGWordWindow;
class ZnRichTextEditor;

// The canvas's in-place text editing as the panels and bars reach it: all
// null or false while no canvas is registered (start-up, shut-down, tests
// without a canvas).
namespace InPlaceEditing {

ZnCGWordWindow* wordWindow();
ZnRichTextEditor* editor();
bool isEditing();
// Ends an open edit: its text becomes one undo command.
void end();
// Before a style of the whole text is set directly on the edited layer: the
// edit's undo step takes that change back too.
void holdStateBeforeStyling(ZnCGWord* layer);

}  // namespace InPlaceEditing
