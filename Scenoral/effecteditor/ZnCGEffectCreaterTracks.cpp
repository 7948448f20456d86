// Editing of single keyframes: select, add, delete, values, easing, path kind.
#include "EasingNameMap.h"
#include "EffectProgressWidget.h"
#include "ZnCGEffectCreater.h"
#include "effectlibrary/ShaderBaseWidget.h"

#include <ZnCG/effects/loaders/CGEffectAlphaLoader.h>
#include <ZnCG/effects/loaders/CGEffectMorphSizeLoader.h>
#include <ZnCG/effects/loaders/CGEffectMoveArcLoader.h>
#include <ZnCG/effects/loaders/CGEffectMoveDirectLoader.h>
#include <ZnCG/effects/loaders/CGEffectRotationLoader.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

// Both values are written along with the curve whenever an easing is chosen from a list, so a
// choice replaces whatever amplitude and period the keyframe held before.
constexpr double kEasingAmplitude = 1.0;
constexpr double kEasingPeriod = 0.3;

const QString kCurve = QStringLiteral("effect_curve");

// Six significant digits without trailing zeros: 12.50 reads 12.5 and -3.0 reads -3.
QString significantText(double v) {
  return QString::number(v, 'g', 6);
}

// Whole part, truncated toward zero.
QString wholeText(double v) {
  // An infinite or undefined value has no whole part to print, so the field gets a number instead.
  if (!std::isfinite(v))
    return QStringLiteral("0");
  // Truncating -0.4 leaves a negative zero; adding 0.0 makes it a plain zero, so no minus sign can
  // precede it. -7.9 gives -7.
  return QString::number(std::trunc(v) + 0.0, 'f', 0);
}

// Text that is no number, an empty field included, reads as 0. The parse expects a point as
// decimal sign whatever the system locale, which is why setupValidators puts the C locale on the
// decimal validators.
double numberOf(const QLineEdit* edit) {
  return edit->text().toDouble();
}

}  // namespace

