/*
 * Edits one library effect at a time as four keyframe tracks plus an optional shader. Selecting a
 * tree item decodes its stored JSON, and loadTracks fills the keyframe vectors and their bars from
 * it; GetEffectJson goes the other way, taking the shares from the bars, and slotSaveOrUpdate
 * writes the result back under a unique name. Shares and keyframes are matched by index, so a
 * track's vector and bar must change together. Move keyframes are held as displacements while
 * editing and become begin and end points around the chosen zero anchor when the effect is built.
 */
#include "ZnCGEffectCreater.h"

#include "EffectProgressWidget.h"
#include "IpOutput/ZnBinaryJsonReader.h"
#include "ZnTitle.h"
#include "effectlibrary/AnimatorLeftWidget.h"
#include "effectlibrary/ShaderBaseWidget.h"
#include "effectlibrary/ShaderWidgetFactory.h"
#include "canvas/ZnCGPreviewWidget.h"
#include "dialogs/WidgetStyleSheet.h"
#include "dialogs/ZnMsgDlg.h"
#include "core/ZnCGManager.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/ZnCGTables.h>
#include <ZnCG/effects/loaders/CGEffectAlphaLoader.h>
#include <ZnCG/effects/loaders/CGEffectMorphSizeLoader.h>
#include <ZnCG/effects/loaders/CGEffectMoveArcLoader.h>
#include <ZnCG/effects/loaders/CGEffectMoveDirectLoader.h>
#include <ZnCG/effects/loaders/CGEffectRotationLoader.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kBarWidth = 200;
constexpr int kBarHeight = 28;
constexpr int kBarMargin = 10;

// The vectors own their loaders through raw pointers, so they are emptied at once and keep no
// dangling entries.
template <class Loader>
void deleteAll(std::vector<Loader*>& keyframes) {
  for (Loader* k : keyframes)
    delete k;
  keyframes.clear();
}

// Stored effects are Base64 text around Qt's binary JSON. Content that cannot be read comes back
// as an empty object, which slotEffectChanged handles like an effect without tracks.
QJsonObject decodeStored(const QByteArray& content) {
  QJsonDocument document;
  if (!ZnBinaryJsonReader::Read(QByteArray::fromBase64(content), &document))
    return QJsonObject();
  return document.object();
}

// Must stay the exact inverse of decodeStored, or saved effects can no longer be loaded.
QByteArray encodeStored(const QJsonObject& effect) {
  return QJsonDocument(effect).toBinaryData().toBase64();
}

// Shares a stored effect gave its bar, when they can stand for count
// keyframes: one positive share per keyframe, adding up to at most the
// whole bar. Anything else (a keyframe at percent 0, junk, a short list)
// spreads the keyframes evenly so that every keyframe keeps a segment.
QVector<double> sharesInStep(const QVector<double>& stored, int count) {
  // A size mismatch also arises when loadTracks drops an object it cannot turn into a keyframe, as
  // its share is still in the list.
  double total = 0.0;
  bool usable = stored.size() == count;
  for (double s : stored) {
    usable = usable && std::isfinite(s) && s > 0.0;
    total += s;
  }
  // The small tolerance lets through sums that exceed 1 by floating-point rounding alone.
  if (usable && total <= 1.0 + 1e-9)
    return stored;
  // Stored shares 0.5, 0 and 0.5 for three keyframes become one third each. The count must not be
  // 0 here; loadTracks gives an empty track its default keyframe before it gets this far.
  return QVector<double>(count, 1.0 / count);
}

}  // namespace

