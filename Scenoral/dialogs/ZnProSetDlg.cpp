/*
 * Lets the user either describe a new project or pick an existing project file, and leaves the
 * choice in public fields. The constructor builds both halves, hides what the mode does not need,
 * then fills the recent list and the presets. A preset only fills the width, height and frame rate
 * boxes; onClickSure reads the boxes, so values typed over a preset count. Both ways out write
 * their fields first and call accept() last, because accept() ends exec() and the caller reads the
 * fields after that.
 */
#include "ZnProSetDlg.h"

#include "ZnMsgDlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {

// Both limits are inclusive: 11 and 39 pass, 10 and 40 are refused. The refusal text in
// onClickSure names the range as 10 - 40, so change them together.
constexpr int kMinFps = 11;
constexpr int kMaxFps = 39;

// The rules find widgets by class name and by the object names given in setupUi; renaming one
// there silently drops its look. Rules with an object name outrank the general QPushButton ones,
// which is how the close button sheds the 30 pixel minimum height and fits its fixed 26 by 26.
const char* const kDialogStyle =
    "ZnProSetDlg{background-color:rgb(99,99,99);border:1px solid rgb(20,20,20);}"
    "QWidget#m_pTitleBar{background-color:rgb(83,83,83);border-bottom:1px solid rgb(20,20,20);}"
    "QLabel{color:rgb(225,225,225);font-family:\"宋体\";font-size:12pt;}"
    "QLineEdit,QListWidget,QComboBox{background-color:#303030;border:1px solid #555555;"
    "color:rgb(225,225,225);font-family:\"宋体\";font-size:12pt;}"
    "QLineEdit,QComboBox{min-height:28px;padding-left:4px;}"
    "QListWidget::item{min-height:26px;}"
    "QListWidget::item:selected,QListWidget::item:hover{background-color:#4a4a4a;}"
    "QComboBox QAbstractItemView{background-color:#303030;color:rgb(210,210,210);"
    "selection-background-color:#cc4400;}"
    "QPushButton{color:#FFFFFF;font-family:\"宋体\";font-size:12pt;border:1px solid #424242;"
    "min-height:30px;padding:0 14px;}"
    "QPushButton#m_uiCancle,QPushButton#m_uiBtnOpenFile{background-color:#707070;}"
    "QPushButton#m_pSure{background-color:#cc4400;}"
    "QPushButton:hover{border-color:#B0B0B0;}"
    "QPushButton#m_pClose{border:none;min-height:0;padding:0;"
    "image:url(:/ZnOnair_Studio/Resources/common/Close_1.png);}"
    "QPushButton#m_pClose:hover{image:url(:/ZnOnair_Studio/Resources/common/Close_2.png);}"
    "QPushButton#m_pClose:pressed{image:url(:/ZnOnair_Studio/Resources/common/Close_3.png);}"
    "QFrame#line{color:#555555;}";

QLabel* makeLabel(const QString& text, QWidget* parent) {
  return new QLabel(text, parent);
}

QLineEdit* makeEdit(const char* name, const QString& placeholder, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setPlaceholderText(placeholder);
  // A right click brings up no edit menu here; it is left to the parent widget.
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  return edit;
}

// Empty text, "12a", "29.97" and numbers too large for int all give 0, which the checks in
// onClickSure refuse. A minus sign is accepted, so "-5" gives -5 and is refused there as well.
int decimalOf(const QLineEdit* edit) {
  return edit->text().toInt();  // 0 for text that is not a number
}

}  // namespace