// Has to run after the four bars are created, since the table copies their pointers, and just
// once: a second run would add another pair of buttons to each row and call each slot twice per
// signal.
void ZnCGEffectCreater::setupConnections() {
  // One entry per track: the row that receives the buttons, its bar, then the slots for add,
  // delete and select. A slot paired with the wrong bar would edit another track's keyframes.
  const QList<std::tuple<QWidget*, EffectProgressWidget*, void (ZnCGEffectCreater::*)(),
                         void (ZnCGEffectCreater::*)(), void (ZnCGEffectCreater::*)(int)>>
      tracks{
          {ui.m_uiRunRoute, m_pMoveBar, &ZnCGEffectCreater::slotMoveitemAdd,
           &ZnCGEffectCreater::slotMoveitemDel, &ZnCGEffectCreater::slotMoveitemClicked},
          {ui.m_uiTranslate, m_pTranslateBar, &ZnCGEffectCreater::slotTranslateitemAdd,
           &ZnCGEffectCreater::slotTranslateitemDel, &ZnCGEffectCreater::slotTranslateitemClicked},
          {ui.m_uiAngle, m_pAngleBar, &ZnCGEffectCreater::slotAngleitemAdd,
           &ZnCGEffectCreater::slotAngleitemDel, &ZnCGEffectCreater::slotAngleitemClicked},
          {ui.m_uiShape, m_pShapeBar, &ZnCGEffectCreater::slotShapeItemAdd,
           &ZnCGEffectCreater::slotShapeItemDel, &ZnCGEffectCreater::slotShapeItemClicked}};
  for (const auto& t : tracks) {
    QWidget* row = std::get<0>(t);
    // The box is a child of the row, which deletes it. Ok and Cancel are borrowed for their roles:
    // accepted adds a keyframe, rejected deletes one, and the labels are replaced by the signs.
    auto* box =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, row);
    box->setMaximumSize(20, 40);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("+"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("-"));
    row->layout()->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, std::get<2>(t));
    connect(box, &QDialogButtonBox::rejected, this, std::get<3>(t));
    connect(std::get<1>(t), &EffectProgressWidget::anchorClickd, this, std::get<4>(t));
  }
  // This signal also comes when code changes the list, so showing a keyframe runs the path and
  // easing slots as well. They write to the bar's current keyframe; the one being shown must
  // therefore already be current.
  connect(ui.m_RunWay, &QComboBox::currentTextChanged, this,
          &ZnCGEffectCreater::slotRunWayTextChanged);
  connect(ui.m_uiSpeedX, &QComboBox::currentTextChanged, this,
          &ZnCGEffectCreater::slotMove1TypeChanged);
  connect(ui.m_uiSpeedY, &QComboBox::currentTextChanged, this,
          &ZnCGEffectCreater::slotMove2TypeChanged);
  connect(ui.m_uiSpeedTranslate, &QComboBox::currentTextChanged, this,
          &ZnCGEffectCreater::slotTranslateTypeChanged);
  connect(ui.m_uiSpeedAngle, &QComboBox::currentTextChanged, this,
          &ZnCGEffectCreater::slotAngleTypeChanged);
  connect(ui.m_uiSpeedSize, &QComboBox::currentTextChanged, this,
          &ZnCGEffectCreater::slotShapeTypeChanged);
  // editingFinished comes on Return or loss of focus with text the validator accepts, and not from
  // setText. Filling the fields from a keyframe thus writes nothing back.
  connect(ui.m_uiX, &QLineEdit::editingFinished, this, &ZnCGEffectCreater::slotXYeditFinished);
  connect(ui.m_uiY, &QLineEdit::editingFinished, this, &ZnCGEffectCreater::slotXYeditFinished);
  connect(ui.m_uiRadii, &QLineEdit::editingFinished, this, &ZnCGEffectCreater::slotRadiiFinished);
  // clicked, unlike toggled, is not sent by setChecked, so ShowMoveArc can reset the buttons
  // without storing a half-made choice.
  for (QRadioButton* r :
       {ui.m_uiRadiusType0, ui.m_uiRadiusType1, ui.m_uiRadiusType2, ui.m_uiRadiusType3})
    connect(r, &QRadioButton::clicked, this, &ZnCGEffectCreater::slotRadiiFinished);
  for (QLineEdit* e : {ui.m_uiChangeTranslateDgree, ui.AlphaBegin})
    connect(e, &QLineEdit::editingFinished, this, &ZnCGEffectCreater::slotTranslateEditFinish);
  for (QLineEdit* e : {ui.m_uiChangeAngleDgree, ui.AngleBegin})
    connect(e, &QLineEdit::editingFinished, this, &ZnCGEffectCreater::slotAngleEditFinish);
  for (QLineEdit* e : {ui.m_uiChangeSize, ui.SizeBegin})
    connect(e, &QLineEdit::editingFinished, this, &ZnCGEffectCreater::slotshapeEditFinish);
  // The overload is named because currentIndexChanged may exist for both an index and a text.
  connect(ui.m_uiEffectType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &ZnCGEffectCreater::slotEffectTypeChanged);
}

// A line edit does not own its validator. The window is the parent, which lets several fields
// share one object.
void ZnCGEffectCreater::setupValidators() {
  auto* anyNumber = new QDoubleValidator(this);
  anyNumber->setLocale(QLocale::c());
  // Without this an exponent such as 1e5 could be typed.
  anyNumber->setNotation(QDoubleValidator::StandardNotation);
  ui.m_uiX->setValidator(anyNumber);
  ui.m_uiY->setValidator(anyNumber);
  auto* radius = new QDoubleValidator(0.0, 9999.0, 2, this);
  radius->setLocale(QLocale::c());
  radius->setNotation(QDoubleValidator::StandardNotation);
  ui.m_uiRadii->setValidator(radius);
  // These six fields take whole numbers from -9999 to 9999 when typed into; a value set by code is
  // not checked.
  auto* whole = new QIntValidator(-9999, 9999, this);
  for (QLineEdit* e : {ui.m_uiChangeTranslateDgree, ui.AlphaBegin, ui.m_uiChangeAngleDgree,
                       ui.AngleBegin, ui.m_uiChangeSize, ui.SizeBegin})
    e->setValidator(whole);
  // Up to 20 characters, without backslash, slash, colon, star, question mark, double quote, angle
  // brackets or vertical bar. Zero characters are allowed so that the field can be emptied while
  // typing.
  ui.m_uiEffectName->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("^[^\\\\/:*?\"<>|]{0,20}$")), this));
}

