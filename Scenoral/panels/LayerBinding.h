#pragma once

#include "core/ZnCGManager.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGNamespace.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUndoStack>

#include <utility>

// The page, its undo stack and the layers a panel shows at once, with the
// connections that keep the panel current: it hears the layers' change
// reports, and forgets a layer or the page when that one is destroyed.
// Edits go through push, which builds the command only while a page and
// its stack are bound.
template <typename Panel, typename Layer>
class LayerBinding {
 public:
  using ChangedSlot = void (Panel::*)(ZnCG_NS::CG_Update_Level);
  using LayerGoneSlot = void (Panel::*)(QObject*);
  using PageGoneSlot = void (Panel::*)();

  LayerBinding(Panel* panel, ChangedSlot changed, LayerGoneSlot layerGone, PageGoneSlot pageGone)
      : panel_(panel), changed_(changed), layerGone_(layerGone), pageGone_(pageGone) {}

  void bindPage(ZnCG* page) {
    page_ = page;
    ZnCGManager* registry = ZnCGManager::instance();
    undoStack_ = registry ? registry->GetUndoStack(page) : nullptr;
    if (page)
      pageDestroyed_ = QObject::connect(page, &QObject::destroyed, panel_, pageGone_);
  }

  void releasePage() {
    QObject::disconnect(pageDestroyed_);
    page_ = nullptr;
    undoStack_ = nullptr;
  }

  // Binds the layers in their order, after the panel's own release of all
  // layers; false, and nothing done, when they are bound already.
  bool bindLayers(const QList<Layer*>& layers) {
    if (layers == layers_)
      return false;
    (panel_->*layerGone_)(nullptr);
    for (Layer* layer : layers) {
      QObject::connect(layer, &ZnCGSubItem::signalDataChanged, panel_, changed_);
      QObject::connect(layer, &QObject::destroyed, panel_, layerGone_);
      layers_.append(layer);
    }
    return true;
  }

  // Releases one layer, or all of them without one.
  void releaseLayer(QObject* layer) {
    if (!layer) {
      for (Layer* bound : qAsConst(layers_))
        QObject::disconnect(bound, nullptr, panel_, nullptr);
      layers_.clear();
      return;
    }
    QObject::disconnect(layer, nullptr, panel_, nullptr);
    // A destroyed layer is no longer a Layer: compare addresses only.
    for (int i = 0; i < layers_.size(); ++i) {
      if (static_cast<QObject*>(layers_[i]) == layer) {
        layers_.removeAt(i);
        return;
      }
    }
  }

  // One command on the bound page's stack, built with the page first.
  template <typename Command, typename... Args>
  void push(Args&&... args) {
    if (page_ && undoStack_)
      undoStack_->push(new Command(page_, std::forward<Args>(args)...));
  }

  ZnCG* page() const { return page_; }
  QUndoStack* undoStack() const { return undoStack_; }
  const QList<Layer*>& layers() const { return layers_; }
  Layer* first() const { return layers_.isEmpty() ? nullptr : layers_.first(); }

 private:
  Panel* panel_;
  ChangedSlot changed_;
  LayerGoneSlot layerGone_;
  PageGoneSlot pageGone_;
  QList<Layer*> layers_;
  QPointer<ZnCG> page_;
  QPointer<QUndoStack> undoStack_;
  QMetaObject::Connection pageDestroyed_;
};
