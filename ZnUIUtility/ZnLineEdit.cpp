/*
 * Lets a number be changed by dragging across the field. A press records the start, each move adds
 * the distance since the previous event, and a release ends the drag. One atomic switch turns this
 * off for every field in the process.
 */
#include "ZnLineEdit.h"

#include <QMouseEvent>
#include <atomic>

namespace {
const float kPixelsPerUnit = 10.0f;
const int kScrubDecimals = 2;
std::atomic<bool> s_scrubbing{true};
}  // namespace

ZnLineEdit::ZnLineEdit(QWidget* parent) : ZnLineEdit(QStringLiteral("ZnLineEdit"), parent) {}

ZnLineEdit::ZnLineEdit(const QString& objectName, QWidget* parent) : QLineEdit(parent) {
  setObjectName(objectName);
}

void ZnLineEdit::setScrubbingEnabled(bool enabled) {
  s_scrubbing = enabled;
}

bool ZnLineEdit::scrubbingEnabled() {
  return s_scrubbing;
}

void ZnLineEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (!s_scrubbing)
    return;
  m_dragging = true;
  m_lastX = event->x();
}

void ZnLineEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!s_scrubbing) {
    QLineEdit::mouseMoveEvent(event);
    return;
  }
  if (m_dragging) {
    // Only the step since the last event counts: 5 pixels to the right turn 12.00 into 12.50, and
    // 5 back restore it.
    const float delta = (event->x() - m_lastX) / kPixelsPerUnit;
    const double value = text().toDouble() + delta;  // not a number reads as 0
    setText(QString::number(value, 'f', kScrubDecimals));
  }
  m_lastX = event->x();
  QLineEdit::mouseMoveEvent(event);
}

void ZnLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (m_hasStrongFocus)
    emit clicked();
  m_dragging = false;
  setFocus();
}
