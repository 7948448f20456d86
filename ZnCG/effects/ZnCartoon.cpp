/*
 * Plays one animation of a layer. The preset code, the stored effect (effectArgs_) and the layer
 * rectangle are formatted into a working copy (workingArgs_), from which rebuildLocked makes one
 * segment list per row of the factory table. ApplyEffect then maps a frame's time onto those lists
 * and changes the record in place. Whatever a frame reads is guarded by cartoonMutex_, so the
 * order in a setter is lock, change, format, rebuild, unlock, and only then emit.
 */
#include "ZnCartoon.h"

#include "EffectNumbers.h"
#include "effects/loaders/CGEffectAlphaLoader.h"
#include "effects/loaders/CGEffectMoveDirectLoader.h"
#include "effects/segments/CGEffectBase.h"
#include "ZnCGEffectLibrary.h"
#include "ZnCGGlobalSetting.h"
#include "ZnCGTables.h"

#include <QJsonArray>
#include <QMutexLocker>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <climits>
#include <cmath>

namespace {

const QString kKeyDuration = QStringLiteral("duration");
const QString kKeyDelay = QStringLiteral("delaytime");
const QString kKeyRepeat = QStringLiteral("repeat");
const QString kKeyPresetCode = QStringLiteral("effecttype");
const QString kKeyEffect = QStringLiteral("effectargs");
const QString kKeyWorking = QStringLiteral("effectargs2");
const QString kKeyLayerIndex = QStringLiteral("layerIndex");
const QString kKeyVersion = QStringLiteral("cartoonVersion");
const QString kKeyId = QStringLiteral("cartoonId");
const QString kKeyName = QStringLiteral("cartoonName");
const QString kKeyGroup = QStringLiteral("group");
const QString kKeyEffectName = QStringLiteral("name");
const QString kKeyEffectId = QStringLiteral("id");
const QString kKeyBeginX = QStringLiteral("move_b_pos_x");
const QString kKeyBeginY = QStringLiteral("move_b_pos_y");
const QString kKeyEndX = QStringLiteral("move_e_pos_x");
const QString kKeyEndY = QStringLiteral("move_e_pos_y");

constexpr int kCartoonVersion = 1;
constexpr int kOldMissingPosition = -9999;
constexpr double kMsPerSecond = 1000.0;
constexpr float kMsPerSecondF = 1000.0f;
constexpr double kFullTransparency = 100.0;
const QString kAnyEffectId = QStringLiteral("-1");

// The values are single bits, sent one at a time; ArgLoaded has all bits set, so a receiver that
// masks with one of the flags also reacts to a load.
enum ArgChange {
  ArgDuration = 1,
  ArgDelay = 2,
  ArgRepeat = 4,
  ArgName = 8,
  ArgPreset = 16,
  ArgLibraryEffect = 32,
  ArgEffectSet = 64,
  ArgLoaded = -1,
};

// Durations below the minimum make the per-pass wrap divide by zero whole
// milliseconds; anything that is not a positive finite number is one of them.
float clampDuration(float seconds) {
  // The negated comparison also catches NaN, which compares false with everything; infinity passes
  // it and is stopped by isfinite. So 0.01 s, NaN and infinity become 0.04 s, while 2.5 s stays.
  if (!(seconds > ZnCartoon::kMinDurationS) || !std::isfinite(seconds))
    return ZnCartoon::kMinDurationS;
  return seconds;
}

// A number or a text holding a whole number. Every number converts, but one
// that is not whole reads as 0.
int variantToInt(const QVariant& v, bool* ok) {
  if (v.type() == QVariant::Double) {
    const double d = v.toDouble();
    *ok = true;
    // The range test keeps the cast to int defined, and NaN fails the comparison with its own
    // truncation. 3.0 gives 3 and 2.5 gives 0, where QVariant's own conversion would round.
    const bool whole = d == std::trunc(d) && d >= double(INT_MIN) && d <= double(INT_MAX);
    return whole ? int(d) : 0;
  }
  return v.toInt(ok);
}

// A delay that is no finite number would hold the animation at its start and
// make its layer take it for endless.
float finiteDelay(float seconds) {
  return std::isfinite(seconds) ? seconds : 0.0f;
}

int variantToInt(const QVariant& v) {
  bool ok = false;
  return variantToInt(v, &ok);
}

QJsonObject moveKeyframe(const QPointF& from, const QPointF& to) {
  CGEffectMoveDirectLoader loader;
  loader.SetBeginPos(from);
  loader.SetEndPos(to);
  return loader.ExportJson();
}

QJsonObject fadeKeyframe(double beginTransparency) {
  CGEffectAlphaLoader loader;
  loader.SetBegin(beginTransparency);
  loader.SetChangeValue(kFullTransparency);
  return loader.ExportJson();
}

const AnimationPreset* findPreset(int code) {
  for (const AnimationPreset& row : AnimationPresetTable) {
    if (row.code == code)
      return &row;
  }
  return nullptr;
}

// qFuzzyCompare is relative, so a coordinate of exactly 0 matches only another exact 0. A mismatch
// from tiny noise costs no more than an extra format and rebuild.
bool sameRect(const QRectF& a, const QRectF& b) {
  return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) &&
         qFuzzyCompare(a.width(), b.width()) && qFuzzyCompare(a.height(), b.height());
}

}  // namespace

