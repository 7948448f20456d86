/*
 * Reads the two end points of a move and turns elapsed time into the fraction that GetMovePos of
 * the concrete kind places the rectangle by. That fraction is not eased yet; easing is left to the
 * kind.
 */
#include "CGEffectMove.h"

#include <cmath>

namespace {
constexpr double kSamePointTolerance = 1e-12;
}

CGEffectMove::~CGEffectMove() = default;

void CGEffectMove::InitArgs(const QJsonObject& keyframe) {
  begin = QPointF(keyframe.value(QStringLiteral("move_b_pos_x")).toDouble(),
                  keyframe.value(QStringLiteral("move_b_pos_y")).toDouble());
  end = QPointF(keyframe.value(QStringLiteral("move_e_pos_x")).toDouble(),
                keyframe.value(QStringLiteral("move_e_pos_y")).toDouble());
  this_dur = ReadDuration(keyframe);
}

void CGEffectMove::Apply(ZnCG_NS::ZnCGItemTransform& record) {
  // Coinciding points go straight to end, whatever the time or curve, without calling GetMovePos.
  if (std::fabs(end.x() - begin.x()) <= kSamePointTolerance &&
      std::fabs(end.y() - begin.y()) <= kSamePointTolerance) {
    record.displayRect.moveCenter(end);
    return;
  }
  // A move of no length stays at its beginning.
  const double t = this_dur == 0 ? 0.0 : double(record.time) / double(this_dur);
  GetMovePos(record, t);
}
