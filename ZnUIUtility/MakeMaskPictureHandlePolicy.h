#pragma once

#include "MaskedPictureHandlePolicy.h"

// Scales the picture and cuts the mask out of it.
class ZNUIUTILITY_EXPORT MakeMaskPictureHandlePolicy : public MaskedPictureHandlePolicy {
 public:
  using MaskedPictureHandlePolicy::MaskedPictureHandlePolicy;

 protected:
  void paintBehind(QPainter&, const QRect&) override {}
};
