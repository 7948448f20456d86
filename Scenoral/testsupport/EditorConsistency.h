#pragma once

#include <QStringList>

class ZnOnair_Studio;

// Whether everything the main window shows names the same pages and layers
// as the engine: the page list's rows (order, pages, names, numbers, which
// one is marked), "页面 N / M", the registry's pages and current page, the
// canvas, the storyboard on screen, the undo stack in use, and for every
// page its storyboard rows, timeline rows and layer companions against its
// layers, and the selected rows against its selection.
namespace EditorConsistency {

// What disagrees, one line each; empty when everything agrees.
QStringList Check(const ZnOnair_Studio& window);
// The pages in registry order, each with its layers top first, on one line.
QString Describe();

}  // namespace EditorConsistency
