#pragma once

#include <QString>

#include <functional>

// Texts the fetchers show.
extern const char* const kLoadSourceFailedText;  // no usable answer from the source

// Shows a fetch failure to the user in a modal message box with one button
// and returns when it is closed.
void ShowFetchMessage(const QString& text);

// Replaces the message box (tests); an empty function restores it.
void SetFetchMessageHandler(std::function<void(const QString&)> handler);
