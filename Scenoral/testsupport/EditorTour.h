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
  // Brings the shown dialog to the state an operator works in, with the
  // rows it makes at run time (a source with a column and a row, the files
  // of a folder) and its menu open; false when it did not get there. Empty
  // for dialogs without such rows.
  std::function<bool(QWidget*)> fill;
};
const QVector<Dialog>& Dialogs();

}  // namespace EditorTour
