#pragma once

#include <ZnCG/ZnCGNamespace.h>

#include <QVector>

#include <functional>

class QWidget;
class ZnCG;
class ZnOnair_Studio;

// The places of the editor an operator works in: the main window with a
// layer of each kind selected, and every dialog and panel the editor opens.
// The look test visits them all, and so does the screenshot tool.
namespace EditorTour {

struct LayerKind {
  const char* name;
  ZnCG_NS::CSoureType type;
  const char* label;  // what an operator calls it, UTF-8
};
const QVector<LayerKind>& LayerKinds();

struct Dialog {
  const char* name;
  // Made for the window and its current page, not shown yet. The caller
  // owns it unless ownedByWindow.
  std::function<QWidget*(ZnOnair_Studio*, ZnCG*)> make;
  bool ownedByWindow = false;
};
const QVector<Dialog>& Dialogs();

}  // namespace EditorTour
