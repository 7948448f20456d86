/*
 * Edits the channel number, source resolution and crop rectangle of one channel layer and turns
 * the result into a single undo command. The widgets are filled from the layer at each showing and
 * kept in step with a paint surface: typed numbers go to the surface, and rectangles the surface
 * reports come back into the fields. The layer is only read here; apply packs the widget values
 * into a ChannelLayerConfig and pushes it on the page's undo stack. The layer has to be set before
 * the dialog is shown, or loadFromLayer called afterwards, since setting it does not refresh the
 * form.
 */
#include "ZnScreenClipingDlg.h"

#include "core/ZnCGManager.h"
#include "ZnPaintWidget.h"
#include "commands/LayerPropertyCommands.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>

#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScreen>
#include <QScrollArea>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Large enough for any channel source the virtual and real cards offer.
constexpr int kLargestSide = 16384;

// The # selectors match object names given in buildForm, so renaming a widget there silently drops
// its rule here.
const char kDialogStyle[] =
    "QDialog#ZnScreenClipingDlg{background:rgb(99,99,99);color:rgb(225,225,225);"
    "border:1px outset black;outline:none;}"
    "QLabel{color:rgb(225,225,225);}"
    // Around the fitted source where its shape differs from the view's.
    "QWidget#scrollAreaWidgetContents_2{background:rgb(58,58,58);}"
    "QScrollBar:vertical,QScrollBar:horizontal{width:10px;height:10px;background:#4b4b4b;}"
    "QScrollBar::handle{background:#6f6f6f;border-radius:4px;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
    "QWidget#m_pTitleBar{background:rgb(83,83,83);color:rgb(210,210,210);"
    "border-bottom:1px solid rgb(20,20,20);}"
    "QWidget#widget_3{background:rgb(83,83,83);}"
    "QLineEdit{border:none;background:rgb(58,58,58);color:rgb(183,183,183);}"
    "QLineEdit:disabled{background:#494949;color:#7f7f7f;}"
    "QGroupBox#m_uiClipingGroup{border:1px solid "
    "rgb(183,183,183);border-radius:2px;margin-top:10px;color:rgb(225,225,225);}"
    // The title sits in the margin above the frame, not across it.
    "QGroupBox#m_uiClipingGroup::title{subcontrol-origin:margin;subcontrol-position:top center;"
    "padding:0 4px;}"
    "QPushButton#m_pClose{border:none;background-image:url(:/ZnOnair_Studio/Resources/common/"
    "Close_1.png);}"
    "QPushButton#m_pClose:hover{background-image:url(:/ZnOnair_Studio/Resources/common/"
    "Close_2.png);}"
    "QPushButton#m_pClose:pressed{background-image:url(:/ZnOnair_Studio/Resources/common/"
    "Close_3.png);}"
    "QPushButton#m_pCancel{background:#707070;color:white;border:none;font:14px \"宋体\";}"
    "QPushButton#m_pApply{background:#cc4400;color:white;border:none;font:14px \"宋体\";}"
    "QPushButton#m_pApply:disabled{background:#7f4a30;color:#b0b0b0;}"
    "QPushButton#m_uiClipingReset{background:#707070;color:white;border:none;}"
    "QComboBox#m_uiChannelcomboBox{border:none;background:rgb(58,58,58);color:rgb(183,183,183);}"
    "QComboBox#m_uiChannelcomboBox QAbstractItemView::item:hover,"
    "QComboBox#m_uiChannelcomboBox QAbstractItemView::item:selected{background:#ff5500;}";

QLineEdit* makeField(QWidget* parent, const char* name, int minWidth, int maxWidth) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  // Only the minimum height is fixed here; buildForm caps the crop fields at the same 23.
  field->setMinimumSize(minWidth, 23);
  field->setMaximumWidth(maxWidth);
  field->setFocusPolicy(Qt::StrongFocus);
  field->setFrame(false);
  return field;
}

QLabel* sideLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

