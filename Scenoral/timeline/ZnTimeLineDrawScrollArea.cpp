#include "ZnTimeLineDrawScrollArea.h"

#include <QKeyEvent>

ZnTimeLineDrawScrollArea::ZnTimeLineDrawScrollArea(QWidget* parent) : QScrollArea(parent) {
  installEventFilter(this);
}

bool ZnTimeLineDrawScrollArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched != this || event->type() != QEvent::KeyPress)
    return QScrollArea::eventFilter(watched, event);
  // The four keys end here: passed on, the timeline beneath would take them
  // a second time.
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
      emit SignalLeftOrRightKey(-1);
      return true;
    case Qt::Key_Right:
      emit SignalLeftOrRightKey(1);
      return true;
    case Qt::Key_Equal:
      emit SignalPlusOrMinus(1);
      return true;
    case Qt::Key_Minus:
      emit SignalPlusOrMinus(-1);
      return true;
    default:
      return QScrollArea::eventFilter(watched, event);
  }
}
