#pragma once

#include <QEvent>
#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;
class ZnCG;
class ZnCGSubItem;

// Pages, layers and mouse input for the storyboard and timeline tests.
namespace TimelineFixture {

// A mouse event sent straight to w (no pointer warping on the shared display).
void Mouse(QWidget* w, QEvent::Type type, const QPoint& pos,
           Qt::MouseButtons buttons = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Press at from, one move to to, release there.
void Drag(QWidget* w, const QPoint& from, const QPoint& to);

// A picture layer named name on top of the page, with its start and
// duration in ms.
ZnCGSubItem* AddNamed(ZnCG* page, const QString& name, qint64 delayMs = 0,
                      qint64 durationMs = 10000);
ZnCGSubItem* FindNamed(ZnCG* page, const QString& name);
// The page's layer names, top first.
QStringList LayerNames(ZnCG* page);
// The names of the page's selected layers, in selection order.
QStringList SelectedNames(ZnCG* page);

}  // namespace TimelineFixture
