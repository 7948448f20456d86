/*
 * Opens and closes a page's macro by scope, early returns included.
 */
#include "ZnCGMacro.h"

#include <ZnCG/ZnCG.h>

ZnCGMacro::ZnCGMacro(ZnCG* cg, bool active) : cg_(active ? cg : nullptr) {
  if (cg_)
    cg_->beginMacro();
}

ZnCGMacro::~ZnCGMacro() {
  if (cg_)
    cg_->endMacro();
}
