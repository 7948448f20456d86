#include "ZnCartoon.h"

#include "CGEffectBase.h"
#include "ZnCGTables.h"

#include <QUuid>

ZnCartoon::stEffectVariety::~stEffectVariety() { qDeleteAll(segments); }

ZnCartoon::ZnCartoon(QRectF layerRect, int, ZnRender::RenderDevice* device)
    : id_(QUuid::createUuid().toString()),
      name_(QStringLiteral("未命名动画")),
      effectArgs_{{QStringLiteral("group"), QStringLiteral("入场动画")}, {QStringLiteral("name"), QStringLiteral("静止")}},
      device_(device),
      layerRect_(layerRect) {}

ZnCartoon::~ZnCartoon() = default;

QString ZnCartoon::GetCartoonGroup() const { return effectArgs_.value(QStringLiteral("group")).toString(); }
QString ZnCartoon::GetEffectName() const { return effectArgs_.value(QStringLiteral("name")).toString(); }
bool ZnCartoon::IsOnPreView() const { return previewStatus_ == 1 || (previewStatus_ == 2 && previewMark_); }
float ZnCartoon::GetTotalTime() const { return repeat_ == 0 ? 0.0f : float(repeat_) * durationS_ + delayS_; }
EffectArgWrapper ZnCartoon::GetEffectArgs() { return EffectArgWrapper{double(durationS_) * 1000.0, &workingArgs_, device_}; }
void ZnCartoon::SetCartoonId(const QString&) {}
void ZnCartoon::SetCartoonName(const QString&) {}
void ZnCartoon::SetDuration(float) {}
void ZnCartoon::SetDelayTime(float) {}
void ZnCartoon::SetRepeat(int) {}
void ZnCartoon::SetOldCartoonType(E_CG_EFFECT, const QString&) {}
void ZnCartoon::SetEffectArgsUnformat(const QJsonObject&) {}
void ZnCartoon::SetEffectArgs(const QJsonObject&) {}
void ZnCartoon::SetPreviewMark(bool) {}
void ZnCartoon::EffectArgsFormat(const QRectF&) {}
void ZnCartoon::InitEffectArrayByArgs() {}
ZnCG_NS::ZnCGItemImage ZnCartoon::GetEffect(ZnCG_NS::ZnCGItemImage item) { return item; }
void ZnCartoon::ChangeSubItemRect(QRectF) {}
QJsonObject ZnCartoon::ObjectToJson() const { return QJsonObject(); }
void ZnCartoon::JsonToObject(QJsonObject) {}
void ZnCartoon::slotParentPreView(bool on, bool global) {
  previewStatus_ = on ? (global ? 1 : 2) : 0;
  if (!on) previewMark_ = false;
  emit SignalRunningStatus();
}
void ZnCartoon::rebuildLocked() {}
void ZnCartoon::formatPreset(const QRectF&) {}
void ZnCartoon::formatKeyframeEffect(const QRectF&) {}
void ZnCartoon::convertOldFormat() {}
void ZnCartoon::registerInEffectLibrary() {}
bool ZnCartoon::isOldStraightMove(int code) { return code == CG_EFFECT_MOVE_OLD1 || code == CG_EFFECT_MOVE_OLD2; }
