#pragma once

#include "PictureHandlePolicy.h"

// Shows the picture as it is.
class ZNUIUTILITY_EXPORT NullPictureHandlePolicy : public PictureHandlePolicy {
 public:
  void handle(QPixmap&) override {}
};