ZnCGEffectCreater::ZnCGEffectCreater(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  ui.setupUi(this);
  resizeWithinScreen(size());
  setTitleBar(ui.m_pTitleBar);
  LoadStyleSheet(QStringLiteral("default.qss"));

  const QList<std::pair<ZnTitle*, QString>> titles{
      {ui.m_uiPosTitle, QStringLiteral("位置设置")},
      {ui.m_uitTansparentTitle, QStringLiteral("透明度设置")},
      {ui.m_uiAngletitle, QStringLiteral("旋转设置")},
      {ui.m_uiShapeTitle, QStringLiteral("形状设置")},
      {ui.m_uiEffectTitle, QStringLiteral("特效设置")}};
  for (const auto& title : titles)
    title.first->SetText(title.second);
  connect(ui.m_uiPosTitle, &ZnTitle::signalPressed, this, &ZnCGEffectCreater::slotPostitlePressed);
  connect(ui.m_uitTansparentTitle, &ZnTitle::signalPressed, this,
          &ZnCGEffectCreater::slotTansparenttitlePressed);
  connect(ui.m_uiAngletitle, &ZnTitle::signalPressed, this,
          &ZnCGEffectCreater::slotAngletitlePressed);
  connect(ui.m_uiShapeTitle, &ZnTitle::signalPressed, this, &ZnCGEffectCreater::slotShapePressed);
  connect(ui.m_uiEffectTitle, &ZnTitle::signalPressed, this, &ZnCGEffectCreater::slotEffectPressed);

  m_pPreviewWidget = new ZnCGPreviewWidget();
  ui.m_uiPreviewLayout->addWidget(m_pPreviewWidget);
  m_pPreviewWidget->show();

  for (QComboBox* c : {ui.m_RunWay, ui.m_uiSpeedX, ui.m_uiSpeedY, ui.m_uiSpeedTranslate,
                       ui.m_uiSpeedAngle, ui.m_uiSpeedSize, ui.m_uiEffectType})
    c->setView(new QListView(c));

  // The bars must exist before ResetEditor, which sets their shares.
  setupTracks();

  m_pLeftWidget = new AnimatorLeftWidget(this);
  m_pLeftWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  ui.verticalLayout_3->insertWidget(0, m_pLeftWidget);
  connect(m_pLeftWidget, &AnimatorLeftWidget::SignalPreviewStop, this,
          &ZnCGEffectCreater::PriviewStop);

  // Fills the tracks and fields with defaults before the connections below are made, so those
  // slots do not run for it.
  ResetEditor();

  connect(ui.m_uiAddEffect, &QPushButton::clicked, this, &ZnCGEffectCreater::slotNewEffect);
  connect(m_pLeftWidget, &QTreeWidget::currentItemChanged, this,
          &ZnCGEffectCreater::slotEffectChanged);
  connect(ui.ExportEffectData, &QPushButton::clicked, this, &ZnCGEffectCreater::slotDatabaseExport);
  connect(ui.ImportEffectDB, &QPushButton::clicked, this, &ZnCGEffectCreater::slotDatabaseImport);

  auto* groups = new QMenu(ui.MoveEffect);
  // SlotMoveTo takes the action's text as the group name, so these entries must carry the group
  // names unchanged.
  for (const QString& group : AnimatorLeftWidget::Groups())
    groups->addAction(group);
  ui.MoveEffect->setMenu(groups);
  connect(groups, &QMenu::triggered, this, &ZnCGEffectCreater::SlotMoveTo);

  connect(ui.previewButton, &QPushButton::clicked, this, &ZnCGEffectCreater::slotPreview);
  connect(ui.Reset, &QPushButton::clicked, this, &ZnCGEffectCreater::slotReset);
  connect(ui.EffectSaveUpdate, &QPushButton::clicked, this, &ZnCGEffectCreater::slotSaveOrUpdate);

  setupConnections();
  setupValidators();

  // Without its page the editor still edits and saves; only the preview is gone.
  if (!createPreviewPage())
    showNotice(GetCGErrorText(-1));

  UpdateZeroPosList();
  m_shaderPanels = CreateShaderWidgets();
  // Nothing is selected in the library yet; slotEffectChanged enables editing once an effect is.
  SetEditEnabled(false);
  ui.verticalLayout_15->setContentsMargins(0, 0, 0, 0);
}

// This body runs before QWidget deletes its remaining children. Widgets deleted here first leave
// their parent's child list, so they are not deleted a second time. The keyframes are no QObjects
// and have to be freed explicitly.
ZnCGEffectCreater::~ZnCGEffectCreater() {
  if (m_pTimer) {
    m_pTimer->stop();
    delete m_pTimer;
    m_pTimer = nullptr;
  }
  delete m_pPreviewWidget;
  delete m_pPreviewCG;
  ClearTracks();
  qDeleteAll(m_shaderPanels);
}

