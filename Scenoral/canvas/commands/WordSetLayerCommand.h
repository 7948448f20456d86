#pragma once

#include "CGBaseCommand.h"

#include <ZnCG/SourceItem/ZnCGWord.h>

#include <QRectF>
#include <QVector>

// One text setting on every recorded text-bearing layer (text, count timer,
// clock, data); undo gives each its own earlier value and box: a change of
// style grows a box to hold its text, and the same step shrinks it back.
// Other layers are skipped but keep their place in oldValues and oldBoxes.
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

  // The box goes back first: the text is drawn again into the earlier box.
  void undo() override {
    const QList<ZnCGSubItem*> recorded = recordedLayers();
    for (int i = 0; i < recorded.size() && i < oldValues.size(); ++i) {
      if (auto* word = qobject_cast<ZnCGWord*>(recorded[i])) {
        word->setNormalRect(oldBoxes[i], true);
        setValue(word, oldValues[i]);
      }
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
      QRectF box;
      if (auto* word = qobject_cast<ZnCGWord*>(layer)) {
        getValue(word, value);
        box = word->getNormalRect();
      }
      oldValues.append(value);
      oldBoxes.append(box);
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
  QVector<QRectF> oldBoxes;
};
