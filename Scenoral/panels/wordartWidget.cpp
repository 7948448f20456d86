/*
 * Dialog for the shadow and outline of word layers. Layer changes arrive through binding_ and
 * updateUI(), changes in the in-place text editor through SlotUpdateFontStyle(); both end in
 * showShadow(), showOutline() and showColors(), which set the controls with signals blocked so
 * that a refresh is not taken for an edit. User edits go the other way: while in-place editing is
 * active they are sent to the editor, otherwise they are pushed as undo commands for the bound
 * layers. Shadow and outline exclude each other when switched on here.
 */
#include "wordartWidget.h"

#include "InPlaceEditing.h"
#include "core/ZnCGManager.h"
#include "canvas/ZnRichTextEditor.h"
#include "canvas/commands/LayerPropertyCommands.h"
#include "dialogs/ZnTitlebar.h"
#include "library/ZnSlider.h"
#include "core/ZnStyleSheet.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnUIUtility/ZnComboBox.h>
#include <ZnUIUtility/ZnLabel.h>

#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Marks a number that differs between the layers. It lies far outside the slider ranges, which end
// at 10, and shown() turns it into 0 before it reaches a slider.
constexpr double kMixedNumber = 9999;
// Marks a colour that differs between the layers. Its alpha of 0 sets it apart from plain red, yet
// the button shows #ff0000 because name() leaves alpha out.
const QColor kMixedColor(255, 0, 0, 0);
// The part put in for %1 ends inside an open rule, and the brace that closes it stands here.
const QString kButtonStyle = QStringLiteral("%1background-color: %2;}");
const QString kShadowButtonPart = QStringLiteral(
    "QPushButton#wordartWidget_Button_Color{min-width:180px;min-height:25px;max-height:25px;"
    "border:1px solid rgb(94,94,94);");
const QString kOutlineButtonPart = QStringLiteral(
    "QPushButton#wordartWidget_Button_Color2{min-width:190px;min-height:25px;max-height:25px;"
    "border:1px solid rgb(94,94,94);");

double shown(double value) {
  return value == kMixedNumber ? 0 : value;
}

// Without the blocker the slider would report the new value to valueChanged(), and a mere refresh
// would end up as a command.
void setQuietly(ZnSlider* slider, double value) {
  const QSignalBlocker block(slider);
  slider->setValue(shown(value));
}

QHBoxLayout* row(QWidget* parent, const QString& label, QWidget* control) {
  auto* layout = new QHBoxLayout;
  auto* text = new ZnLabel(parent);
  text->setText(label);
  layout->addWidget(text);
  layout->addWidget(control);
  return layout;
}

}  // namespace

// Connections are made after buildForm(), which creates the widgets and also fills the type box:
// its first item moves the index from -1 to 0, and slotLineTypeChange() must not see that. The
// group boxes are connected by clicked(), which setChecked() does not emit. The editor is looked
// up once here and may be null.
wordartWidget::wordartWidget(QWidget* parent)
    : ZnCGBaseDlg(parent, 1),
      binding_(this, &wordartWidget::slotDataUpdate, &wordartWidget::detachModel,
               &wordartWidget::clearCG) {
  setObjectName(QStringLiteral("wordartWidget"));
  ApplyOwnStyleSheet(this);
  editor_ = InPlaceEditing::editor();
  buildForm();

  for (ZnSlider* slider : {shadowX_, shadowY_, outlineWidth_})
    connect(slider, &ZnSlider::valueChanged_s, this, &wordartWidget::valueChanged);
  connect(shadowColorButton_, &QPushButton::clicked, this, &wordartWidget::slotChangeShadowColor);
  connect(shadowBox_, &QGroupBox::clicked, this, &wordartWidget::slotEnableShadow);
  connect(outlineColorButton_, &QPushButton::clicked, this, &wordartWidget::slotChangeOutlineColor);
  connect(outlineBox_, &QGroupBox::clicked, this, &wordartWidget::slotEnableOutline);
  connect(outlineType_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &wordartWidget::slotLineTypeChange);
  if (editor_)
    connect(editor_, &ZnRichTextEditor::SignalUpdateFontStyle, this,
            &wordartWidget::SlotUpdateFontStyle);
}

