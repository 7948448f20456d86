#pragma once

class QUndoStack;
class ZnCG;
class ZnCGUi;

// One open page: the document, its page controller and its undo stack.
// Owned by ZnCGManager from insert on; three nulls mean no page was made.
struct CGInfo {
  ZnCG* cg = nullptr;
  ZnCGUi* ui = nullptr;
  QUndoStack* undoStack = nullptr;

  bool isNull() const { return !cg; }
};
