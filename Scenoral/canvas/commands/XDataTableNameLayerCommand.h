#pragma once

#include "XDataLayerCommand.h"

// The data source a data layer is bound to; the layer takes that source's
// columns, rows and cell pictures as the program holds them now.
class XDataTableNameLayerCommand : public XDataLayerCommand<QString> {
 public:
  XDataTableNameLayerCommand(ZnCG* cg, QString table, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnXData* layer, QString& value) override;
  void setValue(ZnXData* layer, const QString& value) override;
};