void wordartWidget::buildForm() {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* title = new ZnTitlebar(this);
  title->setTitle(QStringLiteral("艺术字设置"));
  title->setProperty("type", QStringLiteral("wordartWidget_ZnTitlebar"));
  title->hideMaximizeButton();
  title->hideMinimizeButton();
  title->setMovable(false);
  layout->addWidget(title);
  auto* body = new QVBoxLayout;
  body->setSpacing(10);
  body->setContentsMargins(20, 20, 20, 20);
  layout->addLayout(body);

  // An unchecked group disables the controls inside it, so they can be used only while the effect
  // is on.
  shadowBox_ = new QGroupBox(QStringLiteral("阴影设置"), this);
  shadowBox_->setCheckable(true);
  shadowBox_->setChecked(false);
  shadowX_ = new ZnSlider(-10, 10, QStringLiteral("px"), shadowBox_);
  shadowY_ = new ZnSlider(-10, 10, QStringLiteral("px"), shadowBox_);
  shadowColorButton_ = new QPushButton(shadowBox_);
  shadowColorButton_->setObjectName(QStringLiteral("wordartWidget_Button_Color"));
  shadowColorButton_->setFlat(true);
  shadowColorButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* shadowLayout = new QVBoxLayout(shadowBox_);
  shadowLayout->setContentsMargins(20, 20, 20, 20);
  shadowLayout->addLayout(row(shadowBox_, QStringLiteral("间距X:"), shadowX_));
  shadowLayout->addLayout(row(shadowBox_, QStringLiteral("间距Y:"), shadowY_));
  shadowLayout->addLayout(row(shadowBox_, QStringLiteral("颜色:"), shadowColorButton_));
  body->addWidget(shadowBox_);

  outlineBox_ = new QGroupBox(QStringLiteral("描边设置"), this);
  outlineBox_->setCheckable(true);
  outlineBox_->setChecked(false);
  outlineType_ = new ZnComboBox(outlineBox_);
  outlineType_->addItem(QStringLiteral("外描边"));
  outlineType_->addItem(QStringLiteral("内描边"));
  outlineType_->setProperty("type", QStringLiteral("wordartWidget_m_styleComboBox"));
  // Sets the style once more after the "type" property was given, so that style sheet rules that
  // select by it take effect.
  outlineType_->setStyle(outlineType_->style());
  outlineWidth_ = new ZnSlider(0, 10, QStringLiteral("px"), outlineBox_);
  outlineColorButton_ = new QPushButton(outlineBox_);
  outlineColorButton_->setObjectName(QStringLiteral("wordartWidget_Button_Color2"));
  outlineColorButton_->setFlat(true);
  auto* outlineLayout = new QVBoxLayout(outlineBox_);
  outlineLayout->setContentsMargins(20, 20, 20, 20);
  outlineLayout->addLayout(row(outlineBox_, QStringLiteral("样式:"), outlineType_));
  outlineLayout->addLayout(row(outlineBox_, QStringLiteral("大小:"), outlineWidth_));
  outlineLayout->addLayout(row(outlineBox_, QStringLiteral("颜色:"), outlineColorButton_));
  body->addWidget(outlineBox_);
}

// Lets go of the old layers and page before binding the new one, so call it ahead of setLayers().
void wordartWidget::setCG(ZnCG* page) {
  clearCG();
  binding_.bindPage(page);
}

// Also handed to binding_ as a callback, so it is not reached through setCG() alone. Layers are
// released before the page.
void wordartWidget::clearCG() {
  detachModel();
  binding_.releasePage();
}

// Refreshes only if the binding reports success and there is a first layer. For an empty list the
// controls are not refilled here.
void wordartWidget::setLayers(const QList<ZnCGWord*>& layers) {
  if (binding_.bindLayers(layers) && binding_.first())
    updateUI();
}

void wordartWidget::detachModel(QObject* layer) {
  binding_.releaseLayer(layer);
}

