/*
 * Builds the simple subtitle's settings window and applies its controls to a text layer and one
 * animation of it. LoadConfig() puts a SubtitleConfig into the controls; slotSave() reads them
 * back into the layer, the animation and the members start_, end_ and code_. Showing the window
 * loads those applied values again, so edits that were not saved are dropped. While the user
 * edits, slots copy the end point into the start point on each axis the chosen effect does not
 * move along, and font choices refresh the glyph size label. Lists are filled before the signals
 * are connected, and the first LoadConfig() comes after that.
 */
#include "ZnSubtitlesSetDlg.h"

#include "dialogs/ZnDialogForm.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/effects/ZnCartoon.h>
#include <ZnCG/effects/loaders/CGEffectMoveDirectLoader.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

// fillLists() turns the rows into effect entries in this order and keeps each code as item data.
// LoadConfig() and currentCode() go by that code and not by the row number.
const EasySubtitleAnimation EasySubtitleAnimationTable[] = {
    {"静止", CG_EFFECT_NONE, ""},          {"水平飞行", CG_EFFECT_MOVE_OLD1, ""},
    {"垂直飞行", CG_EFFECT_MOVE_OLD2, ""}, {"淡入", CG_EFFECT_FADEIN, ""},
    {"淡出", CG_EFFECT_FADEOUT, ""},
};
// Counted here, where the array has a known size. The header declares it without bounds, so sizeof
// cannot be applied to it there.
const int EasySubtitleAnimationCount =
    int(sizeof(EasySubtitleAnimationTable) / sizeof(EasySubtitleAnimationTable[0]));

namespace {

// Weights for the QFont that measures the sample glyph. Held against kBoldThreshold, 75 counts as
// bold and 50 does not.
constexpr int kBoldWeight = 75;
constexpr int kNormalWeight = 50;
// QFont weights above this count as bold when a layer's font is read back.
constexpr int kBoldThreshold = 57;
// Inclusive: the repeat list runs from 0 to 10, which makes eleven rows.
constexpr int kMaxRepeat = 10;
constexpr double kMaxDurationS = 100.0;
const QChar kGlyph(0x6D4B);  // 测

// The first rule finds the window by its object name, so it must match the name set in setupUi().
// The popup item rules depend on the list view that makeList() installs.
const char* const kDialogStyle =
    "QDialog#ZnSubtitlesSetDlg{background-color:#3F3F3F;border:1px solid black;}"
    "QLabel,QCheckBox{color:rgb(183,183,183);}"
    "QLineEdit,QComboBox{background-color:#303030;color:rgb(183,183,183);"
    "border:1px solid #555555;padding-left:4px;}"
    "QLineEdit:disabled,QComboBox:disabled{color:rgb(110,110,110);}"
    "QComboBox QAbstractItemView{background-color:#303030;color:rgb(183,183,183);outline:0px;}"
    "QComboBox QAbstractItemView::item{height:30px;}"
    "QComboBox QAbstractItemView::item:hover,QComboBox QAbstractItemView::item:selected{"
    "background-color:#ff5500;color:white;}";

// One picture name yields three files: "bold" gives bold.png, bold_hover.png and bold_checked.png.
// A button that is not checkable shows the last one only while it is held down.
QString pictureButtonStyle(const QString& picture) {
  const QString base = QStringLiteral(":/ZnOnair_Studio/Resources/subtitleSet/") + picture;
  return QStringLiteral(
             "QPushButton{border:none;image:url(%1.png);}"
             "QPushButton:hover{image:url(%1_hover.png);}"
             "QPushButton:checked,QPushButton:pressed{image:url(%1_checked.png);}")
      .arg(base);
}

QPushButton* makePictureButton(QWidget* parent, const char* name, const QString& picture,
                               bool checkable) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedSize(26, 26);
  // Without focus on click, the keyboard stays in the field the user was typing in.
  button->setFocusPolicy(Qt::NoFocus);
  button->setCheckable(checkable);
  button->setStyleSheet(pictureButtonStyle(picture));
  return button;
}