ZnProSetDlg::ZnProSetDlg(int mode, QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  setupUi();
  setTitleBar(m_pTitleBar);
  // Only hidden, not left out: the list and the buttons exist in both modes, so the connects and
  // the filling below need no null checks.
  if (mode == ModeNewProject) {
    m_uiOpenFile->hide();
    m_pTitleBar->hide();
  } else {
    m_uiCancle->hide();
  }
  // Names become file names: no path separators or characters a file
  // system refuses.
  m_uiCGName->setValidator(
      new QRegExpValidator(QRegExp(QStringLiteral("[^\\/:*?<>|]+"), Qt::CaseSensitive), this));
  m_uiCGName->setText(QStringLiteral("未命名"));
  // The combo box takes ownership of the view.
  m_PresetComBox->setView(new QListView(m_PresetComBox));

  connect(m_pSure, SIGNAL(clicked()), this, SLOT(onClickSure()));
  // Connected before the presets are added: the first item added to an empty combo box becomes
  // current and fires onPresent(0), which fills the boxes.
  connect(m_PresetComBox, SIGNAL(currentIndexChanged(int)), this, SLOT(onPresent(int)));
  connect(m_uiBtnOpenFile, SIGNAL(clicked()), this, SLOT(slotOpenCGFile()));
  connect(m_uiListLastOpenFile, SIGNAL(itemDoubleClicked(QListWidgetItem*)), this,
          SLOT(slotOpenFile(QListWidgetItem*)));
  // Closing this way writes none of the result fields, so m_nMode keeps its initial 0, which is
  // neither ChoiceNew nor ChoiceOpen.
  connect(m_pClose, SIGNAL(clicked()), this, SLOT(close()));
  connect(m_uiCancle, SIGNAL(clicked()), this, SLOT(close()));

  QStringList recent;
  ReadRecentFiles(recent);
  m_uiListLastOpenFile->addItems(recent);
  // m_presets has to be complete before the first addItem, since onPresent looks the index up in
  // it. Items go in by list order, so combo index and list index stay equal; sorting or filtering
  // one alone would pick wrong sizes.
  ReadResolutionPresets(m_presets);
  for (const ResolutionPreset& preset : qAsConst(m_presets))
    m_PresetComBox->addItem(preset.name);
  // With presets loaded, index 0 is already current and nothing fires again. With none, the index
  // stays -1 and the three boxes stay empty.
  m_PresetComBox->setCurrentIndex(0);
}

ZnProSetDlg::~ZnProSetDlg() {
  // The button is still alive here: Qt deletes child widgets in the QWidget destructor, which runs
  // after this one.
  disconnect(m_pSure, SIGNAL(clicked()), this, SLOT(onClickSure()));
}