void wordartWidget::slotDataUpdate(ZnCG_NS::CG_Update_Level level) {
  // The level is a set of bits, and one without the content bit, such as a mere move, leaves the
  // controls alone.
  if (int(level) & ZnCG_NS::CG_Update_Content)
    updateUI();
}

// Starts from the first layer's values and folds in the rest. Flags are on only if they are on in
// all layers. A number or colour that differs becomes its mixed marker and stays so, since later
// layers differ from the marker as well: offsets 2, 3 and 2 give 9999, shown as 0.
void wordartWidget::updateUI() {
  ZnCGWord* first = binding_.first();
  if (!first)
    return;
  bool shadowOn = first->getShadowEnable();
  double x = first->getShadowX();
  double y = first->getShadowY();
  QColor shadow = first->getShadowColor();
  bool outlineOn = first->getOutLinedEnable();
  bool outer = first->getOutLineType();
  double width = first->getOutLineBord();
  QColor outline = first->getOutLineColor();
  for (ZnCGWord* layer : binding_.layers()) {
    shadowOn = shadowOn && layer->getShadowEnable();
    if (layer->getShadowX() != x)
      x = kMixedNumber;
    if (layer->getShadowY() != y)
      y = kMixedNumber;
    if (layer->getShadowColor() != shadow)
      shadow = kMixedColor;
    outlineOn = outlineOn && layer->getOutLinedEnable();
    // A difference always ends in outer, so inner is shown only when every layer has it.
    if (layer->getOutLineType() != outer)
      outer = true;
    if (layer->getOutLineBord() != width)
      width = kMixedNumber;
    if (layer->getOutLineColor() != outline)
      outline = kMixedColor;
  }
  showShadow(shadowOn, x, y);
  showOutline(outlineOn, outer, width);
  showColors(shadow, outline);
}

void wordartWidget::showShadow(bool on, double x, double y) {
  {
    const QSignalBlocker block(shadowBox_);
    shadowBox_->setChecked(on);
  }
  setQuietly(shadowX_, x);
  setQuietly(shadowY_, y);
}

void wordartWidget::showOutline(bool on, bool outer, double width) {
  {
    const QSignalBlocker block(outlineBox_);
    outlineBox_->setChecked(on);
  }
  {
    // The type box reports programmatic changes too, so an unblocked refresh would push a type
    // command. Index 0 is the outer outline, as in slotLineTypeChange().
    const QSignalBlocker block(outlineType_);
    outlineType_->setCurrentIndex(outer ? 0 : 1);
  }
  setQuietly(outlineWidth_, width);
}

// Keeps the colours besides painting the buttons: they are the starting point of the colour
// dialogs and part of what sendShadow() and sendOutline() send.
void wordartWidget::showColors(const QColor& shadow, const QColor& outline) {
  shadowColor_ = shadow;
  outlineColor_ = outline;
  shadowColorButton_->setStyleSheet(kButtonStyle.arg(kShadowButtonPart, shadow.name()));
  outlineColorButton_->setStyleSheet(kButtonStyle.arg(kOutlineButtonPart, outline.name()));
}

// Reads the two notations the editor may report. "rgb(255, 0, 0)" loses its frame, is split at the
// commas and each part is trimmed, which gives 255, 0 and 0; text without "rgb(" goes to QColor's
// own parser. A part that is no number counts as 0.
QColor wordartWidget::reportedColor(const QString& text) {
  if (!text.contains(QLatin1String("rgb(")))
    return QColor(text);
  QString inner = text;
  inner.remove(QLatin1String("rgb(")).remove(QLatin1Char(')'));
  const QStringList parts = inner.split(QLatin1Char(','));
  // Too few parts is no colour: the button shows it as invalid.
  if (parts.size() < 3)
    return QColor();
  return QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt(),
                255);
}

void wordartWidget::SlotUpdateFontStyle() {
  if (!editor_)
    return;
  const TextShadowStyle shadow = editor_->textShadow();
  const TextStrokeStyle stroke = editor_->textStroke();
  showShadow(shadow.enable, shadow.x, shadow.y);
  showOutline(stroke.enable, stroke.type, stroke.width);
  showColors(reportedColor(shadow.color), reportedColor(stroke.color));
}

