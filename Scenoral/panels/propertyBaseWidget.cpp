/*
 * Shows position, size, opacity, angle, times and end behaviour of the selected layers and turns
 * each edit into a command pushed through binding_. Page updates come back through slotDataUpdate
 * to updateUI, which reads everything afresh from the layers and marks values that differ between
 * them. rect_ keeps the unrounded rectangle shown last and is the starting point of the move and
 * resize commands. While the fields are filled, the signals of the check boxes are blocked, so
 * that showing a state does not push a command.
 */
#include "propertyBaseWidget.h"

#include "core/ZnCGManager.h"
#include "canvas/commands/LayerPropertyCommands.h"
#include "canvas/commands/LayerLoopCommand.h"
#include "canvas/commands/ResizeLayerCommand.h"
#include "library/ZnIntLineEdit.h"
#include "core/ZnStyleSheet.h"
#include "time_display_widget.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/SourceItem/ZnCGMovieLayer.h>
#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kFollowedBits = 0xFF;
// Stands for a time that differs between the layers; the time fields get the same -1 where there
// is no fixed end.
constexpr qint64 kMixed = -1;
enum TriState { Unset, AllOff, AllOn, Mixed };

// Where the content becomes visible: for movies and image sequences their own delay is added, so a
// layer delay of 2000 and a movie delay of 500 give 2500.
qint64 effectiveInPoint(ZnCGSubItem* layer) {
  qint64 in = layer->GetDelayTime();
  if (auto* movie = qobject_cast<ZnCGMovieLayer*>(layer))
    in += movie->GetMovieDelay();
  else if (auto* sequence = qobject_cast<ZnCGImageSerise*>(layer))
    in += sequence->GetMovieDelay();
  return in;
}

// A movie or sequence shows no longer than its material: 10000 ms on the layer with 8000 ms of
// movie gives 8000. A layer duration of -1 stays -1, being the smaller number.
qint64 effectiveDuration(ZnCGSubItem* layer) {
  const qint64 duration = layer->GetDurationTime();
  if (auto* movie = qobject_cast<ZnCGMovieLayer*>(layer))
    return qMin(duration, movie->GetMovieDuration());
  if (auto* sequence = qobject_cast<ZnCGImageSerise*>(layer))
    return qMin(duration, sequence->GetMovieDuration());
  return duration;
}

// Folds one more layer into the state. On, off, off runs from Unset to AllOn, Mixed and Mixed;
// once Mixed it stays so, because a single layer is never Mixed itself.
TriState combine(TriState state, bool on) {
  const TriState mine = on ? AllOn : AllOff;
  if (state == Unset || state == mine)
    return mine;
  return Mixed;
}

// An empty field shows that the layers differ; otherwise up to six significant digits.
QString numberText(double value, bool mixed) {
  return mixed ? QString() : QString::number(value, 'g', 6);
}

// Halves go up for negative numbers too: 2.5 becomes 3 and -2.5 becomes -2, where std::round would
// give -3.
int roundHalfUp(double value) {
  return int(std::floor(value + 0.5));
}

QLabel* fixedLabel(const QString& text, int minWidth, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  if (minWidth > 0)
    label->setMinimumWidth(minWidth);
  return label;
}

}  // namespace

propertyBaseWidget::propertyBaseWidget(QWidget* parent)
    : QFrame(parent),
      binding_(this, &propertyBaseWidget::slotDataUpdate, &propertyBaseWidget::detachModel,
               &propertyBaseWidget::clearCG),
      x_(new ZnIntLineEdit(this)),
      y_(new ZnIntLineEdit(this)),
      w_(new ZnIntLineEdit(this)),
      h_(new ZnIntLineEdit(this)),
      alpha_(new ZnIntLineEdit(this)),
      angle_(new ZnIntLineEdit(this)),
      sizeValidator_(new QIntValidator(0, 8000, this)),
      in_(new time_display_widget(this)),
      out_(new time_display_widget(this)),
      duration_(new time_display_widget(this)),
      loopGroup_(new QButtonGroup(this)),
      loop_(new QCheckBox(QStringLiteral("循环播放"), this)),
      once_(new QCheckBox(QStringLiteral("单次播放"), this)),
      keepLast_(new QCheckBox(QStringLiteral("播放结束后停留最后一帧"), this)) {
  setObjectName(QStringLiteral("propertyBaseWidget"));
  ApplyOwnStyleSheet(this);
  w_->setValidator(sizeValidator_);
  h_->setValidator(sizeValidator_);
  // Makes the two check boxes behave like radio buttons, so a click on one clears the other.
  loopGroup_->setExclusive(true);
  loopGroup_->addButton(loop_, kLoopChoice);
  loopGroup_->addButton(once_, kOnceChoice);
  buildLayout();

  connect(x_, &QLineEdit::editingFinished, this, &propertyBaseWidget::slotXYEditFinish);
  connect(y_, &QLineEdit::editingFinished, this, &propertyBaseWidget::slotXYEditFinish);
  connect(w_, &QLineEdit::editingFinished, this, &propertyBaseWidget::slotWHEditFinish);
  connect(h_, &QLineEdit::editingFinished, this, &propertyBaseWidget::slotWHEditFinish);
  connect(alpha_, &QLineEdit::editingFinished, this, &propertyBaseWidget::slotAlphaEditFinish);
  connect(angle_, &QLineEdit::editingFinished, this, &propertyBaseWidget::slotAngleEditFinish);
  connect(in_, &time_display_widget::SignalEditChanged, this,
          &propertyBaseWidget::slotDelayEditFinish);
  connect(out_, &time_display_widget::SignalEditChanged, this,
          &propertyBaseWidget::slotDurEditFinish);
  connect(duration_, &time_display_widget::SignalEditChanged, this,
          &propertyBaseWidget::slotDurEditFinish);
  connect(loopGroup_, &QButtonGroup::idToggled, this, &propertyBaseWidget::slotLoopClick);
  connect(keepLast_, &QCheckBox::stateChanged, this, &propertyBaseWidget::SlotKeepClick);
}