void ZnProSetDlg::setupUi() {
  setObjectName(QStringLiteral("ZnProSetDlg"));
  resize(949, 405);
  setWindowTitle(QStringLiteral("工程设置"));
  setStyleSheet(QString::fromUtf8(kDialogStyle));

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(1, 0, 1, 1);
  root->setSpacing(0);

  m_pTitleBar = new QWidget(this);
  m_pTitleBar->setObjectName(QStringLiteral("m_pTitleBar"));
  m_pTitleBar->setAttribute(Qt::WA_StyledBackground);
  m_pTitleBar->setFixedHeight(32);
  auto* titleRow = new QHBoxLayout(m_pTitleBar);
  titleRow->setContentsMargins(8, 0, 4, 0);
  auto* icon = new QLabel(m_pTitleBar);
  icon->setObjectName(QStringLiteral("m_pIcon"));
  icon->setPixmap(QPixmap(QStringLiteral(":/ZnOnair_Studio/Resources/small_ico.png"))
                      .scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  titleRow->addWidget(icon);
  titleRow->addWidget(makeLabel(QStringLiteral("工程设置"), m_pTitleBar));
  titleRow->addStretch();
  m_pClose = new QPushButton(m_pTitleBar);
  m_pClose->setObjectName(QStringLiteral("m_pClose"));
  m_pClose->setFixedSize(26, 26);
  m_pClose->setFocusPolicy(Qt::NoFocus);
  titleRow->addWidget(m_pClose);
  root->addWidget(m_pTitleBar);

  // Has no parent until root takes it over at the end of setupUi, so the widgets put in it are
  // given their parents explicitly.
  auto* body = new QHBoxLayout();
  body->setContentsMargins(24, 20, 24, 20);
  body->setSpacing(24);

  m_uiOpenFile = new QWidget(this);
  m_uiOpenFile->setObjectName(QStringLiteral("m_uiOpenFile"));
  auto* openColumn = new QVBoxLayout(m_uiOpenFile);
  openColumn->setContentsMargins(0, 0, 0, 0);
  openColumn->addWidget(makeLabel(QStringLiteral("最近工程"), m_uiOpenFile));
  m_uiListLastOpenFile = new QListWidget(m_uiOpenFile);
  m_uiListLastOpenFile->setObjectName(QStringLiteral("m_uiListLastOpenFile"));
  openColumn->addWidget(m_uiListLastOpenFile, 1);
  m_uiBtnOpenFile = new QPushButton(QStringLiteral("打开文件"), m_uiOpenFile);
  m_uiBtnOpenFile->setObjectName(QStringLiteral("m_uiBtnOpenFile"));
  openColumn->addWidget(m_uiBtnOpenFile, 0, Qt::AlignLeft);
  auto* line = new QFrame(m_uiOpenFile);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  body->addWidget(m_uiOpenFile, 1);
  body->addWidget(line);

  m_uiNew = new QWidget(this);
  m_uiNew->setObjectName(QStringLiteral("m_uiNew"));
  auto* newColumn = new QVBoxLayout(m_uiNew);
  newColumn->setContentsMargins(0, 0, 0, 0);
  newColumn->setSpacing(12);
  newColumn->addWidget(makeLabel(QStringLiteral("新建CG文件"), m_uiNew));
  m_uiCGName = makeEdit("m_uiCGName", QStringLiteral("输入CG文件名"), m_uiNew);
  newColumn->addWidget(m_uiCGName);
  auto* sizeRow = new QHBoxLayout();
  m_widthEdit = makeEdit("m_widthEdit", QStringLiteral("宽"), m_uiNew);
  m_heightEdit = makeEdit("m_heightEdit", QStringLiteral("高"), m_uiNew);
  sizeRow->addWidget(m_widthEdit);
  sizeRow->addWidget(makeLabel(QStringLiteral("*"), m_uiNew));
  sizeRow->addWidget(m_heightEdit);
  newColumn->addLayout(sizeRow);
  auto* fpsRow = new QHBoxLayout();
  m_fpsEdit = makeEdit("m_fpsEdit", QStringLiteral("输入视频帧率"), m_uiNew);
  fpsRow->addWidget(m_fpsEdit);
  fpsRow->addWidget(makeLabel(QStringLiteral("FPS"), m_uiNew));
  newColumn->addLayout(fpsRow);
  m_PresetComBox = new QComboBox(m_uiNew);
  m_PresetComBox->setObjectName(QStringLiteral("m_PresetComBox"));
  newColumn->addWidget(m_PresetComBox);
  newColumn->addStretch();
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  m_uiCancle = new QPushButton(QStringLiteral("取消"), m_uiNew);
  m_uiCancle->setObjectName(QStringLiteral("m_uiCancle"));
  m_pSure = new QPushButton(QStringLiteral("确认新建"), m_uiNew);
  m_pSure->setObjectName(QStringLiteral("m_pSure"));
  buttons->addWidget(m_uiCancle);
  buttons->addWidget(m_pSure);
  newColumn->addLayout(buttons);
  // Same stretch as the open half, so both share the width evenly; when that half is hidden, this
  // one takes its space.
  body->addWidget(m_uiNew, 1);
  root->addLayout(body, 1);
}

void ZnProSetDlg::onPresent(int index) {
  // A combo box reports -1 when it has no current item.
  if (index < 0 || index >= m_presets.size())
    return;
  const ResolutionPreset& preset = m_presets.at(index);
  m_widthEdit->setText(QString::number(preset.width));
  m_heightEdit->setText(QString::number(preset.height));
  m_fpsEdit->setText(QString::number(preset.fps));
}

void ZnProSetDlg::onClickSure() {
  const int width = decimalOf(m_widthEdit);
  const int height = decimalOf(m_heightEdit);
  const int fps = decimalOf(m_fpsEdit);
  const QString name = m_uiCGName->text();
  const char* refusal = nullptr;
  // The validator lets the box be emptied while typing, so an empty name can get this far. The
  // first failed check decides the message: with an empty name and a width of 0, the user hears
  // about the name first.
  if (name.isEmpty())
    refusal = "新建文件名为空，请填写！";
  else if (width < 1 || height < 1)
    refusal = "请填写正确的分辨率！";
  else if (fps < kMinFps || fps > kMaxFps)
    refusal = "视频帧率要求在10 - 40 之间，以保证CG质量！";
  if (refusal) {
    // Type 0 shows a single button, so the result is not looked at. Returning without accept()
    // keeps this dialog open with the user's input in place.
    ZnMsgDlg message(QString::fromUtf8(refusal), 0);
    message.exec();
    return;
  }
  m_strText = name;
  m_size = QSize(width, height);
  m_nFps = fps;
  m_nMode = ChoiceNew;
  accept();
}

void ZnProSetDlg::slotOpenCGFile() {
  const QString path =
      QFileDialog::getOpenFileName(this, QStringLiteral("打开CG文件"), QString(),
                                   QStringLiteral("TarvoCG文件(*.zn);;所有文件(*)"));
  // The path is empty when the user cancels the file dialog; this dialog then simply stays open.
  if (!path.isEmpty())
    acceptFile(path);
}

void ZnProSetDlg::slotOpenFile(QListWidgetItem* item) {
  if (item)
    acceptFile(item->text());
}

// Both ways of opening end here. The path is passed on without checking that the file exists, and
// m_size and m_nFps keep their defaults.
void ZnProSetDlg::acceptFile(const QString& path) {
  m_strText = path;
  m_nMode = ChoiceOpen;
  accept();
}
