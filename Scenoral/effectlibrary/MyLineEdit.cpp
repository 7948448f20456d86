/*
 * Sets a style sheet whose equal minimum and maximum sizes keep layouts from stretching the field.
 */
#include "MyLineEdit.h"

MyLineEdit::MyLineEdit(QWidget* parent) : QLineEdit(parent) {
  setStyleSheet(
      QStringLiteral("QLineEdit{background-color:#303030;border:1px solid #555555;min-height:28px;"
                     "max-height:28px;min-width:130px;max-width:130px;color:rgb(183,183,183);"
                     "padding-left:10px;}"));
}