// No segments exist yet: until a setter, a load or InitEffectArrayByArgs rebuilds them,
// ApplyEffect changes only the record's time and progress.
ZnCartoon::ZnCartoon(QRectF layerRect, int, ZnRender::RenderDevice* device)
    : id_(QUuid::createUuid().toString()),
      name_(QStringLiteral("未命名动画")),
      effectArgs_{{kKeyGroup, QStringLiteral("入场动画")},
                  {kKeyEffectName, QStringLiteral("静止")}},
      device_(device),
      layerRect_(layerRect) {}

ZnCartoon::~ZnCartoon() = default;

QString ZnCartoon::GetCartoonGroup() const {
  return effectArgs_.value(kKeyGroup).toString();
}

QString ZnCartoon::GetEffectName() const {
  return effectArgs_.value(kKeyEffectName).toString();
}

bool ZnCartoon::IsOnPreView() const {
  return previewStatus_ == ZnCG_NS::PreviewGlobal ||
         (previewStatus_ == ZnCG_NS::PreviewSelected && previewMark_);
}

float ZnCartoon::GetTotalTime() const {
  if (repeat_ == 0)
    return 0.0f;
  // The delay counts once, not per pass: 2 passes of 3 s after a delay of 1 s last 7 s.
  return float(repeat_) * durationS_ + delayS_;
}

// The wrapper borrows workingArgs_ by pointer, so it must not outlive this object, and reading
// through it needs the same protection as the member itself.
EffectArgWrapper ZnCartoon::GetEffectArgs() {
  EffectArgWrapper wrapper;
  wrapper.duration = double(durationS_) * kMsPerSecond;
  wrapper.args = &workingArgs_;
  wrapper.device = device_;
  return wrapper;
}

void ZnCartoon::SetCartoonId(const QString& id) {
  if (id == id_)
    return;
  id_ = id;
  emit SignalIdChanged(id_);
}

void ZnCartoon::SetCartoonName(const QString& name) {
  if (name == name_)
    return;
  name_ = name;
  emit signalArgChanged(ArgName);
}

void ZnCartoon::SetDuration(float seconds) {
  const float clamped = clampDuration(seconds);
  if (clamped == durationS_)
    return;
  {
    // The block ends before the signal is emitted. The mutex is not recursive, so a directly
    // connected slot that called back into a locking method would otherwise deadlock. The rebuild
    // is needed because segment lengths are shares of the duration.
    QMutexLocker lock(&cartoonMutex_);
    durationS_ = clamped;
    rebuildLocked();
  }
  emit signalArgChanged(ArgDuration);
}

void ZnCartoon::SetDelayTime(float seconds) {
  if (seconds == delayS_)
    return;
  {
    // The compositor reads the delay every frame.
    QMutexLocker lock(&cartoonMutex_);
    // No rebuild here: the delay only shifts the time inside ApplyEffect and is not part of a
    // segment.
    delayS_ = seconds;
  }
  emit signalArgChanged(ArgDelay);
}

void ZnCartoon::SetRepeat(int count) {
  if (count == repeat_)
    return;
  repeat_ = count;
  emit signalArgChanged(ArgRepeat);
}

void ZnCartoon::SetOldCartoonType(E_CG_EFFECT code, const QString& group) {
  {
    QMutexLocker lock(&cartoonMutex_);
    if (presetCode_ == int(code) && effectArgs_.value(kKeyGroup).toString() == group)
      return;
    presetCode_ = int(code);
    effectArgs_.insert(kKeyGroup, group);
    // A code without a row in the preset table keeps the previous effect name.
    if (const AnimationPreset* row = findPreset(code))
      effectArgs_.insert(kKeyEffectName, row->name);
    EffectArgsFormat(layerRect_);
    rebuildLocked();
  }
  emit signalArgChanged(ArgPreset);
}