// Also guards the null editor: sendShadow() and sendOutline() use editor_ unchecked and may be
// called only after this returned true.
bool wordartWidget::editing() const {
  return editor_ && InPlaceEditing::isEditing();
}

// The editor takes offsets, colour and switch in one call, so the current state of all controls is
// sent even if only one of them changed.
void wordartWidget::sendShadow(bool enable) {
  editor_->setTextShadow(shadowX_->value(), shadowY_->value(), shadowColor_.name(), enable);
}

void wordartWidget::sendOutline(bool enable) {
  editor_->setTextStroke(outlineWidth_->value(), outlineColor_.name(), enable,
                         outlineType_->currentIndex() == 0);
}

// Switches a checked outline off first, as a step of its own ahead of the shadow's. The mutual
// calls end there, because the other slot calls back only when it is given true.
void wordartWidget::slotEnableShadow(bool on) {
  if (on && outlineBox_->isChecked())
    slotEnableOutline(false);
  if (editing())
    sendShadow(on);
  else
    binding_.push<FontEnableShadowLayerCommad>(on);
}

void wordartWidget::slotEnableOutline(bool on) {
  if (on && shadowBox_->isChecked())
    slotEnableShadow(false);
  if (editing())
    sendOutline(on);
  else
    binding_.push<FontEnableOutlineLayerCommad>(on);
}

void wordartWidget::slotChangeShadowColor() {
  const QColor colour = QColorDialog::getColor(shadowColor_, nullptr, QStringLiteral("选择颜色"));
  // Cancelling the dialog returns an invalid colour, and then nothing changes.
  if (!colour.isValid())
    return;
  // Has to be stored before sendShadow(), which takes the colour from this member. Sending also
  // switches the shadow on.
  shadowColor_ = colour;
  if (editing())
    sendShadow(true);
  else
    binding_.push<FontShadowColorLayerCommad>(colour);
}

void wordartWidget::slotChangeOutlineColor() {
  const QColor colour = QColorDialog::getColor(outlineColor_, nullptr, QStringLiteral("选择颜色"));
  if (!colour.isValid())
    return;
  outlineColor_ = colour;
  if (editing())
    sendOutline(true);
  else
    binding_.push<FontOutlineColorLayerCommad>(colour);
}

// Reached only when the user picks a type, as showOutline() blocks the signal. Index 0 is passed
// on as true, the outer outline.
void wordartWidget::slotLineTypeChange(int index) {
  if (editing())
    sendOutline(true);
  else
    binding_.push<FontOutlineTypeLayerCommad>(index == 0);
}

// Shared by the three sliders and told apart by sender(), so it works only as a slot; a direct
// call outside editing would push nothing. During a drag it runs for each position. Without bound
// layers it does nothing, even while editing.
void wordartWidget::valueChanged(double value) {
  if (binding_.layers().isEmpty())
    return;
  QObject* slider = sender();
  const bool shadowSlider = slider == shadowX_ || slider == shadowY_;
  if (editing()) {
    if (shadowSlider)
      sendShadow(true);
    else
      sendOutline(true);
    return;
  }
  if (slider == shadowX_)
    binding_.push<FontShadowXLayerCommad>(value);
  else if (slider == shadowY_)
    binding_.push<FontShadowYLayerCommad>(value);
  else if (slider == outlineWidth_)
    binding_.push<FontOutlineBordLayerCommad>(value);
}

void wordartWidget::showEvent(QShowEvent* event) {
  ZnCGBaseDlg::showEvent(event);
  // Mixed values were shown as 0 and so do not count as set here.
  const bool anySet =
      shadowX_->value() != 0 || shadowY_->value() != 0 || outlineWidth_->value() != 0;
  if (editor_ && anySet)
    editor_->setSelectionBackground(true);
}

// Switches the editor's selection background off whether or not showEvent() switched it on, so the
// two need no shared flag.
void wordartWidget::hideEvent(QHideEvent* event) {
  ZnCGBaseDlg::hideEvent(event);
  if (editor_)
    editor_->setSelectionBackground(false);
}