void propertyBaseWidget::buildLayout() {
  auto* layout = new QVBoxLayout(this);
  auto pairRow = [this, layout](const QString& a, ZnIntLineEdit* first, const QString& b,
                                ZnIntLineEdit* second) {
    auto* row = new QHBoxLayout;
    row->addWidget(fixedLabel(a, 28, this));
    first->setMaximumWidth(158);
    row->addWidget(first);
    row->addWidget(fixedLabel(b, 28, this));
    second->setMaximumWidth(158);
    row->addWidget(second);
    layout->addLayout(row);
  };
  auto unitRow = [this, layout](const QString& text, ZnIntLineEdit* field, const QString& unit) {
    auto* row = new QHBoxLayout;
    row->addWidget(fixedLabel(text, 80, this));
    row->addWidget(field);
    row->addWidget(new QLabel(unit, this));
    layout->addLayout(row);
  };
  auto timeRow = [this, layout](const QString& text, time_display_widget* field) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(text, this));
    row->addWidget(field);
    layout->addLayout(row);
  };
  pairRow(QStringLiteral("X :"), x_, QStringLiteral("Y :"), y_);
  pairRow(QStringLiteral("宽:"), w_, QStringLiteral("高:"), h_);
  unitRow(QStringLiteral("透明度:"), alpha_, QStringLiteral("%"));
  unitRow(QStringLiteral("角度:"), angle_, QStringLiteral("度"));
  timeRow(QStringLiteral("时间线入点:"), in_);
  timeRow(QStringLiteral("时间线出点:"), out_);
  timeRow(QStringLiteral("持续时间:"), duration_);
  layout->addWidget(loop_);
  layout->addWidget(once_);
  layout->addSpacing(3);
  layout->addWidget(keepLast_);
  layout->addStretch();
}

void propertyBaseWidget::setCG(ZnCG* page) {
  // The old page and its layers are let go before the new page is bound.
  clearCG();
  binding_.bindPage(page);
}

void propertyBaseWidget::clearCG() {
  detachModel();
  binding_.releasePage();
}

void propertyBaseWidget::setLayers(const QList<ZnCGSubItem*>& layers) {
  // Refreshes only when the binding reports a change.
  if (binding_.bindLayers(layers))
    updateUI();
}

void propertyBaseWidget::detachModel(QObject* layer) {
  binding_.releaseLayer(layer);
}

void propertyBaseWidget::slotDataUpdate(ZnCG_NS::CG_Update_Level level) {
  // One common bit is enough: a level of 0x100 is ignored, 0x104 refreshes.
  if (int(level) & kFollowedBits)
    updateUI();
}

void propertyBaseWidget::updateUI() {
  const QList<ZnCGSubItem*>& layers = binding_.layers();
  // With nothing selected the fields keep what they showed last.
  if (layers.isEmpty())
    return;
  ZnCGSubItem* first = layers.first();
  double alpha = first->GetTransparency();
  double angle = first->GetAngle();
  qint64 in = effectiveInPoint(first);
  qint64 duration = effectiveDuration(first);
  bool alphaMixed = false;
  bool angleMixed = false;
  TriState loop = Unset;
  TriState keep = Unset;
  bool resizable = false;
  bool openEnd = false;
  QRectF bounds;
  // The first layer gives the reference values and the others are compared with it. A time that
  // has turned into kMixed cannot turn back, since a later layer either differs from -1 or equals
  // it.
  for (ZnCGSubItem* layer : layers) {
    bounds = bounds.united(layer->getNormalPolygon().boundingRect());
    const int type = layer->ItemType();
    if (type != ZnCG_NS::CSoureType_Timer && type != ZnCG_NS::CSoureType_Clock)
      resizable = true;
    alphaMixed = alphaMixed || layer->GetTransparency() != alpha;
    angleMixed = angleMixed || layer->GetAngle() != angle;
    if (effectiveInPoint(layer) != in)
      in = kMixed;
    if (effectiveDuration(layer) != duration)
      duration = kMixed;
    loop = combine(loop, layer->IsLoop());
    keep = combine(keep, layer->IsKeepLast());
    openEnd = openEnd || layer->IsLoop() || layer->IsKeepLast();
  }
  // A single layer gives its own rectangle, several give the box around their outlines.
  rect_ = layers.size() == 1 ? first->getNormalRect() : bounds;

  x_->setText(QString::number(roundHalfUp(rect_.x())));
  y_->setText(QString::number(roundHalfUp(rect_.y())));
  w_->setText(QString::number(roundHalfUp(rect_.width())));
  h_->setText(QString::number(roundHalfUp(rect_.height())));
  // Only a single timer or clock has its size locked; in a selection of several layers the size
  // can be edited whatever their types.
  const bool sizeEditable = layers.size() > 1 || resizable;
  w_->setEnabled(sizeEditable);
  h_->setEnabled(sizeEditable);
  alpha_->setText(numberText(alpha, alphaMixed));
  angle_->setText(numberText(angle, angleMixed));

  in_->setValue(in);
  // If even one layer loops or holds its last frame there is no common end, so duration and out
  // point both show -1. Otherwise an in point of 2500 and a duration of 8000 give an out point of
  // 10500.
  duration_->setValue(openEnd ? -1 : duration);
  out_->setValue(openEnd || in == kMixed || duration == kMixed ? -1 : in + duration);

  showLoopState(loop, loop != AllOff);
  {
    // stateChanged also fires for setChecked in code and would push a command for a mere display.
    const QSignalBlocker block(keepLast_);
    keepLast_->setChecked(keep == AllOn);
  }
}