void ZnCartoon::SetEffectArgsUnformat(const QJsonObject& effect) {
  {
    QMutexLocker lock(&cartoonMutex_);
    if (effect == effectArgs_)
      return;
    effectArgs_ = effect;
    // This code sends EffectArgsFormat down the keyframe path, which adds the layer centre to the
    // move positions. With a preset code left in place, the new effect would be ignored in favour
    // of the preset's own move or fade.
    presetCode_ = CG_EFFECT_KEYFRAME;
    EffectArgsFormat(layerRect_);
    rebuildLocked();
  }
  emit signalArgChanged(ArgLibraryEffect);
}

void ZnCartoon::SetEffectArgs(const QJsonObject& effect) {
  {
    QMutexLocker lock(&cartoonMutex_);
    // Both copies take the effect as given, without the centre offset that SetEffectArgsUnformat
    // applies, and the preset code stays.
    workingArgs_ = effect;
    effectArgs_ = effect;
    rebuildLocked();
  }
  emit signalArgChanged(ArgEffectSet);
}

void ZnCartoon::SetPreviewMark(bool mark) {
  if (mark == previewMark_)
    return;
  previewMark_ = mark;
  emit SignalRunningStatus();
}

void ZnCartoon::slotParentPreView(bool on, bool global) {
  if (on) {
    previewStatus_ = global ? ZnCG_NS::PreviewGlobal : ZnCG_NS::PreviewSelected;
  } else {
    previewStatus_ = ZnCG_NS::PreviewOff;
    // The mark ends with the preview, so a later preview of selected animations does not start
    // with this one still marked.
    previewMark_ = false;
  }
  emit SignalRunningStatus();
}

// Takes no lock of its own, since the methods here that call it already hold cartoonMutex_ and
// locking again would deadlock.
void ZnCartoon::EffectArgsFormat(const QRectF& rect) {
  if (presetCode_ == CG_EFFECT_KEYFRAME) {
    formatKeyframeEffect(rect);
  } else {
    formatPreset(rect);
  }
}

void ZnCartoon::formatPreset(const QRectF& rect) {
  const QPointF c = rect.center();
  const double halfW = rect.width() / 2.0;
  const double halfH = rect.height() / 2.0;
  const ZnCGGlobalSetting& settings = ZnCGGlobalSetting::instance();
  const double pageW = settings.GetCGFileWidth();
  const double pageH = settings.GetCGFileHeight();
  // Begin and end are centres: just beyond an edge, the layer touches it
  // from outside.
  const double leftOut = -halfW;
  const double rightOut = pageW + halfW;
  const double topOut = -halfH;
  const double bottomOut = pageH + halfH;

  // Both ends start at the layer's own centre and a case moves just the coordinates it needs. On a
  // page 1920 wide, a layer 200 wide centred at x 500 flies in from the left from -100 to 500, and
  // scrolls left to right from -100 to 2020.
  QPointF b = c;
  QPointF e = c;
  switch (presetCode_) {
    case CG_EFFECT_FADEIN:
      // The fades return early because they write an alpha keyframe in place of a move. The
      // working copy is replaced as a whole, so nothing of an earlier effect stays behind to be
      // built.
      workingArgs_ = QJsonObject{{kEffectKeyAlpha, QJsonArray{fadeKeyframe(kFullTransparency)}}};
      return;
    case CG_EFFECT_FADEOUT:
      workingArgs_ = QJsonObject{{kEffectKeyAlpha, QJsonArray{fadeKeyframe(0.0)}}};
      return;
    case CG_EFFECT_FLYIN_LEFT:
      b.setX(leftOut);
      break;
    case CG_EFFECT_FLYIN_RIGHT:
      b.setX(rightOut);
      break;
    case CG_EFFECT_FLYIN_TOP:
      b.setY(topOut);
      break;
    case CG_EFFECT_FLYIN_BOTTOM:
      b.setY(bottomOut);
      break;
    case CG_EFFECT_FLYOUT_RIGHT:
      e.setX(rightOut);
      break;
    case CG_EFFECT_FLYOUT_LEFT:
      e.setX(leftOut);
      break;
    case CG_EFFECT_FLYOUT_BOTTOM:
      e.setY(bottomOut);
      break;
    case CG_EFFECT_FLYOUT_TOP:
      e.setY(topOut);
      break;
    case CG_EFFECT_SCROLL_LEFT_RIGHT:
      b.setX(leftOut);
      e.setX(rightOut);
      break;
    case CG_EFFECT_SCROLL_RIGHT_LEFT:
      b.setX(rightOut);
      e.setX(leftOut);
      break;
    case CG_EFFECT_SCROLL_TOP_BOTTOM:
      b.setY(topOut);
      e.setY(bottomOut);
      break;
    case CG_EFFECT_SCROLL_BOTTOM_TOP:
      b.setY(bottomOut);
      e.setY(topOut);
      break;
    // Codes without a case, the two old straight moves among them, get a move from the centre to
    // itself. Callers therefore keep the old moves away from this method.
    default:
      break;  // standing still
  }
  workingArgs_ = QJsonObject{{kEffectKeyMove, QJsonArray{moveKeyframe(b, e)}}};
}