// The tuple holds the address of each bar member so that one loop can create and assign all four.
// With a width of 200 and a margin of 10, AddAnchor can grow a bar to at most 20 segments.
void ZnCGEffectCreater::setupTracks() {
  const QList<std::tuple<EffectProgressWidget**, QWidget*, QHBoxLayout*>> tracks{
      {&m_pMoveBar, ui.m_uiRunRoute, ui.m_uiRouteLayout},
      {&m_pTranslateBar, ui.m_uiTranslate, ui.m_uiTranlateLayout},
      {&m_pAngleBar, ui.m_uiAngle, ui.m_uiAngleLayout},
      {&m_pShapeBar, ui.m_uiShape, ui.m_uiShapeLayout}};
  for (const auto& track : tracks) {
    auto* bar = new EffectProgressWidget(kBarWidth, kBarHeight, std::get<1>(track));
    bar->SetMargin(kBarMargin);
    std::get<2>(track)->addWidget(bar);
    *std::get<0>(track) = bar;
  }
}

void ZnCGEffectCreater::LoadStyleSheet(const QString& fileName) {
  loadWidgetStyleSheet(this, fileName);
}

void ZnCGEffectCreater::showNotice(const QString& text) {
  ZnMsgDlg notice(text, 0);
  notice.exec();
}

// --- building the effect object ---

std::vector<std::unique_ptr<CGEffectMoveLoader>> ZnCGEffectCreater::BuildMoveArray(
    const std::vector<CGEffectMoveLoader*>& moves, int zero, bool& ok) {
  std::vector<std::unique_ptr<CGEffectMoveLoader>> built;
  // The positions are written into copies, so the keyframes being edited keep their plain
  // displacements and the effect can be built again.
  for (const CGEffectMoveLoader* m : moves)
    built.emplace_back(new CGEffectMoveLoader(m->ExportJson()));
  const int n = int(moves.size());
  // The combo box reports -1 when it has no selection, which becomes anchor 0 here.
  zero = qBound(0, zero, n);
  QPointF p(0, 0);
  // The chosen anchor is the origin. Keyframes before it are placed backwards from there, each
  // ending where the next begins; those after it are chained forwards. Displacements (10, 0), (0,
  // 5) and (20, 0) with zero 1 give (-10, 0) to (0, 0), then (0, 0) to (0, 5), then (0, 5) to (20,
  // 5).
  for (int i = zero; i >= 1; --i) {
    built[i - 1]->SetEndPos(p);
    p -= moves[i - 1]->GetEndPos();
    built[i - 1]->SetBeginPos(p);
  }
  // The second walk starts from the origin again, not from where the backward one ended.
  p = QPointF(0, 0);
  for (int i = zero + 1; i <= n; ++i) {
    built[i - 1]->SetBeginPos(p);
    p += moves[i - 1]->GetEndPos();
    built[i - 1]->SetEndPos(p);
  }
  for (const CGEffectMoveLoader* m : moves) {
    if (!dynamic_cast<const CGEffectMoveArcLoader*>(m))
      continue;
    const QPointF d = m->GetEndPos();
    const double radius = m->GetAnything(QStringLiteral("move_arc_radius")).toDouble(0.0);
    // An arc cannot join two points further apart than its diameter. A displacement of (30, 40) is
    // 50 long and needs a radius of at least 25; a missing radius counts as 0. ok is only ever
    // cleared here, so the caller must set it to true beforehand.
    if (std::sqrt(d.x() * d.x() + d.y() * d.y()) / 2 > radius)
      ok = false;
  }
  return built;
}

