#include "ZnClipingDlg.h"

#include <QPainter>

ZnClipingDlg::ZnClipingDlg(QWidget* parent) : QDialog(parent) {
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("ZnClipingDlg"));
  resize(496, 362);
  setSizeGripEnabled(false);
  setWindowTitle(tr("ZnClipingDlg"));
  setAttribute(Qt::WA_TranslucentBackground);
  // Frameless alone: with a parent it is a child widget, not a window.
  setWindowFlags(Qt::FramelessWindowHint);
}

void ZnClipingDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 255, 100));
}