void ZnCartoon::formatKeyframeEffect(const QRectF& rect) {
  // Library effects keep their move positions relative to the layer centre.
  const QPointF c = rect.center();
  // Starting from the stored effect each time keeps the offset from adding up over repeated
  // rectangle changes. A stored begin x of -300 with the centre at 500 gives 200; after the centre
  // moves to 600 it gives 300, not 800. A missing position reads as 0 and so lands on the centre.
  workingArgs_ = effectArgs_;
  QJsonArray moves = workingArgs_.value(kEffectKeyMove).toArray();
  for (int i = 0; i < moves.size(); ++i) {
    QJsonObject keyframe = moves.at(i).toObject();
    keyframe.insert(kKeyBeginX, keyframe.value(kKeyBeginX).toDouble() + c.x());
    keyframe.insert(kKeyBeginY, keyframe.value(kKeyBeginY).toDouble() + c.y());
    keyframe.insert(kKeyEndX, keyframe.value(kKeyEndX).toDouble() + c.x());
    keyframe.insert(kKeyEndY, keyframe.value(kKeyEndY).toDouble() + c.y());
    // The keyframe is a copy, so it has to be put back into the array, and the array back into the
    // working copy below.
    moves.replace(i, keyframe);
  }
  workingArgs_.insert(kEffectKeyMove, moves);
}

void ZnCartoon::InitEffectArrayByArgs() {
  QMutexLocker lock(&cartoonMutex_);
  rebuildLocked();
}

// The caller holds cartoonMutex_ and has brought workingArgs_ up to date. Clearing the lists also
// drops their playback positions; the next frame finds its segment again by walking from the first
// one.
void ZnCartoon::rebuildLocked() {
  effectKinds_.clear();
  EffectArgWrapper wrapper = GetEffectArgs();
  effectKinds_.reserve(kEffectFactoryCount);
  for (const EffectFactory& row : EffectFactoryTable) {
    auto kind = std::make_shared<stEffectVariety>();
    QVector<CGEffectBase*> made;
    row.factory(made, wrapper);
    kind->segments.reserve(made.size());
    // The factories hand over raw pointers and the shared pointers take ownership here. A segment
    // still held by a draw callback thus outlives the clearing of the list at the next rebuild.
    for (CGEffectBase* segment : made)
      kind->segments.append(std::shared_ptr<CGEffectBase>(segment));
    // A kind is appended even when its factory made nothing, so positions in effectKinds_ match
    // the rows of the table.
    effectKinds_.append(kind);
  }
}

ZnCG_NS::ZnCGItemImage ZnCartoon::GetEffect(ZnCG_NS::ZnCGItemImage item) {
  ApplyEffect(item);
  return item;
}