// --- current keyframe, add, delete ---

template <class Loader>
Loader* ZnCGEffectCreater::currentKeyframe(const std::vector<Loader*>& keyframes,
                                           EffectProgressWidget* bar) const {
  // Anchor 0 is the fixed left end and has no keyframe. Keyframe n covers the stretch from anchor
  // n-1 to anchor n and sits in slot n-1, so current index 1 gives slot 0.
  const int c = bar->GetCurrentIndex();
  // Callers have to expect null: it means that no keyframe is selected or that the bar and the
  // list disagree.
  if (c < 1 || c > int(keyframes.size()))
    return nullptr;
  return keyframes[c - 1];
}

// Gives the common base of both path kinds; callers that need an arc or a direct keyframe cast the
// result, and a null passes through the cast as null.
CGEffectMoveLoader* ZnCGEffectCreater::currentMove() const {
  return currentKeyframe(m_moveKeyframes, m_pMoveBar);
}

// The bar puts the new anchor just before its last one, and the keyframe goes to the end of the
// list. Anchors 0, 200 become 0, 190, 200 with a margin of 10: the old keyframe keeps slot 0 and
// now ends at 190, while the new one covers 190 to 200. The list owns the object until
// deleteKeyframe frees it.
template <class Loader>
bool ZnCGEffectCreater::addKeyframe(std::vector<Loader*>& keyframes, EffectProgressWidget* bar) {
  // The bar refuses when it has no room. Asking it first keeps the number of keyframes equal to
  // the number of stretches.
  if (!bar->AddAnchor())
    return false;
  keyframes.push_back(new Loader());
  return true;
}

// Deletes the current keyframe, and returns true if one went. The callers refresh the fields just
// in that case.
template <class Loader>
bool ZnCGEffectCreater::deleteKeyframe(std::vector<Loader*>& keyframes, EffectProgressWidget* bar) {
  // Read before the anchor goes, because the slot to free is that of the old index.
  const int c = bar->GetCurrentIndex();
  // The bar is asked last, once the index is known to fit the list. It refuses its last anchor,
  // which also protects a lone keyframe.
  if (c < 1 || c > int(keyframes.size()) || !bar->DeleteAnchor(c))
    return false;
  // Erasing drops just the pointer, so the object is freed first. With three keyframes and index
  // 2, slot 1 is freed and the third keyframe moves into it.
  delete keyframes[c - 1];
  keyframes.erase(keyframes.begin() + (c - 1));
  return true;
}

void ZnCGEffectCreater::slotMoveitemAdd() {
  if (!m_pMoveBar->AddAnchor())
    return;
  // addKeyframe would create the list's base type here. A new position keyframe has to be a direct
  // one, or the casts in the path and easing slots would not recognise it.
  m_moveKeyframes.push_back(new CGEffectMoveDirectLoader());
  // The zero-point list has one entry more than there are position keyframes, so it is rebuilt
  // after each add and delete.
  UpdateZeroPosList();
}

// After a delete the fields show the keyframe that became current, so that
// the next edit does not copy the deleted keyframe's values into it.
void ZnCGEffectCreater::slotMoveitemDel() {
  if (!deleteKeyframe(m_moveKeyframes, m_pMoveBar))
    return;
  UpdateZeroPosList();
  slotMoveitemClicked(m_pMoveBar->GetCurrentIndex());
}

