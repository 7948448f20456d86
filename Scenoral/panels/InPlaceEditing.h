#pragma once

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

}  // namespace InPlaceEditing
