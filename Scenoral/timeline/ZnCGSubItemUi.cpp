#include "ZnCGSubItemUi.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>

ZnCGSubItemUi::ZnCGSubItemUi(ZnCG* page) : QObject(nullptr), page_(page) {}

ZnCGSubItemUi::~ZnCGSubItemUi() = default;

void ZnCGSubItemUi::setSubItem(ZnCGSubItem* layer) {
  layer_ = layer;
}