// The fields are left alone: the new keyframe's values appear when its anchor is clicked.
void ZnCGEffectCreater::slotTranslateitemAdd() {
  addKeyframe(m_alphaKeyframes, m_pTranslateBar);
}

// After a refused delete the same keyframe is still current, so the fields stay as they are.
void ZnCGEffectCreater::slotTranslateitemDel() {
  if (deleteKeyframe(m_alphaKeyframes, m_pTranslateBar))
    slotTranslateitemClicked(m_pTranslateBar->GetCurrentIndex());
}

void ZnCGEffectCreater::slotAngleitemAdd() {
  addKeyframe(m_rotationKeyframes, m_pAngleBar);
}

void ZnCGEffectCreater::slotAngleitemDel() {
  if (deleteKeyframe(m_rotationKeyframes, m_pAngleBar))
    slotAngleitemClicked(m_pAngleBar->GetCurrentIndex());
}

void ZnCGEffectCreater::slotShapeItemAdd() {
  addKeyframe(m_sizeKeyframes, m_pShapeBar);
}

void ZnCGEffectCreater::slotShapeItemDel() {
  if (deleteKeyframe(m_sizeKeyframes, m_pShapeBar))
    slotShapeItemClicked(m_pShapeBar->GetCurrentIndex());
}

// --- showing a keyframe ---

void ZnCGEffectCreater::showEasing(QComboBox* combo, int code) {
  // A code without a name leaves the list where it was. No signal is sent then, so the keyframe
  // keeps its unnamed code.
  const QString name = EasingNameMap::nameOf(code);
  if (!name.isEmpty())
    combo->setCurrentText(name);
}

// The change value is shown truncated, the begin value whole or with its fraction as the track
// asks. This affects the text alone: a stored 12.9 shows as 12 and stays 12.9 until an edit
// finishes, when the 12 is written. A missing or non-numeric entry shows as 0.
void ZnCGEffectCreater::showValues(const CGEffectLoader* keyframe, const QString& changeKey,
                                   QLineEdit* change, const QString& beginKey, QLineEdit* begin,
                                   bool beginWhole, QComboBox* easing) {
  change->setText(wholeText(keyframe->GetAnything(changeKey).toDouble(0.0)));
  const double b = keyframe->GetAnything(beginKey).toDouble(0.0);
  begin->setText(beginWhole ? wholeText(b) : significantText(b));
  showEasing(easing, keyframe->GetMoveType());
}

// Takes the bar's index, counted from 1. The delete slots call it too, with the index that became
// current.
void ZnCGEffectCreater::slotMoveitemClicked(int index) {
  if (index < 1 || index > int(m_moveKeyframes.size()))
    return;
  ShowMoveUIByObj(m_moveKeyframes[index - 1]->ExportJson());
}

void ZnCGEffectCreater::slotTranslateitemClicked(int index) {
  if (index < 1 || index > int(m_alphaKeyframes.size()))
    return;
  // The begin value keeps its fraction here, so 12.5 shows as 12.5; the rotation and size tracks
  // pass true and show 45.7 as 45.
  showValues(m_alphaKeyframes[index - 1], QStringLiteral("alpha_changevalue"),
             ui.m_uiChangeTranslateDgree, QStringLiteral("alpha_begin"), ui.AlphaBegin, false,
             ui.m_uiSpeedTranslate);
}

void ZnCGEffectCreater::slotAngleitemClicked(int index) {
  if (index < 1 || index > int(m_rotationKeyframes.size()))
    return;
  showValues(m_rotationKeyframes[index - 1], QStringLiteral("rotation_changevalue"),
             ui.m_uiChangeAngleDgree, QStringLiteral("rotation_begin"), ui.AngleBegin, true,
             ui.m_uiSpeedAngle);
}

void ZnCGEffectCreater::slotShapeItemClicked(int index) {
  if (index < 1 || index > int(m_sizeKeyframes.size()))
    return;
  showValues(m_sizeKeyframes[index - 1], QStringLiteral("morph_other_end"), ui.m_uiChangeSize,
             QStringLiteral("morph_size_begin"), ui.SizeBegin, true, ui.m_uiSpeedSize);
}

