/*
 * Gathers what a data layer shows from the registry and the picture store, then hands it to the
 * layer in one go, cells first and pictures after.
 */
#include "ZnXDataBinder.h"

#include "ZnXDataImageManager.h"
#include "core/ZnXDataRegistry.h"

#include <ZnCG/SourceItem/ZnXData.h>

ZnXDataBinder::Content ZnXDataBinder::read(const QString& table, const QStringList& headers) {
  Content content;
  content.headers = headers;
  const ZnXDataRegistry* sources = ZnXDataRegistry::instance();
  const ZnXDataImageManager* pictures = ZnXDataImageManager::instance();
  // The headers are already set here, so a caller still gets them back beside empty columns, cells
  // and pictures.
  if (!sources || !pictures)
    return content;
  content.columns = sources->GetXDataHeaders(table);
  content.cells = sources->GetXDataContent(table, headers);
  content.pictures = pictures->getImages(table, headers);
  return content;
}

bool ZnXDataBinder::fill(ZnXData* layer) {
  // Checked before read(), whose empty result would otherwise overwrite the layer.
  if (!layer || !ZnXDataRegistry::instance() || !ZnXDataImageManager::instance())
    return false;
  const Content content = read(layer->GetTable(), layer->GetHeaders());
  layer->SetContent(content.columns, content.headers, content.cells);
  layer->SetImages(content.pictures);
  return true;
}