// Takes raw and owning pointers alike. SetPercent changes the objects passed in: for moves these
// are the temporary copies, for the other tracks the keyframes being edited. GetPercents leaves
// out segments without width, so matching by index relies on each segment having some.
template <class Keyframes>
QJsonArray ZnCGEffectCreater::BuildKeyframeArray(const Keyframes& keyframes,
                                                 const QVector<double>& shares) {
  QJsonArray array;
  for (size_t i = 0; i < keyframes.size(); ++i) {
    // A keyframe without a share of its own keeps the one it holds.
    if (int(i) < shares.size())
      keyframes[i]->SetPercent(shares[int(i)]);
    array.append(keyframes[i]->ExportJson());
  }
  return array;
}

// On false the effect is incomplete and must not be stored or used.
bool ZnCGEffectCreater::effectJsonOrNotice(QJsonObject& effect) {
  bool ok = true;
  GetEffectJson(effect, ok);
  if (!ok)
    showNotice(QStringLiteral("位置设置中半径值错误,请修改后重试!"));
  return ok;
}

void ZnCGEffectCreater::GetEffectJson(QJsonObject& effect, bool& ok) {
  ok = true;
  effect = QJsonObject();
  const int zero = ui.ZeroPos->currentIndex();
  {
    // The copies live until the end of this block, long enough to be exported into the JSON.
    const auto moves = BuildMoveArray(m_moveKeyframes, zero, ok);
    effect.insert(QStringLiteral("move"), BuildKeyframeArray(moves, m_pMoveBar->GetPercents()));
  }
  // With a wrong arc radius the object holds just the move track, so callers have to check ok.
  if (!ok)
    return;
  effect.insert(QStringLiteral("alpha"),
                BuildKeyframeArray(m_alphaKeyframes, m_pTranslateBar->GetPercents()));
  effect.insert(QStringLiteral("rotation"),
                BuildKeyframeArray(m_rotationKeyframes, m_pAngleBar->GetPercents()));
  effect.insert(QStringLiteral("morph"),
                BuildKeyframeArray(m_sizeKeyframes, m_pShapeBar->GetPercents()));
  effect.insert(QStringLiteral("zero"), qBound(0, zero, int(m_moveKeyframes.size())));
  effect.insert(QStringLiteral("name"), ui.m_uiEffectName->text());
  // Without a panel the key is left out, and loadTracks reads a missing shader as an empty object.
  if (m_pShaderPanel)
    effect.insert(QStringLiteral("shader"), m_pShaderPanel->GetArgs());
}

// Exports the keyframes as they are held: moves stay displacements instead of chained points, and
// the percents are the stored ones, not the bar's present shares. A track value not named in the
// switch falls to the size keyframes.
QJsonArray ZnCGEffectCreater::trackObjects(int track) const {
  QJsonArray objects;
  auto collect = [&objects](const auto& keyframes) {
    for (const auto* k : keyframes)
      objects.append(k->ExportJson());
  };
  switch (track) {
    case PositionTrack:
      collect(m_moveKeyframes);
      break;
    case TransparencyTrack:
      collect(m_alphaKeyframes);
      break;
    case RotationTrack:
      collect(m_rotationKeyframes);
      break;
    default:
      collect(m_sizeKeyframes);
  }
  return objects;
}

// --- tracks ---

void ZnCGEffectCreater::ClearTracks() {
  deleteAll(m_moveKeyframes);
  deleteAll(m_alphaKeyframes);
  deleteAll(m_rotationKeyframes);
  deleteAll(m_sizeKeyframes);
}

// One keyframe per track matches the single full-width segment that ResetBars sets, so the two
// belong together.
void ZnCGEffectCreater::AddDefaultKeyframes() {
  m_moveKeyframes.push_back(new CGEffectMoveDirectLoader());
  m_alphaKeyframes.push_back(new CGEffectAlphaLoader());
  m_rotationKeyframes.push_back(new CGEffectRotationLoader());
  m_sizeKeyframes.push_back(new CGEffectMorphSizeLoader());
}

void ZnCGEffectCreater::ResetTracks() {
  ClearTracks();
  AddDefaultKeyframes();
}

// Also clears the effect's name, which is why slotEffectChanged sets the name again after a reset.
void ZnCGEffectCreater::ResetBars() {
  for (EffectProgressWidget* bar : {m_pMoveBar, m_pTranslateBar, m_pAngleBar, m_pShapeBar})
    bar->SetPercents({1.0});
  ui.m_uiEffectName->clear();
}

