#pragma once

#include "CGBaseCommand.h"

// Sets one value on the first recorded layer, when it is an L; undo writes
// back the value it had. A first layer of another type is left alone.
template <typename L, typename T>
class FirstLayerValueCommand : public CGBaseCommand {
 public:
  void redo() override { write(newValue); }
  void undo() override { write(oldValue); }

 protected:
  // giveFocus: the canvas takes the keyboard focus after redo and undo.
  FirstLayerValueCommand(ZnCG* cg, const T& value, bool giveFocus, QUndoCommand* parent)
      : CGBaseCommand(cg, parent), newValue(value), oldValue(), giveFocus_(giveFocus) {}

  virtual void getValue(L* layer, T& value) = 0;
  virtual void setValue(L* layer, const T& value) = 0;

  // Run by each leaf's constructor, once its getValue is in force.
  void saveOldValue() {
    if (L* layer = firstRecordedAs<L>())
      getValue(layer, oldValue);
  }

  T newValue;
  T oldValue;

 private:
  void write(const T& value) {
    if (L* layer = firstRecordedAs<L>())
      setValue(layer, value);
    selectRecorded(giveFocus_);
  }

  bool giveFocus_;
};
