#pragma once

#include "InPlaceEditing.h"
#include "ZnCGManager.h"
#include "ZnStyleSheet.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>

#include <QPointer>
#include <QUndoStack>
#include <QWidget>

class ZnRichTextEditor;

// Base of the type panels: binds a panel to one page and its undo stack and
// to at most one layer of class T, refreshes it when the layer's content
// changes and forgets layer or page when they go. Panels never touch the
// layer: each edit is one undo command pushed on the bound stack.
template <typename T>
class propertyCommonWidget : public QWidget {
 public:
  explicit propertyCommonWidget(QWidget* parent = nullptr)
      : QWidget(parent), editor_(InPlaceEditing::editor()) {
    ApplyOwnStyleSheet(this);
  }

  virtual void setCG(ZnCG* page) {
    clearCG();
    page_ = page;
    if (ZnCGManager* registry = ZnCGManager::instance())
      undoStack_ = registry->GetUndoStack(page);
    if (!page)
      return;
    pageConnections_[0] = QObject::connect(page, &ZnCG::signalPreviewStoped, this,
                                           &propertyCommonWidget::slotPreviewStoped);
    pageConnections_[1] =
        QObject::connect(page, &QObject::destroyed, this, &propertyCommonWidget::clearCG);
  }

  virtual void attachModel(T* layer) {
    detachModel();
    layer_ = layer;
    QObject::connect(layer, &ZnCGSubItem::signalDataChanged, this,
                     &propertyCommonWidget::slotDataUpdate);
    QObject::connect(layer, &QObject::destroyed, this, &propertyCommonWidget::detachModel);
    afterAttachModel();
    updateUI();
  }

  virtual void detachModel() {
    beforeDetachModel();
    if (layer_) {
      QObject::disconnect(layer_, nullptr, this, nullptr);
      layer_ = nullptr;
    }
    InPlaceEditing::end();
  }

  ZnCG* page() const { return page_; }
  QUndoStack* undoStack() const { return undoStack_; }
  T* layer() const { return layer_; }

 protected:
  virtual void afterAttachModel() {}
  virtual void beforeDetachModel() {}
  virtual void updateUI() = 0;
  virtual void slotPreviewStoped() {}

  virtual void clearCG() {
    detachModel();
    if (page_) {
      for (QMetaObject::Connection& connection : pageConnections_)
        QObject::disconnect(connection);
      page_ = nullptr;
    }
    undoStack_ = nullptr;
  }

  virtual void slotDataUpdate(ZnCG_NS::CG_Update_Level level) {
    if (int(level) & 0x100)
      updateUI();
  }

  // Pushes a command on the bound stack; without one the command is dropped.
  void push(QUndoCommand* command) {
    if (undoStack_ && page_)
      undoStack_->push(command);
    else
      delete command;
  }

  QPointer<ZnCG> page_;
  QPointer<QUndoStack> undoStack_;
  QPointer<T> layer_;
  ZnRichTextEditor* editor_ = nullptr;

 private:
  QMetaObject::Connection pageConnections_[2];
};
