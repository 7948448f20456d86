#pragma once

#include "InPlaceEditing.h"
#include "LayerBinding.h"
#include "core/ZnStyleSheet.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>

#include <QUndoStack>
#include <QWidget>

class ZnRichTextEditor;

// Base of the type panels: binds a panel through a LayerBinding to one page
// and its undo stack and to at most one layer of class T, refreshes it when
// the layer's content changes and forgets layer or page when they go. Panels
// never touch the layer: each edit is one undo command pushed through
// binding_.
template <typename T>
class propertyCommonWidget : public QWidget {
 public:
  explicit propertyCommonWidget(QWidget* parent = nullptr)
      : QWidget(parent),
        binding_(this, &propertyCommonWidget::slotDataUpdate, &propertyCommonWidget::layerGone,
                 &propertyCommonWidget::clearCG),
        editor_(InPlaceEditing::editor()) {
    ApplyOwnStyleSheet(this);
  }

  virtual void setCG(ZnCG* page) {
    clearCG();
    binding_.bindPage(page);
    if (!page)
      return;
    previewStopped_ = QObject::connect(page, &ZnCG::signalPreviewStoped, this,
                                       &propertyCommonWidget::slotPreviewStoped);
  }

  virtual void attachModel(T* layer) {
    detachModel();
    binding_.bindLayers({layer});
    afterAttachModel();
    updateUI();
  }

  virtual void detachModel() {
    beforeDetachModel();
    binding_.releaseLayer(nullptr);
    InPlaceEditing::end();
  }

  ZnCG* page() const { return binding_.page(); }
  QUndoStack* undoStack() const { return binding_.undoStack(); }
  T* layer() const { return binding_.first(); }

 protected:
  virtual void afterAttachModel() {}
  virtual void beforeDetachModel() {}
  virtual void updateUI() = 0;
  virtual void slotPreviewStoped() {}

  virtual void clearCG() {
    detachModel();
    QObject::disconnect(previewStopped_);
    binding_.releasePage();
  }

  virtual void slotDataUpdate(ZnCG_NS::CG_Update_Level level) {
    if (int(level) & 0x100)
      updateUI();
  }

  LayerBinding<propertyCommonWidget, T> binding_;
  ZnRichTextEditor* editor_ = nullptr;

 private:
  // The binding's call: the layer was destroyed, or (null) new layers are
  // about to be bound after detachModel released the old one.
  void layerGone(QObject* layer) {
    if (layer)
      detachModel();
  }

  QMetaObject::Connection previewStopped_;
};