QFrame* sunkenLine(QWidget* parent, const char* name) {
  auto* line = new QFrame(parent);
  line->setObjectName(QString::fromLatin1(name));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

// Widgets are built and filled before the connections are made, so the setup values trigger none
// of the slots below. Without a manager undoStack_ stays null, and slotApply then pushes nothing.
ZnScreenClipingDlg::ZnScreenClipingDlg(ZnCG* page, QWidget* parent)
    : ZnCGBaseDlg(parent, 1), page_(page) {
  if (ZnCGManager* manager = ZnCGManager::instance())
    undoStack_ = manager->GetUndoStack(page);
  buildForm();
  setTitleBar(titleBar_);
  titleBar_->raise();
  setWindowFlags(Qt::FramelessWindowHint);
  // Item i - 1 holds channel i; loadFromLayer and slotApply convert between the two by that
  // offset.
  for (int i = 1; i <= 12; ++i)
    channelBox_->addItem(QString::number(i));
  // No layer can be set yet, so this only clears channelPicked_; showEvent does the first real
  // load.
  loadFromLayer();
  // The group box starts unchecked, and QGroupBox disables children added in that state, so the
  // fields and the reset button are enabled again by hand.
  for (QLineEdit* field : {cropX_, cropY_, cropWidth_, cropHeight_})
    field->setEnabled(true);
  reset_->setEnabled(true);

  connect(apply_, &QPushButton::clicked, this, &ZnScreenClipingDlg::slotApply);
  for (QLineEdit* field : {cropX_, cropY_, cropWidth_, cropHeight_}) {
    // editingFinished waits for Return or loss of focus, which spares the surface half-typed
    // numbers. textChanged also fires for setText, so the apply button follows values written by
    // code too.
    connect(field, &QLineEdit::editingFinished, this, &ZnScreenClipingDlg::slotClipRectFromEdit);
    connect(field, &QLineEdit::textChanged, this, &ZnScreenClipingDlg::updateApplyState);
  }
  connect(surface_, &ZnPaintWidget::signalClipingRect, this,
          &ZnScreenClipingDlg::slotClippintRectFromUser);
  for (QLineEdit* field : {resolutionW_, resolutionH_}) {
    connect(field, &QLineEdit::editingFinished, this, &ZnScreenClipingDlg::slotResolution);
    connect(field, &QLineEdit::textChanged, this, &ZnScreenClipingDlg::updateApplyState);
  }
  // Slots run in connection order: the crop fields are reset first, then the apply button is
  // judged on the new values.
  connect(clipingGroup_, &QGroupBox::toggled, this, &ZnScreenClipingDlg::slotStartCliping);
  connect(clipingGroup_, &QGroupBox::toggled, this, &ZnScreenClipingDlg::updateApplyState);
  connect(reset_, &QPushButton::clicked, this, &ZnScreenClipingDlg::SlotReset);
  connect(close_, &QPushButton::clicked, this, &QDialog::close);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::close);
  // activated is emitted for a user's choice and not for setCurrentIndex, so loading the form
  // leaves the flag false. Choosing the entry already shown counts as a pick as well.
  connect(channelBox_, QOverload<int>::of(&QComboBox::activated), this,
          [this] { channelPicked_ = true; });
}

