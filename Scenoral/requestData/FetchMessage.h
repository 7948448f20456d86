#pragma once

#include <QString>

// Texts the fetchers show.
extern const char* const kLoadSourceFailedText;  // no usable answer from the source

// Shows a fetch failure in the editor's modal message box with the one
// button "是" and returns when it is closed.
void ShowFetchMessage(const QString& text);