QLineEdit* makeField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setFixedHeight(30);
  return field;
}

// A plain list as popup, so the style sheet reaches the items.
QComboBox* makeList(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setView(new QListView(box));
  box->setFixedHeight(30);
  return box;
}

QString sizeText(const QSize& size) {
  return QStringLiteral("%1 * %2").arg(size.width()).arg(size.height());
}

// Locks a start field to its end field for an axis without movement. The text is copied once here;
// later changes of the end field arrive through slotsUpdateXPos() and slotsUpdateYPos().
void mirror(QLineEdit* start, const QLineEdit* end) {
  start->setEnabled(false);
  start->setText(end->text());
}

}  // namespace

// Keeps plain pointers to the layer and the page, which are used again on each show and save, so
// both must outlive that use. Either may be null: the layer's and page's steps are then skipped
// and the controls show defaults.
ZnSubtitlesSetDlg::ZnSubtitlesSetDlg(ZnCGWord* layer, ZnCG* page, QWidget* parent)
    : ZnCGBaseDlg(parent, 1), layer_(layer), page_(page) {
  setupUi();
  // Adds the one animation that later saves change. It stays null without a layer, which
  // slotSave() and showEvent() check for.
  animation_ = layer_ ? layer_->AddCartoon() : nullptr;
  setTitleBar(m_pTitlebar);
  setWindowFlags(Qt::FramelessWindowHint);
  // Filling first keeps the selection changes caused by added items from reaching the slots.
  // Connecting before LoadConfig() lets the first effect choice run slotSetFX(), which locks the
  // start fields.
  fillLists();
  connectControls();
  LoadConfig(SubtitleConfig());
  // Puts the defaults onto the layer at once and sets start_, end_ and code_, which showEvent()
  // reads. The accept() inside runs here on a window that has not been shown.
  slotSave();
}

// The child widgets are deleted by the base classes, after this part of the object is gone. A
// signal sent while they go down would reach slots of a half destroyed dialog, so the connections
// to it are cut first.
ZnSubtitlesSetDlg::~ZnSubtitlesSetDlg() {
  for (QObject* control : findChildren<QObject*>())
    disconnect(control, nullptr, this, nullptr);
}

