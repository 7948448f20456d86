/*
 * Watches the application for windows being shown and runs the scripted steps on them. The event
 * filter sees Show events of the application's widgets, takes the next step when the window
 * matches it, and posts the step's action with a zero timer. ClickLater() and Later() postpone
 * their calls in the same way.
 */
#include "ModalSteps.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

ModalSteps::ModalSteps() {
  QCoreApplication::instance()->installEventFilter(this);
}

ModalSteps::~ModalSteps() {
  if (QCoreApplication::instance())
    QCoreApplication::instance()->removeEventFilter(this);
}

bool ModalSteps::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show || done())
    return QObject::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !widget->isWindow() || !steps_.at(next_).matches(widget))
    return QObject::eventFilter(watched, event);
  // Advanced before the action runs, so a window the action opens is matched against the following
  // step.
  const Step step = steps_.at(next_++);
  acted_ << QString::fromLatin1(widget->metaObject()->className());
  QPointer<QWidget> shown(widget);
  QTimer::singleShot(0, this, [step, shown] {
    if (shown)
      step.act(shown);
  });
  return QObject::eventFilter(watched, event);
}

void ClickLater(QWidget* button) {
  QPointer<QWidget> target(button);
  QTimer::singleShot(0, [target] {
    if (auto* b = qobject_cast<QAbstractButton*>(target.data()))
      b->click();
  });
}

void Later(std::function<void()> call) {
  QTimer::singleShot(0, std::move(call));
}

void ChooseFile(QFileDialog* chooser, const QString& path) {
  chooser->selectFile(path);
  static_cast<QDialog*>(chooser)->accept();
}
