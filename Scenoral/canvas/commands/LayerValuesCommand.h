#pragma once

#include "CGBaseCommand.h"

#include <QVector>

// One new value for every recorded layer; undo gives each layer back its
// own earlier value. The recorded selection is restored after both.
template <typename T>
class LayerValuesCommand : public CGBaseCommand {
 public:
  void redo() override {
    const QList<ZnCGSubItem*> recorded = recordedLayers();
    {
      ZnCGMacro macro(cg, coalesceRedo_);
      for (ZnCGSubItem* layer : recorded) {
        if (layer)
          setValue(layer, newValue);
      }
    }
    select(recorded, true);
  }

  void undo() override {
    const QList<ZnCGSubItem*> recorded = recordedLayers();
    {
      ZnCGMacro macro(cg, coalesceUndo_);
      for (int i = 0; i < recorded.size() && i < oldValues.size(); ++i) {
        if (recorded[i])
          setValue(recorded[i], oldValues[i]);
      }
    }
    select(recorded, true);
  }

 protected:
  LayerValuesCommand(ZnCG* cg, T value, bool coalesceRedo, bool coalesceUndo, QUndoCommand* parent)
      : CGBaseCommand(cg, parent),
        newValue(value),
        coalesceRedo_(coalesceRedo),
        coalesceUndo_(coalesceUndo) {}

  virtual T getValue(ZnCGSubItem* layer) = 0;
  virtual void setValue(ZnCGSubItem* layer, const T& value) = 0;

  // Run by each leaf's constructor, once its getValue is in force.
  void saveOldValues() {
    for (ZnCGSubItem* layer : recordedLayers())
      oldValues.append(layer ? getValue(layer) : T());
  }

  T newValue;
  QVector<T> oldValues;

 private:
  bool coalesceRedo_;
  bool coalesceUndo_;
};