void ZnSubtitlesSetDlg::setupUi() {
  setObjectName(QStringLiteral("ZnSubtitlesSetDlg"));
  resize(384, 526);
  setMaximumSize(384, 526);
  setWindowTitle(QStringLiteral("字幕设置"));
  setStyleSheet(QString::fromUtf8(kDialogStyle));

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  layout->setContentsMargins(1, 0, 1, 10);
  const ZnDialogForm::TitleRow title =
      ZnDialogForm::MakeTitleRow(this, QStringLiteral("字幕设置"), 6);
  m_pTitlebar = title.bar;
  // The name has to be set for the style sheet below, whose selector asks for it.
  m_pTitlebar->setObjectName(QStringLiteral("m_pTitlebar"));
  m_pTitlebar->setStyleSheet(
      QStringLiteral("QWidget#m_pTitlebar{background-color:rgb(83,83,83);"
                     "border-bottom:1px solid rgb(20,20,20);}"));
  m_pTitlebar->setFixedHeight(30);
  m_pClose = title.close;
  layout->addWidget(m_pTitlebar);

  auto* body = new QVBoxLayout();
  body->setSpacing(10);
  body->setContentsMargins(20, 0, 20, 0);
  layout->addLayout(body);

  auto* fontRow = new QHBoxLayout();
  m_FrontNameBox = makeList(this, "m_FrontNameBox");
  m_FrontSizeBox = makeList(this, "m_FrontSizeBox");
  m_FrontSizeBox->setFixedWidth(80);
  m_uiReverse = new QCheckBox(QStringLiteral("文字倒序"), this);
  m_uiReverse->setObjectName(QStringLiteral("m_uiReverse"));
  m_uiReverse->setFixedWidth(80);
  // Sized by the row, not by the longest family name of the system: that
  // would widen the window beyond its fixed size.
  m_FrontNameBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // With the policy above, the width hint comes from six characters; the stretch factor then gives
  // the box the rest of the row.
  m_FrontNameBox->setMinimumContentsLength(6);
  fontRow->addWidget(m_FrontNameBox, 1);
  fontRow->addWidget(m_FrontSizeBox);
  fontRow->addWidget(m_uiReverse);
  body->addLayout(fontRow);

  auto* styleRow = new QHBoxLayout();
  // Nine columns of 26 pixels and eight gaps of 13 take 338 pixels. The 384 pixel window leaves
  // 342 between its margins of 1 and 20 on each side, so a wider gap or a tenth button would not
  // fit.
  styleRow->setSpacing(13);
  m_pFontSizeAdd = makePictureButton(this, "m_pFontSizeAdd", QStringLiteral("fontAdd"), false);
  m_pFontSizeSub = makePictureButton(this, "m_pFontSizeSub", QStringLiteral("fontSub"), false);
  m_JCButton = makePictureButton(this, "m_JCButton", QStringLiteral("bold"), true);
  m_XTButton = makePictureButton(this, "m_XTButton", QStringLiteral("italic"), true);
  m_pUnderLine = makePictureButton(this, "m_pUnderLine", QStringLiteral("underline"), true);
  m_pColorBtn = makePictureButton(this, "m_pColorBtn", QStringLiteral("color"), false);
  m_pColor = new QLabel(this);
  m_pColor->setObjectName(QStringLiteral("m_pColor"));
  m_pColor->setMinimumSize(24, 5);
  m_pColor->setMaximumSize(26, 5);
  auto* colour = new QVBoxLayout();
  colour->setSpacing(0);
  colour->addWidget(m_pColorBtn);
  colour->addWidget(m_pColor);
  m_pbFXLeft = makePictureButton(this, "m_pbFXLeft", QStringLiteral("alignLeft"), true);
  m_pbFXMiddle = makePictureButton(this, "m_pbFXMiddle", QStringLiteral("alignCenter"), true);
  m_pbFXRight = makePictureButton(this, "m_pbFXRight", QStringLiteral("alignRight"), true);
  for (QPushButton* b : {m_pFontSizeAdd, m_pFontSizeSub, m_JCButton, m_XTButton, m_pUnderLine})
    styleRow->addWidget(b);
  styleRow->addLayout(colour);
  for (QPushButton* b : {m_pbFXLeft, m_pbFXMiddle, m_pbFXRight})
    styleRow->addWidget(b);
  // Packed to the left without a trailing stretch, whose gap would not fit.
  styleRow->setAlignment(Qt::AlignLeft);
  body->addLayout(styleRow);

  auto* glyphRow = new QHBoxLayout();
  glyphRow->addWidget(new QLabel(QStringLiteral("一个字大小："), this));
  m_uiFontSize = new QLabel(QStringLiteral("0*0"), this);
  m_uiFontSize->setObjectName(QStringLiteral("m_uiFontSize"));
  glyphRow->addWidget(m_uiFontSize, 1);
  body->addLayout(glyphRow);
  auto* pageRow = new QHBoxLayout();
  pageRow->addWidget(new QLabel(QStringLiteral("当前页面大小："), this));
  m_uiFileSet = new QLabel(QStringLiteral("0*0"), this);
  m_uiFileSet->setObjectName(QStringLiteral("m_uiFileSet"));
  pageRow->addWidget(m_uiFileSet, 1);
  body->addLayout(pageRow);

  auto* startGrid = new QGridLayout();
  m_uiStartXPoslineEdit = makeField(this, "m_uiStartXPoslineEdit");
  m_uiStartYPoslineEdit = makeField(this, "m_uiStartYPoslineEdit");
  startGrid->addWidget(new QLabel(QStringLiteral("起始X："), this), 0, 0);
  startGrid->addWidget(m_uiStartXPoslineEdit, 0, 1);
  startGrid->addWidget(new QLabel(QStringLiteral("起始Y："), this), 0, 2);
  startGrid->addWidget(m_uiStartYPoslineEdit, 0, 3);
  body->addLayout(startGrid);
  auto* endGrid = new QGridLayout();
  m_pXPoslineEdit = makeField(this, "m_pXPoslineEdit");
  m_pYPoslineEdit = makeField(this, "m_pYPoslineEdit");
  endGrid->addWidget(new QLabel(QStringLiteral("终止X："), this), 0, 0);
  endGrid->addWidget(m_pXPoslineEdit, 0, 1);
  endGrid->addWidget(new QLabel(QStringLiteral("终止Y："), this), 0, 2);
  endGrid->addWidget(m_pYPoslineEdit, 0, 3);
  body->addLayout(endGrid);

  auto* form = new QFormLayout();
  m_fxBox = makeList(this, "m_fxBox");
  m_uiDur = makeField(this, "m_uiDur");
  // Standard notation and the C locale accept "2.5" but neither "2,5" nor "1e1". That agrees with
  // toFloat() in slotSave(), which reads a point as decimal sign whatever the system's locale.
  auto* duration = new QDoubleValidator(0.0, kMaxDurationS, 2, m_uiDur);
  duration->setNotation(QDoubleValidator::StandardNotation);
  duration->setLocale(QLocale::c());
  m_uiDur->setValidator(duration);
  m_repetBox = makeList(this, "m_repetBox");
  form->addRow(QStringLiteral("特效："), m_fxBox);
  form->addRow(QStringLiteral("时长(秒)："), m_uiDur);
  form->addRow(QStringLiteral("重复："), m_repetBox);
  body->addLayout(form);
  body->addStretch();

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);
  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(0, 0, 20, 0);
  buttons->addStretch();
  m_resetButton = ZnDialogForm::MakeButton(this, "m_resetButton", QStringLiteral("恢复默认"),
                                           ZnDialogForm::GreyButtonStyle());
  m_saveButton = ZnDialogForm::MakeButton(this, "m_saveButton", QStringLiteral("保存配置"),
                                          ZnDialogForm::OrangeButtonStyle());
  buttons->addWidget(m_resetButton);
  buttons->addWidget(m_saveButton);
  layout->addLayout(buttons);
}

