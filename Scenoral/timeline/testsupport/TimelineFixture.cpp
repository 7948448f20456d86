/*
 * Sends synthetic mouse events straight to a widget and builds, finds and lists page layers by
 * name. Events go through sendEvent, so the widget's handlers have run when the call returns.
 */
#include "TimelineFixture.h"

#include "canvas/testsupport/CanvasFixture.h"

#include <ZnCG/ZnCG.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace TimelineFixture {

void Mouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers) {
  // Qt reports no causing button for a move, and after the left button's release none is held,
  // whatever the caller passed in buttons.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons;
  QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, modifiers);
  QApplication::sendEvent(w, &event);
}

void Drag(QWidget* w, const QPoint& from, const QPoint& to) {
  Mouse(w, QEvent::MouseButtonPress, from);
  Mouse(w, QEvent::MouseMove, to);
  Mouse(w, QEvent::MouseButtonRelease, to);
}

ZnCGSubItem* AddNamed(ZnCG* page, const QString& name, qint64 delayMs, qint64 durationMs) {
  ZnCGSubItem* layer = CanvasFixture::AddPicture(page, QRectF(0, 0, 16, 16));
  layer->SetLayerName(name);
  layer->SetDelayTime(delayMs);
  layer->SetDurationTime(durationMs);
  return layer;
}

// With duplicate names the first match in the page's item order wins; an unknown name gives null,
// which callers must not dereference.
ZnCGSubItem* FindNamed(ZnCG* page, const QString& name) {
  for (ZnCGSubItem* layer : page->GetItemList()) {
    if (layer->GetLayerName() == name)
      return layer;
  }
  return nullptr;
}

QStringList LayerNames(ZnCG* page) {
  QStringList names;
  for (ZnCGSubItem* layer : page->GetItemList())
    names << layer->GetLayerName();
  return names;
}

QStringList SelectedNames(ZnCG* page) {
  QStringList names;
  for (ZnCGSubItem* layer : page->SelectedLayer())
    names << layer->GetLayerName();
  return names;
}

}  // namespace TimelineFixture