void ZnCartoon::ApplyEffect(ZnCG_NS::ZnCGItemImage& item) {
  QMutexLocker lock(&cartoonMutex_);
  if (durationS_ == 0.0f)
    return;

  // Single precision on purpose: the time mapping is part of what a layer
  // shows at a given tick.
  qint64 t = ZnEffect::TruncToInt64(float(item.time) - delayS_ * kMsPerSecondF);
  // During the delay the time is held at 0, so the layer already shows the first state of the
  // animation.
  if (t <= 0)
    t = 0;
  const float passMs = durationS_ * kMsPerSecondF;
  if (float(t) > passMs) {
    // For a pass of 3000 ms, a time of 7000 becomes 1000 and 6000 becomes 3000, not 0. The divisor
    // cannot be 0 because durations are kept at 0.04 s or more. The repeat count plays no part
    // here; the passes go on as long as frames are asked for.
    const qint64 d = ZnEffect::TruncToInt64(passMs);
    // A pass that ends exactly shows its last state.
    t = (t % d == 0) ? d : t % d;
  }
  item.time = t;
  item.progress = double(float(t) / durationS_ / kMsPerSecondF);

  // Kinds act in reverse table order on one shared record, so each sees the changes of those
  // applied before it; turning the loop round would change that order.
  for (int k = effectKinds_.size() - 1; k >= 0; --k) {
    stEffectVariety& kind = *effectKinds_[k];
    const int count = kind.segments.size();
    // The previous kind left a time relative to its own segment in the record, so the pass time is
    // restored first.
    item.time = t;
    if (item.time < kind.currentStart) {
      // Time went back or a new pass began: start the kind over.
      kind.currentIndex = 0;
      kind.currentStart = 0;
      item.time = 0;
    }
    // The walk resumes where the last frame stopped. With segments of 1000 and 2000 ms, a time of
    // 1500 moves on to the second one, which starts at 1000 and receives 500. A time of exactly
    // 1000 stays in the first and shows its end state.
    while (kind.currentIndex < count &&
           item.time - kind.currentStart > kind.segments[kind.currentIndex]->GetDuration()) {
      kind.currentStart += kind.segments[kind.currentIndex]->GetDuration();
      ++kind.currentIndex;
    }
    if (kind.currentIndex < count) {
      item.time -= kind.currentStart;
      kind.segments[kind.currentIndex]->ApplyToRecord(item);
    } else if (count > 0) {
      // The kind ran out of segments: hold its final state.
      CGEffectBase* last = kind.segments.last().get();
      // Reached when the segments cover less than the pass: one with half of 3000 ms ends at 1500
      // and is then applied at its full duration for the rest of the pass.
      item.time = last->GetDuration();
      last->ApplyToRecord(item);
    }
  }
}

void ZnCartoon::ChangeSubItemRect(QRectF rect) {
  if (sameRect(rect, layerRect_))
    return;
  QMutexLocker lock(&cartoonMutex_);
  layerRect_ = rect;
  // formatPreset would overwrite the end points of an old straight move with the layer centre, so
  // its working copy is kept as it is.
  if (!isOldStraightMove(presetCode_))
    EffectArgsFormat(layerRect_);
  rebuildLocked();
}

QJsonObject ZnCartoon::ObjectToJson() const {
  QJsonObject o;
  // Six digits hide the widening of float to double: 0.04 is written as 0.04, not 0.0399999991.
  o.insert(kKeyDuration, QString::number(double(durationS_), 'g', 6));
  o.insert(kKeyDelay, QString::number(double(delayS_), 'g', 6));
  o.insert(kKeyRepeat, QString::number(repeat_));
  o.insert(kKeyPresetCode, QString::number(presetCode_));
  o.insert(kKeyEffect, effectArgs_);
  o.insert(kKeyWorking, workingArgs_);
  o.insert(kKeyLayerIndex, layerIndex_);
  o.insert(kKeyVersion, kCartoonVersion);
  o.insert(kKeyId, id_);
  o.insert(kKeyName, name_);
  return o;
}

void ZnCartoon::JsonToObject(QJsonObject element) {
  // The numbers may be stored as text, as ObjectToJson writes most of them. QVariant converts such
  // text, whereas QJsonValue would return 0 for it.
  const QVariantMap map = element.toVariantMap();
  const float duration = clampDuration(float(map.value(kKeyDuration).toDouble()));
  const float delay = finiteDelay(float(map.value(kKeyDelay).toDouble()));
  repeat_ = variantToInt(map.value(kKeyRepeat));
  // Must be set before the registration, which reads this object and may rename it or give it an
  // id.
  effectArgs_ = element.value(kKeyEffect).toObject();

  // Database work, before the mutex that the compositor waits on.
  registerInEffectLibrary();

  workingArgs_ = element.value(kKeyWorking).toObject();
  layerIndex_ = variantToInt(map.value(kKeyLayerIndex));
  id_ = map.value(kKeyId).toString();
  name_ = map.value(kKeyName).toString();
  bool codeOk = false;
  const int code = variantToInt(map.value(kKeyPresetCode), &codeOk);
  // A code that cannot be read as a number falls back to a keyframe effect.
  presetCode_ = codeOk ? code : int(CG_EFFECT_KEYFRAME);
  bool versionOk = false;
  // Only whether a version can be read matters, not its value: without one, the element is taken
  // as the older format.
  variantToInt(map.value(kKeyVersion), &versionOk);
  // The conversion reads the file's own positions: the registration may have
  // replaced the stored effect by a library row of the same name, and rows
  // of the older format all compare equal (they have no kind arrays).
  if (!versionOk)
    convertOldFormat(element.value(kKeyEffect).toObject());

  {
    QMutexLocker lock(&cartoonMutex_);
    durationS_ = duration;
    delayS_ = delay;
    // For the old straight moves the working copy, read from the file or just converted, already
    // holds the final positions; the other codes are formatted afresh for the current rectangle.
    if (!isOldStraightMove(presetCode_))
      EffectArgsFormat(layerRect_);
    rebuildLocked();
  }
  emit signalArgChanged(ArgLoaded);
}

