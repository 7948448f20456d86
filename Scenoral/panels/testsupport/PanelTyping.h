#pragma once

#include <QString>

class QLineEdit;
class time_display_widget;

namespace ZnTest {

// Replaces a field's text as a user would and confirms it with Enter.
void TypeInto(QLineEdit* field, const QString& text);
// The same in one cell (0 hours .. 3 frames) of a timecode field.
void TypeIntoCell(time_display_widget* field, int cell, const QString& text);
// The four cells of a timecode field joined by ':'.
QString CellsOf(const time_display_widget* field);

}  // namespace ZnTest