// Creates widgets, layouts and validators only; it reads no layer and connects no signals. The
// constructor relies on the member pointers set here, so it must run first.
void ZnScreenClipingDlg::buildForm() {
  setObjectName(QStringLiteral("ZnScreenClipingDlg"));
  setWindowTitle(QStringLiteral("通道设置"));
  resizeWithinScreen(QSize(1500, 760));
  setStyleSheet(QString::fromUtf8(kDialogStyle));

  auto* outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout_4"));
  outer->setSpacing(0);
  outer->setContentsMargins(1, 1, 1, 1);

  titleBar_ = new QWidget(this);
  titleBar_->setObjectName(QStringLiteral("m_pTitleBar"));
  titleBar_->setAttribute(Qt::WA_StyledBackground);
  titleBar_->setFixedHeight(30);
  auto* titleRow = new QHBoxLayout(titleBar_);
  titleRow->setObjectName(QStringLiteral("horizontalLayout_8"));
  titleRow->setContentsMargins(5, 0, 5, 0);
  titleRow->addWidget(sideLabel(titleBar_, "label_3", QStringLiteral("通道设置")));
  titleRow->addStretch();
  close_ = new QPushButton(titleBar_);
  close_->setObjectName(QStringLiteral("m_pClose"));
  close_->setFocusPolicy(Qt::NoFocus);
  close_->setMinimumSize(26, 26);
  titleRow->addWidget(close_);
  outer->addWidget(titleBar_);

  auto* body = new QHBoxLayout;
  body->setObjectName(QStringLiteral("horizontalLayout_11"));
  body->setSpacing(0);
  outer->addLayout(body);

  auto* scroll = surfaceView_ = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("scrollArea"));
  scroll->setWidgetResizable(true);
  auto* contents = new QWidget;
  contents->setObjectName(QStringLiteral("scrollAreaWidgetContents_2"));
  auto* contentsLayout = new QVBoxLayout(contents);
  contentsLayout->setObjectName(QStringLiteral("verticalLayout_3"));
  contentsLayout->setContentsMargins(0, 0, 0, 0);
  auto* holder = new QWidget(contents);
  holder->setObjectName(QStringLiteral("widget_2"));
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setObjectName(QStringLiteral("verticalLayout_2"));
  holderLayout->setSpacing(0);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  auto* selectArea = new QVBoxLayout;
  selectArea->setObjectName(QStringLiteral("m_pSelectArea"));
  holderLayout->addLayout(selectArea);
  contentsLayout->addWidget(holder);
  scroll->setWidget(contents);
  body->addWidget(scroll);
  surface_ = new ZnPaintWidget(holder);
  // With an alignment the layout leaves the surface at its own size instead of stretching it, and
  // the background of the contents widget shows around it.
  selectArea->addWidget(surface_, 0, Qt::AlignCenter);

  auto* side = new QWidget(this);
  side->setObjectName(QStringLiteral("widget_3"));
  side->setAttribute(Qt::WA_StyledBackground);
  side->setMinimumWidth(160);
  side->setMaximumWidth(160);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setObjectName(QStringLiteral("verticalLayout"));
  sideLayout->setSpacing(6);
  sideLayout->setContentsMargins(5, 20, 5, 11);
  body->addWidget(side);

  QLabel* heading = sideLabel(side, "label_9", QStringLiteral("通道属性："));
  heading->setFont(QFont(QStringLiteral("宋体"), 12, QFont::Normal));
  sideLayout->addWidget(heading);

  auto* channelRow = new QHBoxLayout;
  channelRow->addWidget(sideLabel(side, "label_6", QStringLiteral("通道ID：")));
  channelBox_ = new QComboBox(side);
  channelBox_->setObjectName(QStringLiteral("m_uiChannelcomboBox"));
  channelBox_->setFixedWidth(52);
  channelBox_->setMinimumHeight(23);
  channelBox_->setFrame(false);
  channelBox_->setView(new QListView(channelBox_));
  channelRow->addWidget(channelBox_);
  sideLayout->addLayout(channelRow);

  auto* widthRow = new QHBoxLayout;
  widthRow->addWidget(sideLabel(side, "label_7", QStringLiteral("宽：")));
  resolutionW_ = makeField(side, "m_uiResolutionW", 55, 72);
  widthRow->addWidget(resolutionW_);
  sideLayout->addLayout(widthRow);
  auto* heightRow = new QHBoxLayout;
  heightRow->addWidget(sideLabel(side, "label_8", QStringLiteral("高：")));
  resolutionH_ = makeField(side, "m_uiResolutionH", 35, 72);
  heightRow->addWidget(resolutionH_);
  sideLayout->addLayout(heightRow);
  // An empty field can still occur while typing and reads as 0, which is why updateApplyState
  // checks the lower bound again.
  auto* sideValidator = new QIntValidator(1, kLargestSide, this);
  resolutionW_->setValidator(sideValidator);
  resolutionH_->setValidator(sideValidator);

  sideLayout->addSpacing(20);
  sideLayout->addWidget(sunkenLine(side, "line"));

  clipingGroup_ = new QGroupBox(QStringLiteral("裁减:"), side);
  clipingGroup_->setObjectName(QStringLiteral("m_uiClipingGroup"));
  clipingGroup_->setAlignment(Qt::AlignHCenter);
  clipingGroup_->setCheckable(true);
  clipingGroup_->setChecked(false);
  auto* form = new QFormLayout(clipingGroup_);
  form->setObjectName(QStringLiteral("formLayout"));
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->setFormAlignment(Qt::AlignTop | Qt::AlignHCenter);
  form->setHorizontalSpacing(0);
  form->setVerticalSpacing(5);
  form->setContentsMargins(10, 10, 10, 6);
  cropX_ = makeField(clipingGroup_, "m_uiX", 20, 16777215);
  cropY_ = makeField(clipingGroup_, "m_uiY", 20, 16777215);
  cropWidth_ = makeField(clipingGroup_, "m_uiWidth", 20, 16777215);
  cropHeight_ = makeField(clipingGroup_, "m_uiHeight", 20, 16777215);
  // Digits only, so no negative number can be typed. There is no upper limit: a number too large
  // for int reads as 0 through toInt. Values written with setText bypass the validator.
  auto* digits = new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), this);
  for (QLineEdit* field : {cropX_, cropY_, cropWidth_, cropHeight_}) {
    field->setValidator(digits);
    field->setMaximumHeight(23);
  }
  form->addRow(QStringLiteral("起点（X） "), cropX_);
  form->addRow(QStringLiteral("起点（Y） "), cropY_);
  form->addRow(QStringLiteral("宽(px)"), cropWidth_);
  form->addRow(QStringLiteral("高(px)"), cropHeight_);
  reset_ = new QPushButton(QStringLiteral("重置"), clipingGroup_);
  reset_->setObjectName(QStringLiteral("m_uiClipingReset"));
  reset_->setFocusPolicy(Qt::NoFocus);
  reset_->setMinimumHeight(23);
  reset_->setMaximumSize(74, 25);
  auto* resetRow = new QHBoxLayout;
  resetRow->addStretch();
  resetRow->addWidget(reset_);
  form->addRow(resetRow);
  sideLayout->addWidget(clipingGroup_);

  sideLayout->addWidget(sunkenLine(side, "line_2"));
  sideLayout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->setObjectName(QStringLiteral("horizontalLayout_6"));
  buttons->setSpacing(3);
  cancel_ = new QPushButton(QStringLiteral("取消"), side);
  cancel_->setObjectName(QStringLiteral("m_pCancel"));
  apply_ = new QPushButton(QStringLiteral("应用"), side);
  apply_->setObjectName(QStringLiteral("m_pApply"));
  for (QPushButton* button : {cancel_, apply_}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(70, 30);
    button->setMaximumSize(72, 30);
    buttons->addWidget(button);
  }
  sideLayout->addLayout(buttons);
}

