#pragma once

#include <QPixmap>

#include "ZnUIUtility_global.h"

// A transformation that a PictureLabel applies to each picture it shows.
class ZNUIUTILITY_EXPORT PictureHandlePolicy {
 public:
  virtual ~PictureHandlePolicy() = default;
  virtual void handle(QPixmap& picture) = 0;
};