// Works on loaders built from the JSON, not on the held keyframe: a change of the path list runs
// slotRunWayTextChanged, which may delete the held object and put another in its place.
void ZnCGEffectCreater::ShowMoveUIByObj(const QJsonObject& keyframe) {
  const CGEffectMoveLoader move(keyframe);
  const QString type = move.GetMoveTypeName();
  if (type == QLatin1String("move_direct")) {
    ui.m_RunWay->setCurrentText(QStringLiteral("直线"));
    // Called directly because the path list sends no signal when it already shows the straight
    // path.
    ShowArcControls(false);
    showEasing(ui.m_uiSpeedX, move.GetXMoveType());
    showEasing(ui.m_uiSpeedY, move.GetYMoveType());
  } else {
    // Any other kind is held as an arc keyframe and shown as one.
    ui.m_RunWay->setCurrentText(QStringLiteral("弧线"));
    CGEffectMoveArcLoader arc(keyframe);
    ShowMoveArc(&arc);
  }
  // Within the editor the end position is the keyframe's own displacement. Displacements are
  // joined into a chain of begin and end points when the effect is saved.
  const QPointF d = move.GetEndPos();
  ui.m_uiX->setText(significantText(d.x()));
  ui.m_uiY->setText(significantText(d.y()));
}

// Leaves the x and y fields alone, so a switch of path kind keeps the displacement on show.
void ZnCGEffectCreater::ShowMoveDirect(CGEffectMoveDirectLoader* keyframe) {
  ShowArcControls(false);
  showEasing(ui.m_uiSpeedX, keyframe->GetXMoveType());
  showEasing(ui.m_uiSpeedY, keyframe->GetYMoveType());
}

void ZnCGEffectCreater::ShowMoveArc(CGEffectMoveArcLoader* keyframe) {
  // Comes first, since the radius field must be visible before it can take the focus below.
  ShowArcControls(true);
  const QList<QRadioButton*> radios{ui.m_uiRadiusType0, ui.m_uiRadiusType1, ui.m_uiRadiusType2,
                                    ui.m_uiRadiusType3};
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted for
  // a moment. A raise type outside 0 to 3 then leaves all four unchecked instead of showing the
  // previous keyframe's choice.
  for (QRadioButton* r : radios) {
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
  }
  ui.m_uiRadii->setText(significantText(keyframe->GetRadius()));
  const int raised = keyframe->GetRaiseType();
  if (raised >= 0 && raised < radios.size())
    radios[raised]->setChecked(true);
  // An arc has a single easing for the whole path, and it borrows the x list.
  showEasing(ui.m_uiSpeedX, keyframe->GetMoveType());
  // A keyframe just turned into an arc has radius 0 unless it held one before, so the radius is
  // the next thing to enter.
  ui.m_uiRadii->setFocus();
}

void ZnCGEffectCreater::ShowArcControls(bool arc) {
  // The element type is spelled out because labels, edits and buttons have no common type that the
  // braces could deduce.
  for (QWidget* w : std::initializer_list<QWidget*>{
           ui.m_uiRadii, ui.Radiilabel, ui.Radiilabel2, ui.Radiilabel3, ui.m_uiRadiusType0,
           ui.m_uiRadiusType1, ui.m_uiRadiusType2, ui.m_uiRadiusType3})
    w->setVisible(arc);
  // For an arc the x list eases the whole path, so its label changes and the y pair goes.
  ui.SpeedXlabel->setText(arc ? QStringLiteral("轨迹变化:") : QStringLiteral("X轴变化:"));
  ui.SpeedYlabel->setVisible(!arc);
  ui.m_uiSpeedY->setVisible(!arc);
}

// --- editing values ---

