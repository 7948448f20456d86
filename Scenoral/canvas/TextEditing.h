#pragma once

// What the commands and the bars ask of the in-place text editing of the
// canvas registered with the page registry. Without a registered canvas
// every edit counts as closed.

class ZnCGWordWindow;

// The registered canvas's in-place text editor; null without a canvas.
ZnCGWordWindow* RegisteredWordWindow();

// Whether a text edit is open on the registered canvas.
bool IsTextEditing();
// Ends an open edit (its text becomes one undo command); nothing otherwise.
void EndTextEditing();
// Undo and redo inside the open edit; false when no edit is open.
bool UndoTextEditing();
bool RedoTextEditing();
