#pragma once

#include "ZnCGMacro.h"

#include <ZnCG/ZnCG.h>

#include <QList>
#include <QPointer>
#include <QUndoCommand>
#include <QUuid>

#include <vector>

class HeldLayer;

// How commands hold layers. A layer in its page is named by the page's UUID
// and its layer index (ZnCGSubItem::GetLayerIndex, unique in the page) and
// looked up each time the command runs; a layer outside its page belongs to
// the command through a std::unique_ptr (HeldLayer). No raw layer pointer is
// kept from one event to the next.
struct LayerRef {
  QUuid page;
  int index = -1;

  bool operator==(const LayerRef& other) const {
    return page == other.page && index == other.index;
  }
  bool operator!=(const LayerRef& other) const { return !(*this == other); }
};

// Base of every layer undo command: the page and the layers selected on it
// when the command was made, which most commands select again after redo and
// undo. Commands are made right before QUndoStack::push, which runs redo.
class CGBaseCommand : public QUndoCommand {
 public:
  explicit CGBaseCommand(ZnCG* cg, QUndoCommand* parent = nullptr);
  ~CGBaseCommand() override;

  // The page's selection becomes the recorded layers; the canvas gets the
  // keyboard focus.
  void restoreSelection();
  // Whether both commands recorded the same layers in the same order.
  bool sameLayers(const CGBaseCommand& other) const;
  ZnCG* page() const { return cg; }

  // The canvas registered with the page registry gets the keyboard focus.
  static void focusCanvas();

 protected:
  LayerRef refOf(ZnCGSubItem* layer) const;
  QList<LayerRef> refsOf(const QList<ZnCGSubItem*>& list) const;
  // The page's layers named, in order, with null for one not in the page.
  QList<ZnCGSubItem*> resolve(const QList<LayerRef>& refs) const;
  ZnCGSubItem* resolve(const LayerRef& ref) const;
  QList<ZnCGSubItem*> recordedLayers() const { return resolve(layers); }
  ZnCGSubItem* firstRecorded() const;
  // The first recorded layer when it is an L, else null.
  template <typename L>
  L* firstRecordedAs() const {
    return qobject_cast<L*>(firstRecorded());
  }
  // The selection becomes list (nulls left out), then optionally the canvas
  // gets the focus.
  void select(const QList<ZnCGSubItem*>& list, bool giveFocus) const;
  void selectRecorded(bool giveFocus) const { select(recordedLayers(), giveFocus); }
  // The held layers still in the page leave it; the command owns them then.
  void takeOut(std::vector<HeldLayer>& held) const;
  // Collects the page's change reports into one while f runs.
  template <typename F>
  void coalesced(bool coalesce, F f) const;

  QPointer<ZnCG> cg;
  QList<LayerRef> layers;
};

template <typename F>
void CGBaseCommand::coalesced(bool coalesce, F f) const {
  ZnCGMacro macro(cg, coalesce);
  f();
}
