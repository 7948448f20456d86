#pragma once

#include "FirstLayerValueCommand.h"

#include <ZnCG/SourceItem/ZnXData.h>

// One setting of the first recorded layer, a data layer; each leaf reads and
// writes its setting through getValue and setValue.
template <typename T>
class XDataLayerCommand : public FirstLayerValueCommand<ZnXData, T> {
 protected:
  XDataLayerCommand(ZnCG* cg, const T& value, QUndoCommand* parent)
      : FirstLayerValueCommand<ZnXData, T>(cg, value, true, parent) {}
};