void ZnCGEffectCreater::slotXYeditFinished() {
  const double x = numberOf(ui.m_uiX);
  const double y = numberOf(ui.m_uiY);
  if (CGEffectMoveLoader* move = currentMove())
    move->SetEndPos(QPointF(x, y));
  // An arc's radius cannot be less than half the distance between its ends: 30 and 40 give a
  // distance of 50, hence 25.00.
  ui.Radiilabel3->setText(QString::number(std::sqrt(x * x + y * y) / 2, 'f', 2));
}

void ZnCGEffectCreater::slotRadiiFinished() {
  const double radius = numberOf(ui.m_uiRadii);
  // Stands for the first button as well as for none checked.
  int raised = 0;
  if (ui.m_uiRadiusType1->isChecked())
    raised = 1;
  else if (ui.m_uiRadiusType2->isChecked())
    raised = 2;
  else if (ui.m_uiRadiusType3->isChecked())
    raised = 3;
  // The cast gives null both without a current keyframe and for a direct one, so a radius reaches
  // arcs alone.
  auto* arc = dynamic_cast<CGEffectMoveArcLoader*>(currentMove());
  if (!arc)
    return;
  arc->SetRaiseType(raised);
  arc->SetRadius(radius);
}

// Replaces the current keyframe by one of the other path kind and hands its data over as JSON.
// Keys that the new kind does not use travel along: an arc of radius 25 made straight still holds
// the 25.
void ZnCGEffectCreater::slotRunWayTextChanged(const QString& text) {
  if (m_moveKeyframes.empty())
    return;
  const int c = m_pMoveBar->GetCurrentIndex();
  if (c < 1 || c > int(m_moveKeyframes.size()))
    return;
  // A reference to the list's own pointer, so that assigning to it below replaces the entry
  // itself.
  CGEffectMoveLoader*& slot = m_moveKeyframes[c - 1];
  if (text == QStringLiteral("直线")) {
    // A keyframe that already has this kind is kept, which makes it harmless that the signal also
    // comes while a keyframe is being shown.
    auto* direct = dynamic_cast<CGEffectMoveDirectLoader*>(slot);
    if (!direct) {
      direct = new CGEffectMoveDirectLoader(slot->ExportJson());
      // The exported JSON still carries the old kind's name, and ShowMoveUIByObj chooses by that
      // name.
      direct->SetMoveTypeName(QStringLiteral("move_direct"));
      // The old object goes after its data has been exported and before its pointer is
      // overwritten.
      delete slot;
      slot = direct;
    }
    ShowMoveDirect(direct);
    return;
  }
  // Any text other than the straight path's leads here.
  auto* arc = dynamic_cast<CGEffectMoveArcLoader*>(slot);
  if (!arc) {
    arc = new CGEffectMoveArcLoader(slot->ExportJson());
    arc->SetMoveTypeName(QStringLiteral("move_arc"));
    delete slot;
    slot = arc;
  }
  ShowMoveArc(arc);
}

void ZnCGEffectCreater::slotMove1TypeChanged(const QString& text) {
  const int code = EasingNameMap::codeOf(text);
  // Serves both kinds: the x easing of a direct keyframe and the single easing of an arc.
  CGEffectMoveLoader* move = currentMove();
  if (code < 0 || !move)
    return;
  move->SetXMove(CGEffectBase::Type(code));
  move->SetAmplitude(kEasingAmplitude);
  move->SetPeriod(kEasingPeriod);
}

void ZnCGEffectCreater::slotMove2TypeChanged(const QString& text) {
  const int code = EasingNameMap::codeOf(text);
  // The y list is hidden for an arc but can still signal; the cast then gives null and the arc
  // stays unchanged.
  auto* direct = dynamic_cast<CGEffectMoveDirectLoader*>(currentMove());
  if (code < 0 || !direct)
    return;
  direct->SetYMove(CGEffectBase::Type(code));
  direct->SetYAmplitude(kEasingAmplitude);
  direct->SetYPeriod(kEasingPeriod);
}