void ZnSubtitlesSetDlg::fillLists() {
  QStringList families = QFontDatabase().families();
  // The default family is a name fontconfig maps onto the installed CJK
  // font; the database lists only real families.
  const QString fallback = SubtitleConfig().fontFamily;
  if (!families.contains(fallback))
    families.prepend(fallback);
  m_FrontNameBox->addItems(families);
  // The list that opens shows long names in full, wider than the box.
  m_FrontNameBox->view()->setMinimumWidth(m_FrontNameBox->view()->sizeHintForColumn(0));
  for (int size : QFontDatabase::standardSizes())
    m_FrontSizeBox->addItem(QString::number(size));
  for (int i = 0; i <= kMaxRepeat; ++i)
    m_repetBox->addItem(QString::number(i));
  for (int i = 0; i < EasySubtitleAnimationCount; ++i) {
    const EasySubtitleAnimation& row = EasySubtitleAnimationTable[i];
    m_fxBox->addItem(QString::fromUtf8(row.name), row.code);
  }
  // The first item added made row 0 current. Unless that is undone, a LoadConfig() that picks row
  // 0 changes nothing, slotSetFX() does not run, and the start, duration and repeat fields stay
  // enabled.
  m_fxBox->setCurrentIndex(-1);
}

void ZnSubtitlesSetDlg::connectControls() {
  connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_saveButton, &QPushButton::clicked, this, &ZnSubtitlesSetDlg::slotSave);
  connect(m_resetButton, &QPushButton::clicked, this, &ZnSubtitlesSetDlg::slotReset);
  connect(m_fxBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &ZnSubtitlesSetDlg::slotSetFX);
  connect(m_pXPoslineEdit, &QLineEdit::textChanged, this, &ZnSubtitlesSetDlg::slotsUpdateXPos);
  connect(m_pYPoslineEdit, &QLineEdit::textChanged, this, &ZnSubtitlesSetDlg::slotsUpdateYPos);
  connect(m_uiStartXPoslineEdit, &QLineEdit::textChanged, this,
          &ZnSubtitlesSetDlg::slotsUpdateStartXPos);
  connect(m_uiStartYPoslineEdit, &QLineEdit::textChanged, this,
          &ZnSubtitlesSetDlg::slotsUpdateStartYPos);
  connect(m_repetBox, &QComboBox::currentTextChanged, this, &ZnSubtitlesSetDlg::slotSetRepet);
  connect(m_FrontNameBox, &QComboBox::currentTextChanged, this,
          &ZnSubtitlesSetDlg::slotSetFrontName);
  connect(m_FrontSizeBox, &QComboBox::currentTextChanged, this,
          &ZnSubtitlesSetDlg::slotSetFrontSize);
  // The buttons are connected by clicked, which setChecked() does not send. LoadConfig() and
  // setAlignment() can therefore set their state without running these slots.
  connect(m_JCButton, &QPushButton::clicked, this, &ZnSubtitlesSetDlg::slotSetJC);
  connect(m_XTButton, &QPushButton::clicked, this, &ZnSubtitlesSetDlg::slotSetXT);
  connect(m_pUnderLine, &QPushButton::clicked, this, &ZnSubtitlesSetDlg::slotSetUnderLine);
  connect(m_pColorBtn, &QPushButton::clicked, this, &ZnSubtitlesSetDlg::slotSetTextColor);
  connect(m_pFontSizeAdd, &QPushButton::clicked, this, &ZnSubtitlesSetDlg::slotFontSizeAdd);
  connect(m_pFontSizeSub, &QPushButton::clicked, this, &ZnSubtitlesSetDlg::slotFontSizeSub);
  connect(m_pbFXLeft, &QPushButton::clicked, this, &ZnSubtitlesSetDlg::slotFXLeft);
  connect(m_pbFXMiddle, &QPushButton::clicked, this, &ZnSubtitlesSetDlg::slotFXMiddle);
  connect(m_pbFXRight, &QPushButton::clicked, this, &ZnSubtitlesSetDlg::slotFXRight);
}

