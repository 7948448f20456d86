/*
 * Attaches a range validator, owned by the field, at construction.
 */
#include "ZnIntLineEdit.h"

#include <QIntValidator>

ZnIntLineEdit::ZnIntLineEdit(QWidget* parent) : ZnLineEdit(parent) {
  setValidator(new QIntValidator(-9999, 9999, this));
}