ZnCG* ZnScreenClipingDlg::page() const {
  return page_;
}

// Held through a QPointer, which turns null when the layer is deleted. Loading with a null layer
// leaves the widgets as they are.
void ZnScreenClipingDlg::setChannelLayer(ZnCGChannel* layer) {
  layer_ = layer;
}

void ZnScreenClipingDlg::showEvent(QShowEvent*) {
  // screenAt gives null when the cursor lies on no screen; the primary screen is used then.
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    // Centres on the available area. For an area at left 1920, top 0, sized 1920 x 1040, a 1500 x
    // 760 dialog goes to x = 1920 + 210 = 2130 and y = 140.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
  // The layer is loaded first, so the surface already has the source resolution when it gets its
  // room.
  loadFromLayer();
  fitSurface();
}

void ZnScreenClipingDlg::resizeEvent(QResizeEvent* event) {
  ZnCGBaseDlg::resizeEvent(event);
  fitSurface();
}

// Resizes that arrive while hidden are skipped, as the layout may not have sized the view yet;
// showEvent calls this again once the dialog counts as visible. maximumViewportSize measures the
// viewport as if no scroll bars were shown, so a passing scroll bar does not shrink the surface.
void ZnScreenClipingDlg::fitSurface() {
  if (isVisible())
    surface_->setRoom(surfaceView_->maximumViewportSize());
}

void ZnScreenClipingDlg::loadFromLayer() {
  channelPicked_ = false;
  if (!layer_)
    return;
  const bool cropping = layer_->isCliping();
  {
    // The crop fields come from the layer below, not from a reset.
    const QSignalBlocker block(clipingGroup_);
    // With signals blocked slotStartCliping does not run, so its remaining work, enabling the
    // surface's cropping and the fields, is done by hand below.
    clipingGroup_->setChecked(cropping);
  }
  surface_->setCroppingEnabled(cropping);
  for (QLineEdit* field : {cropX_, cropY_, cropWidth_, cropHeight_})
    field->setEnabled(cropping);
  // Unchecking the group box disables its children, the reset button included; this keeps it
  // usable for a layer without a crop.
  reset_->setEnabled(true);
  const QSize resolution = layer_->GetChannelResolution();
  surface_->setResolution(resolution);
  surface_->setCroppingEnabled(cropping);
  surface_->setSelectionRect(layer_->GetTarget());
  // Writes the same rectangle into the fields that the surface has just received.
  slotClippintRectFromUser(layer_->GetTarget());
  resolutionW_->setText(QString::number(resolution.width()));
  resolutionH_->setText(QString::number(resolution.height()));
  // Channel 3 selects item 2. Numbers outside 1..12 show the last item: 0 gives -1 and then 11,
  // and 20 gives 19 and then 11. slotApply still keeps the layer's real number unless the user
  // picks one.
  const int item = layer_->GetChannelIndex() - 1;
  channelBox_->setCurrentIndex(item < 0 ? 11 : qMin(item, 11));
  // The setText calls above judged a half-loaded form, or nothing if the texts were unchanged;
  // this call judges the finished one.
  updateApplyState();
}

