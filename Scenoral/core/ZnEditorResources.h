#pragma once

// Registers the pictures and translations compiled into the editor; the
// editor's static library would otherwise leave them out of the program.
void EnsureEditorResources();