void ZnCGEffectCreater::ResetEditor() {
  ResetTracks();
  ui.m_uiEffectName->clear();
  ResetBars();
  if (!m_moveKeyframes.empty())
    ShowMoveUIByObj(m_moveKeyframes.back()->ExportJson());
  // The argument is the keyframe count, which is also the index of the last anchor: anchor 0 is
  // the left edge, and anchor n closes keyframe n.
  slotTranslateitemClicked(int(m_alphaKeyframes.size()));
  slotAngleitemClicked(int(m_rotationKeyframes.size()));
  slotShapeItemClicked(int(m_sizeKeyframes.size()));
  UpdateZeroPosList();
  ui.ZeroPos->setCurrentIndex(0);
  ui.m_uiEffectType->setCurrentIndex(0);
}

void ZnCGEffectCreater::UpdateZeroPosList() {
  // A track of n moves has n + 1 anchors, counting its start, so three moves offer entries 0 to 3.
  // Entries are added and removed at the end, which leaves a selection that still exists in place.
  const int target = int(m_moveKeyframes.size()) + 1;
  for (int c = ui.ZeroPos->count(); c < target; ++c)
    ui.ZeroPos->addItem(QStringLiteral("锚点") + QString::number(c));
  while (ui.ZeroPos->count() > target)
    ui.ZeroPos->removeItem(ui.ZeroPos->count() - 1);
}

// Covers the title sections, the save button and the name field. The library buttons are not
// touched and keep working without a selected effect.
void ZnCGEffectCreater::SetEditEnabled(bool enabled) {
  for (ZnTitle* title : {ui.m_uiPosTitle, ui.m_uitTansparentTitle, ui.m_uiAngletitle,
                         ui.m_uiShapeTitle, ui.m_uiEffectTitle}) {
    title->setEnabled(enabled);
    title->SetShow(enabled);
  }
  ui.EffectSaveUpdate->setEnabled(enabled);
  ui.m_uiEffectName->setEnabled(enabled);
}

// The panel stays in m_shaderPanels for later use and is not deleted. Clearing the pointer matters
// as well, because GetEffectJson writes a shader whenever it is set.
void ZnCGEffectCreater::hideShaderPanel() {
  if (!m_pShaderPanel)
    return;
  ui.verticalLayout_15->removeWidget(m_pShaderPanel);
  m_pShaderPanel->hide();
  m_pShaderPanel = nullptr;
}

// The choice is made from m_shaderKeyframe, so that has to be up to date before the call.
void ZnCGEffectCreater::ShowShaderPanel() {
  hideShaderPanel();
  m_pShaderPanel = SelectShaderWidget(m_shaderPanels, m_shaderKeyframe.ExportJson());
  if (!m_pShaderPanel)
    return;
  ui.verticalLayout_15->addWidget(m_pShaderPanel);
  m_pShaderPanel->show();
}

// --- loading ---

void ZnCGEffectCreater::slotEffectChanged(QTreeWidgetItem* current, QTreeWidgetItem*) {
  PriviewStop();
  // The current item is null when the tree has no selection, which slotReset can pass on too.
  // Groups hold no effect of their own, so both cases show a disabled editor with defaults.
  if (!current || AnimatorLeftWidget::IsGroupItem(current)) {
    ResetEditor();
    SetEditEnabled(false);
    return;
  }
  SetEditEnabled(true);
  const QString name = current->text(0);
  const QString id = current->data(0, AnimatorLeftWidget::kIdRole).toString();
  m_effectObject = decodeStored(ZnCGGlobalSetting::instance().GetEffectbyId(id));
  ui.m_uiEffectName->setText(name);
  // An effect with no readable content has no move track. It starts from the defaults and keeps
  // its library name, which ResetEditor has just cleared.
  if (!m_effectObject.contains(QStringLiteral("move"))) {
    ResetEditor();
    ui.m_uiEffectName->setText(name);
    return;
  }
  loadTracks(m_effectObject);
}