// Sets the end point first, then the start point, then the effect. Say the still effect is current
// and a horizontal flight from (-50, 200) to (300, 200) is loaded: writing end X also puts 300
// into start X, and -50 then replaces it. Choosing the effect last makes slotSetFX() lock start Y
// to 200 and leave start X alone. With the start point written first, -50 would be lost.
void ZnSubtitlesSetDlg::LoadConfig(const SubtitleConfig& config) {
  if (page_)
    m_uiFileSet->setText(sizeText(page_->getCGResolution()));
  QFont font(config.fontFamily, config.pointSize, config.bold ? kBoldWeight : kNormalWeight,
             config.italic);
  showGlyphSize(font);
  m_FrontNameBox->setCurrentText(config.fontFamily);
  // The list cannot be edited, so setCurrentText() selects a matching row or changes nothing. A
  // size outside the standard sizes leaves the row that was current.
  m_FrontSizeBox->setCurrentText(QString::number(config.pointSize));
  // A SubtitleConfig has no alignment, so it comes from the layer, and a reset keeps what the
  // layer has. The comparison is exact: left combined with vertical centring equals neither side
  // value and is shown as centred.
  const int layerAlignment = layer_ ? int(layer_->GetAlignment()) : kAlignCentre;
  if (layerAlignment == kAlignLeft || layerAlignment == kAlignRight)
    setAlignment(layerAlignment);
  else
    setAlignment(kAlignCentre);
  setColorName(config.colorName);
  m_JCButton->setChecked(config.bold);
  m_XTButton->setChecked(config.italic);
  m_pUnderLine->setChecked(config.underline);
  // Each end field passes its text on to its start field as it changes.
  m_pXPoslineEdit->setText(QString::number(config.endX));
  m_pYPoslineEdit->setText(QString::number(config.endY));
  m_uiStartXPoslineEdit->setText(QString::number(config.startX));
  m_uiStartYPoslineEdit->setText(QString::number(config.startY));
  // Six significant digits hide the rounding of a float: 0.1 stored as a float shows as "0.1", and
  // 5.0 shows as "5".
  m_uiDur->setText(QString::number(config.durationS, 'g', 6));
  // A code that is not in the table gives -1 and leaves the current effect as it is.
  const int row = m_fxBox->findData(config.animationCode);
  if (row >= 0)
    m_fxBox->setCurrentIndex(row);
  m_repetBox->setCurrentText(QString::number(config.repeat));
}

