#pragma once

#include "MaskedPictureHandlePolicy.h"

// Scales and masks the picture, with a thin grey rounded outline behind it.
class ZNUIUTILITY_EXPORT MakeMaskPictureWithLine : public MaskedPictureHandlePolicy {
 public:
  using MaskedPictureHandlePolicy::MaskedPictureHandlePolicy;

 protected:
  void paintBehind(QPainter& painter, const QRect& rect) override;
};