void ZnCGEffectCreater::loadTracks(const QJsonObject& effect) {
  ClearTracks();
  const auto elements = [&effect](const char* key) {
    QVector<QJsonObject> objects;
    for (const QJsonValue& v : effect.value(QLatin1String(key)).toArray())
      objects << v.toObject();
    return objects;
  };
  // Reads one track; a track the stored effect leaves empty gets the default keyframe.
  const auto readTrack = [](const QVector<QJsonObject>& objects, EffectProgressWidget* bar,
                            auto& keyframes, auto make) {
    QVector<double> shares;
    for (const QJsonObject& o : objects) {
      // The share is recorded even if make returns null. Two morph objects of which one is dropped
      // leave two shares for one keyframe, and sharesInStep then gives that keyframe the whole
      // bar.
      shares << o.value(QStringLiteral("percent")).toDouble(0.0);
      if (auto* k = make(o))
        keyframes.push_back(k);
    }
    // Every make function must return a keyframe for an empty object, since this result is stored
    // without a check.
    if (keyframes.empty()) {
      keyframes.push_back(make(QJsonObject()));
      bar->SetPercents({1.0});
      return;
    }
    bar->SetPercents(sharesInStep(shares, int(keyframes.size())));
  };

  readTrack(elements("move"), m_pMoveBar, m_moveKeyframes,
            [](const QJsonObject& o) -> CGEffectMoveLoader* {
              if (o.isEmpty())
                return new CGEffectMoveDirectLoader();
              CGEffectMoveLoader* k =
                  o.value(QStringLiteral("move_type")).toString() == QLatin1String("move_direct")
                      ? static_cast<CGEffectMoveLoader*>(new CGEffectMoveDirectLoader(o))
                      : new CGEffectMoveArcLoader(o);
              // Undoes the chaining of BuildMoveArray: a stored move from (0, 5) to (20, 5) is
              // held as the displacement (20, 0). The begin point is not needed again, as it is
              // recomputed on saving.
              k->SetEndPos(k->GetEndPos() - k->GetBeginPos());
              return k;
            });
  readTrack(elements("alpha"), m_pTranslateBar, m_alphaKeyframes, [](const QJsonObject& o) {
    return o.isEmpty() ? new CGEffectAlphaLoader() : new CGEffectAlphaLoader(o);
  });
  readTrack(elements("rotation"), m_pAngleBar, m_rotationKeyframes, [](const QJsonObject& o) {
    return o.isEmpty() ? new CGEffectRotationLoader() : new CGEffectRotationLoader(o);
  });
  readTrack(elements("morph"), m_pShapeBar, m_sizeKeyframes,
            [](const QJsonObject& o) -> CGEffectMorphSizeLoader* {
              if (o.isEmpty())
                return new CGEffectMorphSizeLoader();
              // The size track can hold no other kind of morph, so such objects are skipped and
              // will be absent from the effect when it is saved.
              if (o.value(QStringLiteral("morph_type")).toString() != QLatin1String("morph_size"))
                return nullptr;
              return new CGEffectMorphSizeLoader(o);
            });
  // The panel of the effect shown before must not hand its arguments to this one.
  hideShaderPanel();
  m_shaderKeyframe = effect.value(QStringLiteral("shader")).toObject();

  // The last keyframe of each track is shown, in step with SetPercents, which makes the last
  // anchor current. All tracks and bars are filled by this point.
  slotMoveitemClicked(int(m_moveKeyframes.size()));
  slotTranslateitemClicked(int(m_alphaKeyframes.size()));
  slotAngleitemClicked(int(m_rotationKeyframes.size()));
  slotShapeItemClicked(int(m_sizeKeyframes.size()));

  // The entries have to match the new number of moves before one is selected, because QComboBox
  // drops its selection for an index it does not have.
  UpdateZeroPosList();
  const int zero = effect.value(QStringLiteral("zero")).toInt(0);
  ui.ZeroPos->setCurrentIndex(qBound(0, zero, int(m_moveKeyframes.size())));
  // A transition this editor does not offer shows as none.
  int shaderType = m_shaderKeyframe.GetAnything(QStringLiteral("shader_type")).toInt(0);
  if (shaderType < 0 || shaderType >= ui.m_uiEffectType->count()) {
    shaderType = 0;
    // The keyframe is corrected along with the number, since ShowShaderPanel chooses the panel
    // from the keyframe and not from the combo box.
    m_shaderKeyframe.SetAnything(QStringLiteral("shader_type"), 0);
  }
  ui.m_uiEffectType->setCurrentIndex(shaderType);
  ShowShaderPanel();
}

