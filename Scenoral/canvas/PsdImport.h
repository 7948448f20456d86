// Import of a Photoshop document into a page as one undoable step.
#pragma once

#include "psd/PsdTypes.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

class ZnCG;

// How the document becomes layers.
enum PsdImportMode {
  kPsdImportLayersAsPictures = 0,  // text layers become pictures of their pixels
  kPsdImportComposite = 1,         // one picture of the flattened document
  kPsdImportLayersWithText = 3     // text layers become text layers
};

// One document layer collected for the page.
struct PsdImportItem {
  enum Kind { Text = 0, Picture = 1 };
  int kind = Picture;
  QString text;
  QImage image;         // ARGB32, a deep copy; null for text
  bool visible = true;  // the layer and every group around it are visible
  QRect rect;           // in document pixels
};

// The layers of a loaded document, bottom-most first. Layers without
// pixels give no item.
std::vector<PsdImportItem> CollectPsdItems(const PsdDocument* doc, int mode);

// Loads `path` and pushes one command adding its layers to `page` on the
// page's undo stack. False when the file could not be read; `error` then
// holds a text for the user.
bool ImportPSD(ZnCG* page, const QString& path, int mode, QString* error = nullptr);

// What the user is told when the reader fails with `status` on `path`.
QString PsdImportErrorText(int status, const QString& path);
