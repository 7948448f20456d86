#pragma once

#include <QRect>

class ZnCGSubItem;

// The canvas's side of in-place text editing, in one place: what the canvas,
// the commands and the bars ask of the canvas's in-place text editor.
// Without an editor every edit counts as closed.

// Whether a text edit is open on the registered canvas.
bool IsTextEditing();
// Ends an open edit (its text becomes one undo command); nothing otherwise.
void EndTextEditing();
// Undo and redo inside the open edit; false when no edit is open.
bool UndoTextEditing();
bool RedoTextEditing();
// Opens an edit of a text or data layer shown at layerRect (canvas pixels)
// at zoom.
void StartTextEditing(ZnCGSubItem* layer, const QRect& layerRect, double zoom);