namespace {
// Shared by the three tracks with a single easing. Takes the result of currentKeyframe as it
// comes, null included, and ignores a text without a code.
void setEasing(CGEffectLoader* keyframe, const QString& text) {
  const int code = EasingNameMap::codeOf(text);
  if (code < 0 || !keyframe)
    return;
  keyframe->SetMoveType(CGEffectBase::Type(code));
  keyframe->SetAmplitude(kEasingAmplitude);
  keyframe->SetPeriod(kEasingPeriod);
}
}  // namespace

void ZnCGEffectCreater::slotTranslateTypeChanged(const QString& text) {
  setEasing(currentKeyframe(m_alphaKeyframes, m_pTranslateBar), text);
}

void ZnCGEffectCreater::slotAngleTypeChanged(const QString& text) {
  setEasing(currentKeyframe(m_rotationKeyframes, m_pAngleBar), text);
}

void ZnCGEffectCreater::slotShapeTypeChanged(const QString& text) {
  setEasing(currentKeyframe(m_sizeKeyframes, m_pShapeBar), text);
}

void ZnCGEffectCreater::slotTranslateEditFinish() {
  CGEffectAlphaLoader* alpha = currentKeyframe(m_alphaKeyframes, m_pTranslateBar);
  if (!alpha)
    return;
  // Both fields are written whichever was edited, so both must show the current keyframe; the
  // click and delete slots see to that.
  alpha->SetChangeValue(numberOf(ui.m_uiChangeTranslateDgree));
  alpha->SetBegin(numberOf(ui.AlphaBegin));
  // Transparency is a percentage, with 100 fully transparent. The limits are written with each
  // edit, so a new keyframe gets them too.
  alpha->SetAlphaMax(100.0);
  alpha->SetAlphaMin(0.0);
}

void ZnCGEffectCreater::slotAngleEditFinish() {
  CGEffectRotationLoader* rotation = currentKeyframe(m_rotationKeyframes, m_pAngleBar);
  if (!rotation)
    return;
  rotation->SetChangeValue(numberOf(ui.m_uiChangeAngleDgree));
  rotation->SetBegin(numberOf(ui.AngleBegin));
}

void ZnCGEffectCreater::slotshapeEditFinish() {
  CGEffectMorphSizeLoader* size = currentKeyframe(m_sizeKeyframes, m_pShapeBar);
  if (!size)
    return;
  // toInt gives 0 for text that is not a whole number, fractions included.
  size->SetOtherendPercent(ui.m_uiChangeSize->text().toInt());
  size->SetBegin(numberOf(ui.SizeBegin));
}

void ZnCGEffectCreater::slotEffectTypeChanged(int index) {
  // The shown panel edits its own copy of the shader object: take it back first.
  if (m_pShaderPanel)
    m_shaderKeyframe = m_pShaderPanel->GetArgs();
  // Set after the arguments are taken back, which would otherwise restore the old type.
  m_shaderKeyframe.SetAnything(QStringLiteral("shader_type"), index);
  ShowShaderPanel();
}

// --- sections ---

void ZnCGEffectCreater::slotPostitlePressed(bool show) {
  // Hides the section's body alone; fields and keyframes keep their values.
  ui.m_uiPosWidget->setVisible(show);
}

void ZnCGEffectCreater::slotTansparenttitlePressed(bool show) {
  ui.m_uiTransWidget->setVisible(show);
}

void ZnCGEffectCreater::slotAngletitlePressed(bool show) {
  ui.m_uiAngleWidget->setVisible(show);
}

void ZnCGEffectCreater::slotShapePressed(bool show) {
  ui.m_uiShapeWidget->setVisible(show);
}

void ZnCGEffectCreater::slotEffectPressed(bool show) {
  ui.m_uiEffectWidget->setVisible(show);
}

void ZnCGEffectCreater::slotDigitValitor() {
  // sender() is set just while a signal is being delivered, so a direct call does nothing. An
  // emptied field gets the 0 it would be read as.
  if (auto* edit = qobject_cast<QLineEdit*>(sender())) {
    if (edit->text().isEmpty())
      edit->setText(QStringLiteral("0"));
  }
}
