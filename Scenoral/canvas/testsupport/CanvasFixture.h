#pragma once

#include <ZnCG/ZnCGNamespace.h>

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QUndoStack;
class QWidget;
class ZnCG;
class ZnCGSubItem;

// Pages and layers for the canvas and command tests.
namespace CanvasFixture {

// PNG bytes of a picture filled with one colour.
QByteArray Png(const QSize& size, QRgb argb);
ZnCG_NS::CGImgInfo PngInfo(const QSize& size, QRgb argb);
// Writes such a picture to path; true on success.
bool WritePng(const QString& path, const QSize& size, QRgb argb);

// A page registered with the page registry (undo stack of its own, joined
// to the global undo group), made current.
ZnCG* AddPage(const QString& name);
QUndoStack* StackOf(ZnCG* page);

// A picture layer on top of the page at rect.
ZnCGSubItem* AddPicture(ZnCG* page, const QRectF& rect, QRgb argb = 0xFFFF0000);
// A layer of another type on top of the page at rect (size kept for types
// that size themselves).
ZnCGSubItem* AddLayer(ZnCG* page, ZnCG_NS::CSoureType type, const QRectF& rect);

void Select(ZnCG* page, const QList<ZnCGSubItem*>& layers);

// A left-button double click at a point of the widget as the window system
// delivers it: a move, a click, then the second press as a double click
// and its release.
void DoubleClick(QWidget* widget, const QPoint& at);

// Everything the commands change, as text: every layer top first with its
// properties, then the selection.
QString Describe(ZnCG* page);

}  // namespace CanvasFixture