void ZnCartoon::registerInEffectLibrary() {
  // Remembered before the conflict test, which can change effectArgs_, so that the later step
  // still knows whether the file brought an id.
  const bool hasId = !effectArgs_.value(kKeyEffectId).toString().isEmpty();
  // A preset's group and name are no stored effect: the presets lead the
  // library by themselves.
  if (!hasId && !ZnCGEffectLibrary::IsKeyframeEffect(effectArgs_))
    return;
  ZnCGEffectLibrary& library = ZnCGEffectLibrary::instance();
  const QString name = effectArgs_.value(kKeyEffectName).toString();
  const int conflict = library.EffectConflictTest(name, effectArgs_, kAnyEffectId);
  // The same effect is already there; the test gave us its object and id.
  if (conflict == 2)
    return;
  if (conflict == 1)
    effectArgs_.insert(kKeyEffectName, library.GetEffectUniqueName(name, kAnyEffectId));
  // Stored under an id of its own, so that it can be edited and deleted.
  if (!hasId)
    effectArgs_.insert(kKeyEffectId, QUuid::createUuid().toString());
  // Comes last because the encoded effect must already contain the final name and id that are
  // stored beside it.
  library.AddEffectToDB(effectArgs_.value(kKeyEffectId).toString(),
                        effectArgs_.value(kKeyEffectName).toString(),
                        effectArgs_.value(kKeyGroup).toString(),
                        ZnCGEffectLibrary::EncodeEffect(effectArgs_));
}

void ZnCartoon::convertOldFormat(const QJsonObject& fileEffect) {
  // The older stored effect kept its move positions at its top level.
  workingArgs_ = fileEffect;
  // The default also comes back when the position is absent or not a whole number. Such an effect
  // has no old move to convert and plays as keyframes.
  if (workingArgs_.value(kKeyBeginX).toInt(kOldMissingPosition) == kOldMissingPosition) {
    presetCode_ = CG_EFFECT_KEYFRAME;
    return;
  }
  if (isOldStraightMove(presetCode_)) {
    // These positions are used as they stand, with no layer centre added, and become a single
    // direct move.
    const QPointF from(workingArgs_.value(kKeyBeginX).toInt(),
                       workingArgs_.value(kKeyBeginY).toInt());
    const QPointF to(workingArgs_.value(kKeyEndX).toInt(), workingArgs_.value(kKeyEndY).toInt());
    workingArgs_ = QJsonObject{{kEffectKeyMove, QJsonArray{moveKeyframe(from, to)}}};
  } else if (presetCode_ == CG_EFFECT_FADEIN || presetCode_ == CG_EFFECT_FADEOUT) {
    const double begin = presetCode_ == CG_EFFECT_FADEIN ? kFullTransparency : 0.0;
    workingArgs_ = QJsonObject{{kEffectKeyAlpha, QJsonArray{fadeKeyframe(begin)}}};
  }
  if (presetCode_ == CG_EFFECT_KEYFRAME)
    return;
  // A preset takes its name from the table, whatever the file called it; keyframe effects returned
  // above and keep theirs.
  if (const AnimationPreset* row = findPreset(presetCode_))
    effectArgs_.insert(kKeyEffectName, row->name);
}

bool ZnCartoon::isOldStraightMove(int code) {
  return code == CG_EFFECT_MOVE_OLD1 || code == CG_EFFECT_MOVE_OLD2;
}
