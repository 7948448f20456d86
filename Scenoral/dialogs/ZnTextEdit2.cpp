#include "ZnTextEdit2.h"

#include <QApplication>

ZnTextEdit2::ZnTextEdit2(QWidget* parent) : QTextEdit(parent) {}

void ZnTextEdit2::focusOutEvent(QFocusEvent*) {
  // A popup over the box (its context menu) leaves it the focus widget.
  if (QApplication::focusWidget() == this)
    return;
  emit signalFocusOut();
}
