#pragma once

#include <QString>

class QWidget;

// The style sheet "qss/<file>" of the application directory; empty when it
// cannot be read.
QString ReadEditorStyleSheet(const QString& file);

// Gives a panel or bar "default.qss" as its own style sheet; without the
// file it keeps the default look.
void ApplyOwnStyleSheet(QWidget* widget);

// Makes the application's palette the editor's dark one: what no style sheet
// colours (Qt's file dialogs, menus and dialogs that only set a text colour)
// is drawn light on dark, as the rest of the editor.
void ApplyEditorPalette();
