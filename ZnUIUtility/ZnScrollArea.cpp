/*
 * Sets up a scroll area through one shared routine, so that both constructors differ in the object
 * name only.
 */
#include "ZnScrollArea.h"

ZnScrollArea::ZnScrollArea(QWidget* parent) : QScrollArea(parent) {
  initUI(QStringLiteral("ZnScrollArea"));
}

ZnScrollArea::ZnScrollArea(const QString& objectName, QWidget* parent) : QScrollArea(parent) {
  initUI(objectName);
}

void ZnScrollArea::resetDefaultObjectName() {
  setObjectName(QStringLiteral("ZnScrollArea"));
}

void ZnScrollArea::initUI(const QString& name) {
  setObjectName(name);
  setFrameShape(QFrame::NoFrame);
  // Hiding the bars does not stop scrolling: the wheel and calls from code still move the
  // contents.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  setWidgetResizable(true);
}