QSize ZnScreenClipingDlg::typedResolution() const {
  return QSize(resolutionW_->text().toInt(), resolutionH_->text().toInt());
}

// Empty fields read as 0. The rectangle is not clipped to the resolution; slotApply does that.
QRect ZnScreenClipingDlg::typedCrop() const {
  return QRect(cropX_->text().toInt(), cropY_->text().toInt(), cropWidth_->text().toInt(),
               cropHeight_->text().toInt());
}

// QRect's right and bottom are inclusive, hence the + 1: a 1920 wide rectangle at 0 has right 1919
// and gives 1920 again.
void ZnScreenClipingDlg::setCropFields(const QRect& rect) {
  cropX_->setText(QString::number(rect.left()));
  cropY_->setText(QString::number(rect.top()));
  cropWidth_->setText(QString::number(rect.right() - rect.left() + 1));
  cropHeight_->setText(QString::number(rect.bottom() - rect.top() + 1));
}

// Fills the fields only. setText does not emit editingFinished, so the rectangle is not sent back
// to the surface in a loop.
void ZnScreenClipingDlg::slotClippintRectFromUser(QRect rect) {
  setCropFields(rect);
}

void ZnScreenClipingDlg::slotClipRectFromEdit() {
  surface_->setSelectionRect(typedCrop());
}

// With cropping off the crop fields follow the source, so typing 1280 x 720 gives 0, 0, 1280, 720.
// With cropping on the user's rectangle is kept, and updateApplyState refuses it if it no longer
// touches the frame.
void ZnScreenClipingDlg::slotResolution() {
  const QSize size = typedResolution();
  surface_->setResolution(size);
  if (!clipingGroup_->isChecked())
    setCropFields(QRect(QPoint(0, 0), size));
}

// Switching either way starts again from the full frame, so a crop entered earlier is lost when
// the box is toggled.
void ZnScreenClipingDlg::slotStartCliping(bool on) {
  surface_->setCroppingEnabled(on);
  for (QLineEdit* field : {cropX_, cropY_, cropWidth_, cropHeight_})
    field->setEnabled(on);
  SlotReset();
}

// The fields must be written first, because slotClipRectFromEdit reads the rectangle back from
// them.
void ZnScreenClipingDlg::SlotReset() {
  setCropFields(QRect(QPoint(0, 0), typedResolution()));
  slotClipRectFromEdit();
}

// A partial overlap is enough: in a 1920 x 1080 source a 100 x 100 crop at x = 1900 passes, while
// one at x = 1920 is refused. The reason becomes the button's tooltip, and an empty one clears it.
void ZnScreenClipingDlg::updateApplyState() {
  const QSize size = typedResolution();
  QString problem;
  if (size.width() < 1 || size.height() < 1)
    problem = QStringLiteral("通道分辨率无效");
  else if (clipingGroup_->isChecked() && !typedCrop().intersects(QRect(QPoint(0, 0), size)))
    problem = QStringLiteral("裁减区域不在通道画面内");
  apply_->setEnabled(problem.isEmpty());
  apply_->setToolTip(problem);
}

void ZnScreenClipingDlg::slotApply() {
  // This slot is public and can run without a click, so the state is judged afresh.
  updateApplyState();
  if (!apply_->isEnabled())
    return;
  const QSize size = typedResolution();
  const QRect frame(QPoint(0, 0), size);
  ChannelLayerConfig config;
  // Without a pick the layer's own number is kept, so channel 20, shown as 12, stays 20.
  config.channelIndex =
      channelPicked_ || !layer_ ? channelBox_->currentIndex() + 1 : layer_->GetChannelIndex();
  config.resolution = size;
  config.isCliping = clipingGroup_->isChecked();
  // Cuts off what lies beyond the frame: 1900, 0, 100, 100 in 1920 x 1080 becomes 1900, 0, 20,
  // 100. The target is filled in even when cropping is off.
  config.target = typedCrop().intersected(frame);
  cropRect_ = config.target;
  // Both pointers are weak; if the page or its stack is gone no command is made, yet the dialog
  // still closes as accepted. The stack owns the command and runs its redo during push.
  if (page_ && undoStack_)
    undoStack_->push(new ChannelLayerCommand(page_, config));
  accept();
}
