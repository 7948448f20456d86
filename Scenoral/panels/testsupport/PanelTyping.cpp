/*
 * Sends simulated key presses to line edits, so validators and signals react as they do to real
 * typing, and reads timecode cells back as text.
 */
#include "PanelTyping.h"

#include "panels/time_display_widget.h"

#include <QLineEdit>
#include <QtTest>

namespace ZnTest {

void TypeInto(QLineEdit* field, const QString& text) {
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// Cell numbers are positions in this list, so they depend on the order findChildren returns.
static QList<QLineEdit*> cellsOf(const time_display_widget* field) {
  return field->findChildren<QLineEdit*>(QStringLiteral("time_cell_edit"));
}

void TypeIntoCell(time_display_widget* field, int cell, const QString& text) {
  TypeInto(cellsOf(field).value(cell), text);
}

QString CellsOf(const time_display_widget* field) {
  QStringList texts;
  for (QLineEdit* cell : cellsOf(field))
    texts << cell->text();
  return texts.join(':');
}

}  // namespace ZnTest