// Rebuilds the controls from what was last applied. Font, colour, duration and repeat are asked
// from the layer and the animation, so changes made to them elsewhere show up too. Whatever has no
// source, for want of a layer, keeps its SubtitleConfig default.
void ZnSubtitlesSetDlg::showEvent(QShowEvent* event) {
  SubtitleConfig config;
  if (layer_) {
    const QFont font = layer_->GetFont();
    config.fontFamily = font.family();
    config.pointSize = font.pointSize();
    config.bold = font.weight() > kBoldThreshold;
    config.italic = font.style() != QFont::StyleNormal;
    config.underline = font.underline();
    config.colorName = layer_->GetColor().name();
  }
  if (animation_) {
    config.durationS = animation_->GetDuration();
    config.repeat = animation_->GetRepeat();
  }
  // Effect and points come from the members slotSave() set. The animation only received the start
  // as an offset from the end, not as the page position the fields show.
  config.animationCode = code_;
  config.startX = start_.x();
  config.startY = start_.y();
  config.endX = end_.x();
  config.endY = end_.y();
  LoadConfig(config);
  ZnCGBaseDlg::showEvent(event);
}

// Read straight from the check box, so it holds before any save. LoadConfig() does not touch the
// box, and a reset leaves it as it is.
bool ZnSubtitlesSetDlg::IsReversed() const {
  return m_uiReverse->isChecked();
}

int ZnSubtitlesSetDlg::currentCode() const {
  return m_fxBox->currentIndex() < 0 ? -1 : m_fxBox->currentData().toInt();
}

// Takes colour and alignment from colorName_ and alignment_, the rest from the controls. Position
// and animation stay untouched, so it can be called without slotSave(). Does nothing without a
// layer.
void ZnSubtitlesSetDlg::ApplyTextSettings() {
  if (!layer_)
    return;
  const QString family = m_FrontNameBox->currentText();
  const int pointSize = m_FrontSizeBox->currentText().toInt();
  layer_->SetAlignment(Qt::Alignment(alignment_));
  layer_->SetBondSize(pointSize);
  layer_->SetFontName(family);
  layer_->SetItalic(m_XTButton->isChecked());
  layer_->SetBold(m_JCButton->isChecked());
  layer_->SetUnderLine(m_pUnderLine->isChecked());
  layer_->SetColor(QColor(colorName_));
}

