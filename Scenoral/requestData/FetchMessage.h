#pragma once

#include <QString>

// Texts the fetchers show.
extern const char* const kLoadSourceFailedText;  // no usable answer from the source
// Workbook sources, with the file name as %1 unless said otherwise.
extern const char* const kWorkbookUnreadableText;  // the file cannot be opened
extern const char* const kNotAWorkbookText;        // no workbook that can be read
extern const char* const kSheetMissingText;        // no sheet %2 in it
extern const char* const kSheetUnreadableText;     // its sheet %1 (file %2) cannot be read

// Shows a fetch failure in the editor's modal message box with the one
// button "是" and returns when it is closed.
void ShowFetchMessage(const QString& text);
