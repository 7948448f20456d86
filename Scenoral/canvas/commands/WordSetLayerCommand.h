#pragma once

#include "CGBaseCommand.h"

#include <ZnCG/SourceItem/ZnCGWord.h>

#include <QVector>

// One text setting on every recorded text-bearing layer (text, count timer,
// clock, data); undo gives each its own earlier value. Other layers are
// skipped but keep their place in oldValues.
template <typename T>
class WordSetLayerCommand : public CGBaseCommand {
 public:
  void redo() override {
    for (ZnCGSubItem* layer : recordedLayers()) {
      if (auto* word = qobject_cast<ZnCGWord*>(layer))
        setValue(word, newValue);
    }
    restoreSelection();
  }

  void undo() override {
    const QList<ZnCGSubItem*> recorded = recordedLayers();
    for (int i = 0; i < recorded.size() && i < oldValues.size(); ++i) {
      if (auto* word = qobject_cast<ZnCGWord*>(recorded[i]))
        setValue(word, oldValues[i]);
    }
    restoreSelection();
  }

 protected:
  WordSetLayerCommand(ZnCG* cg, const T& value, QUndoCommand* parent)
      : CGBaseCommand(cg, parent), newValue(value) {}

  virtual void getValue(ZnCGWord* layer, T& value) = 0;
  virtual void setValue(ZnCGWord* layer, const T& value) = 0;

  // Run by each leaf's constructor, once its getValue is in force.
  void saveOldValues() {
    for (ZnCGSubItem* layer : recordedLayers()) {
      T value{};
      if (auto* word = qobject_cast<ZnCGWord*>(layer))
        getValue(word, value);
      oldValues.append(value);
    }
  }

  // For leaves that merge: takes over the newer command's value when it has
  // this command's id and recorded the same layers.
  bool mergeNewValue(const QUndoCommand* other) {
    if (other->id() == -1 || other->id() != this->id())
      return false;
    const auto* newer = static_cast<const WordSetLayerCommand<T>*>(other);
    if (!sameLayers(*newer))
      return false;
    newValue = newer->newValue;
    return true;
  }

  T newValue;
  QVector<T> oldValues;
};