void propertyBaseWidget::showLoopState(int state, bool anyLooping) {
  const QSignalBlocker block(loopGroup_);
  if (state == Mixed) {
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
    // both boxes are cleared.
    loopGroup_->setExclusive(false);
    loop_->setChecked(false);
    once_->setChecked(false);
    loopGroup_->setExclusive(true);
  } else {
    loop_->setChecked(state == AllOn);
    once_->setChecked(state == AllOff);
  }
  // Holding the last frame makes sense only for layers that end, so the box is hidden as soon as
  // one layer loops.
  keepLast_->setVisible(!anyLooping);
}

qint64 propertyBaseWidget::oneFrameMs() const {
  // Rounded up to whole milliseconds, so the result is never shorter than a frame: 33.33 becomes
  // 34.
  return qint64(std::ceil(duration_->msPerFrame()));
}

void propertyBaseWidget::slotXYEditFinish() {
  if (!binding_.page())
    return;
  // Text that is not a number, an empty field included, counts as 0.
  const int x = x_->text().toInt();
  const int y = y_->text().toInt();
  // editingFinished also comes when the field merely loses focus; a position equal to rect_ pushes
  // nothing.
  if (std::abs(x - rect_.x()) <= 1e-12 && std::abs(y - rect_.y()) <= 1e-12)
    return;
  binding_.push<ResizeLayerCommand>(ResizeLayerCommand::kMoveHandle, rect_,
                                    QRectF(x, y, rect_.width(), rect_.height()), true);
  setFocus(Qt::OtherFocusReason);
}

void propertyBaseWidget::slotWHEditFinish() {
  if (!binding_.page())
    return;
  // Limits the size to the upper end of the validator once more before it reaches the command.
  const double w = qMin(w_->text().toDouble(), 8000.0);
  const double h = qMin(h_->text().toDouble(), 8000.0);
  if (w == rect_.width() && h == rect_.height())
    return;
  binding_.push<ResizeLayerCommand>(2, rect_, QRectF(rect_.x(), rect_.y(), w, h), false);
  setFocus(Qt::OtherFocusReason);
}

void propertyBaseWidget::slotAlphaEditFinish() {
  // isModified is true only after typing, as setText resets it. Leaving the empty field of a mixed
  // selection therefore does not overwrite the layers' values.
  if (alpha_->isModified())
    binding_.push<AlphaLayerCommand>(alpha_->text().toDouble());
}

void propertyBaseWidget::slotAngleEditFinish() {
  if (angle_->isModified())
    binding_.push<AngleLayerCommand>(angle_->text().toDouble());
}

void propertyBaseWidget::slotDelayEditFinish(qlonglong value) {
  binding_.push<TimeInLayerCommand>(value);
}

void propertyBaseWidget::slotDurEditFinish(qlonglong value) {
  if (!binding_.page())
    return;
  // The out field delivers an end time, so the in point is taken off: 10500 - 2500 = 8000. The
  // duration field delivers the length itself.
  qint64 duration = sender() == out_ ? value - in_->value() : value;
  // 0 or less would make the layer vanish, -1 even endless: one frame at least.
  duration = qMax(duration, oneFrameMs());
  binding_.push<TimeDurationLayerCommand>(duration);
}

void propertyBaseWidget::slotLoopClick(int id, bool b) {
  // A click toggles both boxes and so arrives twice; only the box that was switched on pushes a
  // command.
  if (!b)
    return;
  if (id == kLoopChoice)
    binding_.push<LayerLoopCommand>(true);
  else if (id == kOnceChoice)
    binding_.push<LayerLoopCommand>(false);
}

void propertyBaseWidget::SlotKeepClick(int i) {
  binding_.push<LayerKeepLastCommand>(i != 0);
}
