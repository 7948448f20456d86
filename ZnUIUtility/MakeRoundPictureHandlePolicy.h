#pragma once

#include "MaskedPictureHandlePolicy.h"

// Scales and masks the picture over a white inscribed ellipse.
class ZNUIUTILITY_EXPORT MakeRoundPictureHandlePolicy : public MaskedPictureHandlePolicy {
 public:
  using MaskedPictureHandlePolicy::MaskedPictureHandlePolicy;

 protected:
  void paintBehind(QPainter& painter, const QRect& rect) override;
};