// Loads the selected effect from the store again, which discards unsaved edits.
void ZnCGEffectCreater::slotReset() {
  slotEffectChanged(m_pLeftWidget->currentItem(), nullptr);
}

// --- saving ---

bool ZnCGEffectCreater::currentIsBuiltIn(const QString& name) const {
  // Compares whole names exactly, so the caller has to trim surrounding spaces first.
  for (const AnimationPreset& preset : AnimationPresetTable) {
    if (preset.name == name)
      return true;
  }
  return false;
}

void ZnCGEffectCreater::slotSaveOrUpdate() {
  const QString name = ui.m_uiEffectName->text().trimmed();
  if (name.isEmpty()) {
    showNotice(QStringLiteral("特效名称不能是全部空格或为空！"));
    return;
  }
  if (currentIsBuiltIn(name)) {
    showNotice(QStringLiteral("特效名称与系统预留特效相同,请修改后重试！"));
    return;
  }
  const QString id = m_pLeftWidget->GetCurrentId();
  // The id goes along with the name, and a result that differs from the typed name means the user
  // has to agree to the replacement.
  const QString unique = ZnCGGlobalSetting::instance().GetEffectUniqueName(name, id);
  if (unique != name) {
    ZnMsgDlg question(QStringLiteral("特效名称重复,是否以\"%1\"保存?").arg(unique), 1);
    question.exec();
    // Any answer but yes ends the save before anything has been built or written.
    if (question.m_nResult != ZnMsgDlg::ResultYes)
      return;
  }
  QJsonObject effect;
  if (!effectJsonOrNotice(effect))
    return;
  const QString group = m_pLeftWidget->GetCurrentGroup();
  // Replaces the name GetEffectJson took from the field, which may carry outer spaces or be a
  // duplicate, so the stored object agrees with the name passed to the database.
  effect.insert(QStringLiteral("name"), unique);
  effect.insert(QStringLiteral("group"), group);
  effect.insert(QStringLiteral("id"), id);
  if (!ZnCGGlobalSetting::instance().UpdateEffectToDB(id, unique, group, encodeStored(effect))) {
    showNotice(QStringLiteral("保存失败,请重试!"));
    return;
  }
  // The field and the tree take the new name after the write has succeeded; a failed save leaves
  // both as they were.
  ui.m_uiEffectName->setText(unique);
  m_pLeftWidget->RenameCurrent(unique);
}

// --- library actions, carried out by the library tree ---

void ZnCGEffectCreater::slotNewEffect() {
  m_pLeftWidget->NewEffect();
}

void ZnCGEffectCreater::slotDatabaseExport() {
  m_pLeftWidget->SlotDatabaseExport();
}

void ZnCGEffectCreater::slotDatabaseImport() {
  m_pLeftWidget->SlotDatabaseImport();
}

void ZnCGEffectCreater::SlotMoveTo(QAction* action) {
  m_pLeftWidget->MoveToGroup(action->text());
}

// --- window ---

void ZnCGEffectCreater::closeEvent(QCloseEvent* event) {
  // Closing a dialog normally just hides it, so the preview is stopped here and not left to the
  // destructor.
  PriviewStop();
  ZnCGBaseDlg::closeEvent(event);
}

void ZnCGEffectCreater::showEvent(QShowEvent* event) {
  ZnCGBaseDlg::showEvent(event);
  m_pPreviewWidget->move(0, 0);
  // A dialog can also be hidden without a close event, so each showing begins with the preview
  // stopped.
  PriviewStop();
}
