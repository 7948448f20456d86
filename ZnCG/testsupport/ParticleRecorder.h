#pragma once

// A shader segment that keeps what its emitters draw instead of drawing it.

#include "effects/segments/CGEffectShader.h"

#include <QVector>

namespace ZnCGTest {

class ParticleRecorder : public CGEffectShader {
 public:
  struct Drawn {
    float x, y, rotationDeg, sx, sy;
    quint32 argb;
  };

  void DrawParticle(float x, float y, float rotationDeg, float sx, float sy,
                    quint32 argb) override {
    drawn.append(Drawn{x, y, rotationDeg, sx, sy, argb});
  }

  QVector<Drawn> drawn;
};

}  // namespace ZnCGTest