// Applies the controls and closes the window as accepted. The points are read with toInt(), which
// gives 0 for empty text or text that is not a whole number.
void ZnSubtitlesSetDlg::slotSave() {
  start_ = QPoint(m_uiStartXPoslineEdit->text().toInt(), m_uiStartYPoslineEdit->text().toInt());
  end_ = QPoint(m_pXPoslineEdit->text().toInt(), m_pYPoslineEdit->text().toInt());
  // Must come before the layer is placed, so that the rectangle read below is taken after the new
  // font and size were set.
  ApplyTextSettings();
  if (layer_) {
    // The layer has the size of its current picture: its centre goes on
    // the end point.
    const QRectF rect = layer_->getNormalRect();
    // With the end point at (100, 100) and a rectangle of 60 by 20, the position becomes (70, 90).
    layer_->setNormalPos(QPointF(end_.x() - 0.5 * rect.width(), end_.y() - 0.5 * rect.height()));
  }
  // No current row gives -1, which is stored as 0, the default code of a SubtitleConfig.
  code_ = qMax(0, currentCode());
  if (animation_) {
    animation_->SetRepeat(m_repetBox->currentText().toInt());
    animation_->SetDuration(m_uiDur->text().toFloat());
    CGEffectMoveDirectLoader move;
    // The layer already rests on the end point, so the movement is given as offsets from there.
    // From (-50, 200) to (300, 200) it begins at (-350, 0) and finishes at (0, 0).
    move.SetBeginPos(QPointF(start_ - end_));
    move.SetEndPos(QPointF(0, 0));
    // The two flights need their own start offset and go in as effect arguments with the move
    // under "move". Other effects need no points and are set by their code alone.
    if (code_ == CG_EFFECT_MOVE_OLD1 || code_ == CG_EFFECT_MOVE_OLD2) {
      animation_->SetEffectArgsUnformat(
          QJsonObject{{QStringLiteral("move"), QJsonArray{move.ExportJson()}}});
    } else {
      animation_->SetOldCartoonType(E_CG_EFFECT(code_), QStringLiteral("简单字幕动画"));
    }
    // The disabled repeat list still holds a number, which was passed on above; a still subtitle
    // replaces it with 0.
    if (code_ == CG_EFFECT_NONE)
      animation_->SetRepeat(0);
  }
  accept();
}

// Changes the controls only. The layer keeps its look until slotSave(), and closing the window
// instead drops the reset.
void ZnSubtitlesSetDlg::slotReset() {
  LoadConfig(SubtitleConfig());
}

// Enables everything first, so nothing stays locked from the effect before, then locks what the
// new one does not use. Going from a horizontal flight to a fade overwrites a typed start X with
// end X.
void ZnSubtitlesSetDlg::slotSetFX(int) {
  m_uiDur->setEnabled(true);
  m_repetBox->setEnabled(true);
  m_uiStartXPoslineEdit->setEnabled(true);
  m_uiStartYPoslineEdit->setEnabled(true);
  switch (currentCode()) {
    case CG_EFFECT_MOVE_OLD1:
      mirror(m_uiStartYPoslineEdit, m_pYPoslineEdit);
      break;
    case CG_EFFECT_MOVE_OLD2:
      mirror(m_uiStartXPoslineEdit, m_pXPoslineEdit);
      break;
    case CG_EFFECT_FADEIN:
    case CG_EFFECT_FADEOUT:
      mirror(m_uiStartXPoslineEdit, m_pXPoslineEdit);
      mirror(m_uiStartYPoslineEdit, m_pYPoslineEdit);
      break;
    // Covers the still effect and the state without a current row. Nothing moves or runs, so
    // duration and repeat are locked along with the start point.
    default:
      mirror(m_uiStartXPoslineEdit, m_pXPoslineEdit);
      mirror(m_uiStartYPoslineEdit, m_pYPoslineEdit);
      m_uiDur->setEnabled(false);
      m_repetBox->setEnabled(false);
      break;
  }
}

// Start X follows end X except in a horizontal flight, the one effect where the two may differ.
// LoadConfig() relies on the order this implies.
void ZnSubtitlesSetDlg::slotsUpdateXPos(const QString& text) {
  if (currentCode() != CG_EFFECT_MOVE_OLD1)
    m_uiStartXPoslineEdit->setText(text);
}

// The same for Y, where the vertical flight is the exception.
void ZnSubtitlesSetDlg::slotsUpdateYPos(const QString& text) {
  if (currentCode() != CG_EFFECT_MOVE_OLD2)
    m_uiStartYPoslineEdit->setText(text);
}

