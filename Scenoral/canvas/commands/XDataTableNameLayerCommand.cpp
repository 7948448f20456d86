/*
 * Binds a data layer to a source by name and then fills it.
 */
#include "XDataTableNameLayerCommand.h"

#include "http/ZnXDataBinder.h"

XDataTableNameLayerCommand::XDataTableNameLayerCommand(ZnCG* page, QString table,
                                                       QUndoCommand* parent)
    : XDataLayerCommand(page, table, parent) {
  saveOldValue();
}

void XDataTableNameLayerCommand::getValue(ZnXData* layer, QString& value) {
  value = layer->GetTable();
}

void XDataTableNameLayerCommand::setValue(ZnXData* layer, const QString& value) {
  layer->SetTable(value);
  // fill receives only the layer, so the table has to be set first.
  ZnXDataBinder::fill(layer);
}
