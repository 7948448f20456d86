/*
 * Resizes the target rectangle by an eased percentage while its centre stays put.
 */
#include "CGEffectMorphSize.h"

#include "effects/EffectNumbers.h"

CGEffectMorphSize::CGEffectMorphSize() {
  name = QStringLiteral("morph_size");
}

CGEffectMorphSize::~CGEffectMorphSize() = default;

void CGEffectMorphSize::InitArgs(const QJsonObject& keyframe) {
  begin = keyframe.value(QStringLiteral("morph_size_begin")).toInt();
  // The key holds a difference, not a final size: begin 100 and a stored 50 give end 150, so an
  // eased value of 0.5 scales to 125 percent.
  end = keyframe.value(QStringLiteral("morph_other_end")).toDouble() + begin;
  this_dur = ReadDuration(keyframe);
}

void CGEffectMorphSize::Apply(ZnCG_NS::ZnCGItemTransform& record) {
  const double scale = (begin + (end - begin) * Ease(Progress(record))) / 100.0;
  QRectF& rect = record.displayRect;
  const QPointF centre = rect.center();
  // setSize keeps the top-left corner, so the centre is saved before it and restored after.
  rect.setSize(QSizeF(double(ZnEffect::RoundToInt64(rect.width() * scale)),
                      double(ZnEffect::RoundToInt64(rect.height() * scale))));
  rect.moveCenter(centre);
}