// No other control depends on a start field; slotSave() reads its text when the set is applied.
void ZnSubtitlesSetDlg::slotsUpdateStartXPos(const QString&) {}

void ZnSubtitlesSetDlg::slotsUpdateStartYPos(const QString&) {}

void ZnSubtitlesSetDlg::slotSetRepet(const QString&) {}

void ZnSubtitlesSetDlg::slotSetSpeed(const QString&) {}

void ZnSubtitlesSetDlg::slotSetFrontName(const QString&) {
  refreshGlyphSize();
}

void ZnSubtitlesSetDlg::slotSetFrontSize(const QString&) {
  refreshGlyphSize();
}

void ZnSubtitlesSetDlg::slotSetJC() {
  refreshGlyphSize();
}

void ZnSubtitlesSetDlg::slotSetXT() {
  refreshGlyphSize();
}

void ZnSubtitlesSetDlg::slotSetUnderLine() {
  refreshGlyphSize();
}

// Measures with the controls' current values, not with the layer's font, so the label runs ahead
// of a save. Underline is no part of the measured font.
void ZnSubtitlesSetDlg::refreshGlyphSize() {
  showGlyphSize(QFont(m_FrontNameBox->currentText(), m_FrontSizeBox->currentText().toInt(),
                      m_JCButton->isChecked() ? kBoldWeight : kNormalWeight,
                      m_XTButton->isChecked()));
}

// Measures one sample character in pixels of the screen font; the height is that of a text line,
// not of the character's ink.
void ZnSubtitlesSetDlg::showGlyphSize(const QFont& font) {
  m_uiFontSize->setText(sizeText(QFontMetrics(font).size(0, QString(kGlyph))));
}

void ZnSubtitlesSetDlg::slotSetTextColor() {
  // Opened without a parent, the colour dialog does not inherit this window's style sheet.
  // Cancelling returns an invalid colour, and the old one is kept.
  const QColor chosen =
      QColorDialog::getColor(QColor(colorName_), nullptr, QStringLiteral("选择颜色"));
  if (chosen.isValid())
    setColorName(chosen.name());
}

// Keeps the stored name and the swatch equal. The layer gets the colour only in
// ApplyTextSettings().
void ZnSubtitlesSetDlg::setColorName(const QString& name) {
  colorName_ = name;
  m_pColor->setStyleSheet(QStringLiteral("background-color: %1;").arg(name));
}

// Steps through the rows, not by points: from 12 the next standard size is 14. The row change
// reaches slotSetFrontSize(), which refreshes the glyph label. The last row stays put.
void ZnSubtitlesSetDlg::slotFontSizeAdd() {
  const int row = m_FrontSizeBox->currentIndex();
  if (row < m_FrontSizeBox->count() - 1)
    m_FrontSizeBox->setCurrentIndex(row + 1);
}

void ZnSubtitlesSetDlg::slotFontSizeSub() {
  const int row = m_FrontSizeBox->currentIndex();
  if (row > 0)
    m_FrontSizeBox->setCurrentIndex(row - 1);
}

void ZnSubtitlesSetDlg::slotFXLeft() {
  setAlignment(kAlignLeft);
}

void ZnSubtitlesSetDlg::slotFXMiddle() {
  setAlignment(kAlignCentre);
}

void ZnSubtitlesSetDlg::slotFXRight() {
  setAlignment(kAlignRight);
}

// Keeps exactly one of the three buttons down without a button group. A click on the one already
// down has just released it, and setChecked() presses it again.
void ZnSubtitlesSetDlg::setAlignment(int alignment) {
  alignment_ = alignment;
  m_pbFXLeft->setChecked(alignment == kAlignLeft);
  m_pbFXMiddle->setChecked(alignment == kAlignCentre);
  m_pbFXRight->setChecked(alignment == kAlignRight);
}
