#pragma once

#include "../ZnCGNamespace.h"
#include "../ZnCG_global.h"
#include "effects/factories/EffectArgWrapper.h"

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>

class CGEffectBase;

namespace ZnRender {
class RenderDevice;
}

// Preset code of an animation; an int read from the file as it stands, so
// any int is a value of it.
enum E_CG_EFFECT : int {
  CG_EFFECT_NONE = 0,
  CG_EFFECT_FLYIN_LEFT = 101,
  CG_EFFECT_FLYIN_RIGHT = 102,
  CG_EFFECT_FLYIN_TOP = 103,
  CG_EFFECT_FLYIN_BOTTOM = 104,
  CG_EFFECT_FLYOUT_RIGHT = 105,
  CG_EFFECT_FLYOUT_LEFT = 106,
  CG_EFFECT_FLYOUT_BOTTOM = 107,
  CG_EFFECT_FLYOUT_TOP = 108,
  CG_EFFECT_FADEIN = 109,
  CG_EFFECT_FADEOUT = 110,
  CG_EFFECT_MOVE_OLD1 = 112,  // straight moves of the older format
  CG_EFFECT_MOVE_OLD2 = 113,
  CG_EFFECT_SCROLL_LEFT_RIGHT = 114,
  CG_EFFECT_SCROLL_RIGHT_LEFT = 115,
  CG_EFFECT_SCROLL_TOP_BOTTOM = 116,
  CG_EFFECT_SCROLL_BOTTOM_TOP = 117,
  CG_EFFECT_KEYFRAME = 9999,
};

// One animation of a layer: an entrance, exit, emphasis or keyframe
// animation with its own duration, delay, repeat count, name and identity.
// The layer owns it (no QObject parent).
class ZNCG_EXPORT ZnCartoon : public QObject {
  Q_OBJECT

 public:
  // The keyframe segments of one effect kind, with where the last frame was.
  struct ZNCG_EXPORT stEffectVariety {
    stEffectVariety() = default;
    stEffectVariety(const stEffectVariety&) = delete;
    stEffectVariety& operator=(const stEffectVariety&) = delete;

    // Shared with the post-draw callbacks of the frame being drawn.
    QVector<std::shared_ptr<CGEffectBase>> segments;
    int currentIndex = 0;
    qint64 currentStart = 0;  // ms
  };

  // The shortest duration a setter accepts, in seconds.
  static constexpr float kMinDurationS = 0.04f;

  ZnCartoon(QRectF layerRect, int unused, ZnRender::RenderDevice* device);
  ~ZnCartoon() override;

  QString GetCartoonId() const { return id_; }
  QString GetCartoonName() const { return name_; }
  float GetDuration() const { return durationS_; }
  float GetDelayTime() const { return delayS_; }
  int GetRepeat() const { return repeat_; }
  E_CG_EFFECT GetOldCartoonType() const { return E_CG_EFFECT(presetCode_); }
  QString GetCartoonGroup() const;
  QString GetEffectName() const;
  int GetPreviewStatus() const { return previewStatus_; }
  bool GetPreviewMark() const { return previewMark_; }
  bool IsOnPreView() const;

  // Seconds: repeat x duration + delay, or 0 (endless) when repeat is 0.
  float GetTotalTime() const;

  EffectArgWrapper GetEffectArgs();

  void SetCartoonId(const QString& id);
  void SetCartoonName(const QString& name);
  void SetDuration(float seconds);
  void SetDelayTime(float seconds);
  void SetRepeat(int count);
  void SetOldCartoonType(E_CG_EFFECT code, const QString& group);
  void SetEffectArgsUnformat(const QJsonObject& effect);
  void SetEffectArgs(const QJsonObject& effect);
  void SetPreviewMark(bool mark);

  // Rebuilds the working copy from the preset code, the stored effect and
  // rect; the segment lists follow at the next rebuild.
  void EffectArgsFormat(const QRectF& rect);
  void InitEffectArrayByArgs();

  // The record changed by the animation at the record's time (ms since the
  // start of this animation's span). Compositor thread, layer mutex held.
  ZnCG_NS::ZnCGItemImage GetEffect(ZnCG_NS::ZnCGItemImage item);
  // The same, in place: the frame's path, without copies of the record.
  void ApplyEffect(ZnCG_NS::ZnCGItemImage& item);
  void ChangeSubItemRect(QRectF rect);

  QJsonObject ObjectToJson() const;
  void JsonToObject(QJsonObject element);

 public slots:
  void slotParentPreView(bool on, bool global);

 signals:
  void signalArgChanged(int type);
  void SignalRunningStatus();
  void SignalIdChanged(QString id);

 private:
  void rebuildLocked();
  void formatPreset(const QRectF& rect);
  void formatKeyframeEffect(const QRectF& rect);
  void convertOldFormat(const QJsonObject& fileEffect);
  void registerInEffectLibrary();
  static bool isOldStraightMove(int code);

  int previewStatus_ = ZnCG_NS::PreviewOff;
  bool previewMark_ = false;
  QString id_;
  QString name_;
  int layerIndex_ = 0;
  float durationS_ = 3.0f;
  float delayS_ = 0.0f;
  int repeat_ = 1;
  int presetCode_ = CG_EFFECT_KEYFRAME;
  QVector<std::shared_ptr<stEffectVariety>> effectKinds_;
  QJsonObject workingArgs_;
  QJsonObject effectArgs_;
  ZnRender::RenderDevice* device_ = nullptr;
  QRectF layerRect_;
  QMutex cartoonMutex_;
};
