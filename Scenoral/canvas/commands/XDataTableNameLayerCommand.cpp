#include "XDataTableNameLayerCommand.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "http/ZnXDataImageManager.h"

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
  const QStringList headers = layer->GetHeaders();
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  const std::vector<QStringList> cells =
      settings ? settings->GetXDataContent(layer->GetTable(), headers) : std::vector<QStringList>();
  const QStringList columns =
      settings ? settings->GetXDataHeaders(layer->GetTable()) : QStringList();
  layer->SetContent(columns, headers, cells);
  ZnXDataImageManager* pictures = ZnXDataImageManager::instance();
  layer->SetImages(pictures ? pictures->getImages(layer->GetTable(), headers)
                            : std::map<QString, ZnCG_NS::ImageInfo>());
}
