/*
 * Builds a two-tab settings dialog and moves values between its widgets, two working copies and
 * the settings singleton. The constructor creates the widgets, loads the copies, shows them
 * through refreshControls and then connects the slots. The colour slots change a copy at once,
 * while the frame check box and the number fields are read back only in OnSure, which stores both
 * copies and accepts. The save path takes a separate route through ReadSavePath and WriteSavePath
 * and does not wait for OnSure.
 */
#include "ZnCGSetDlg.h"

#include "CustomTabStyle.h"
#include "core/ZnConfig.h"
#include "ZnDialogForm.h"

#include <platform/AppDir.h>
#include <platform/fileassoc/FileAssociation.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// name() yields "#rrggbb" without alpha, so pure red becomes "background-color: #ff0000;".
QString colourFace(const QColor& colour) {
  return QStringLiteral("background-color: %1;").arg(colour.name());
}

// Opens the colour chooser on current; an invalid colour when cancelled.
QColor chooseColour(const QColor& current) {
  return QColorDialog::getColor(current, nullptr, QStringLiteral("选择颜色"));
}

QLabel* fixedLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFixedWidth(70);
  return label;
}

QPushButton* colourButton(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedSize(120, 30);
  return button;
}

QLineEdit* numberEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setFixedSize(120, 30);
  edit->setStyleSheet(ZnDialogForm::LineEditStyle());
  return edit;
}

}  // namespace

ZnCGSetDlg::ZnCGSetDlg(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  setupUi();
  setTitleBar(m_pTitleBar);
  // Replaces the flags of the base constructor; Qt::Dialog keeps this a window of its own even
  // with a parent.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  auto* tabStyle = new CustomTabStyle;
  // setStyle does not take ownership of a style, so the dialog is made its owner.
  tabStyle->setParent(this);
  tabWidget->tabBar()->setStyle(tabStyle);
  m_uiSavePath->setText(ReadSavePath());
  // Typing is limited to digits, with no sign or decimal point. One validator serves the three
  // fields and is owned by the dialog.
  auto* digits = new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), this);
  m_LineWidthEdit->setValidator(digits);
  m_nLeftEdit->setValidator(digits);
  m_nTopEdit->setValidator(digits);
  background_ = ZnCGEditGlobalSetting::instance()->GetBackColour();
  safeFrame_ = ZnCGEditGlobalSetting::instance()->GetSafeFrame();
  refreshControls();

  connect(m_pbBackColourButton, SIGNAL(clicked()), this, SLOT(slotBackColour()));
  connect(m_pbLineColourButton, SIGNAL(clicked()), this, SLOT(slotLineColour()));
  connect(m_pReset, SIGNAL(clicked()), this, SLOT(slotReset()));
  connect(m_uiChooseAddr, SIGNAL(clicked()), this, SLOT(slotSelectAddr()));
  // editingFinished fires on Return and also when the field loses focus, so a typed path is stored
  // as soon as the user leaves the field, even if the dialog is cancelled afterwards.
  connect(m_uiSavePath, SIGNAL(editingFinished()), this, SLOT(slotSaveAddr()));
  connect(m_uiSure, SIGNAL(clicked()), this, SLOT(OnSure()));
  connect(m_pRepair, SIGNAL(clicked()), this, SLOT(slotSetReg()));
}

void ZnCGSetDlg::setupUi() {
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("ZnCGSetDlg"));
  resize(909, 590);
  setWindowTitle(tr("设置"));
  // The rule naming ZnCGSetDlg hits the dialog alone; the QLabel, QGroupBox and QTabWidget rules
  // apply to such widgets inside it.
  setStyleSheet(
      QStringLiteral("QDialog#ZnCGSetDlg{background-color:rgb(83,83,83);"
                     "color:rgb(210,210,210);border:1px outset black;}"
                     "QLabel,QGroupBox{color:rgb(210,210,210);}"
                     "QGroupBox{border:1px solid grey;border-radius:5px;"
                     "margin-top:1ex;padding-top:6px;}"
                     "QTabWidget::pane{border:none;border-left:1px solid "
                     "rgb(211,211,211);}"));
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setSpacing(1);
  verticalLayout->setContentsMargins(1, 0, 1, 1);

  const ZnDialogForm::TitleRow title = ZnDialogForm::MakeTitleRow(this, tr("设置"), 6);
  m_pTitleBar = title.bar;
  label_3 = title.title;
  m_pClose = title.close;
  m_pTitleBar->setMinimumHeight(32);
  m_bTitle = new QPushButton(m_pTitleBar);
  m_bTitle->setObjectName(QStringLiteral("m_bTitle"));
  m_bTitle->setIcon(QIcon(QStringLiteral(":/ZnOnair_Studio/Resources/common/titleBarIcon.png")));
  m_bTitle->setIconSize(QSize(22, 22));
  m_bTitle->setFlat(true);
  m_bTitle->setStyleSheet(QStringLiteral("border:none;"));
  // The row is already filled, so index 0 puts the icon left of the title.
  title.layout->insertWidget(0, m_bTitle);
  verticalLayout->addWidget(m_pTitleBar);

  tabWidget = new QTabWidget(this);
  tabWidget->setObjectName(QStringLiteral("tabWidget"));
  tabWidget->setTabPosition(QTabWidget::West);
  tabWidget->setTabShape(QTabWidget::Rounded);
  tabWidget->setElideMode(Qt::ElideNone);
  tabWidget->setUsesScrollButtons(false);
  tabWidget->setMovable(false);
  tabWidget->setTabsClosable(false);
  tabWidget->addTab(buildDisplayTab(), tr("显示设置"));
  tabWidget->addTab(buildGlobalTab(), tr("全局设置"));
  // Index 1 is the second tab added, the page from buildGlobalTab; a tab inserted before it would
  // change which page opens.
  tabWidget->setCurrentIndex(1);
  verticalLayout->addWidget(tabWidget);
}

// Creates the fields that the constructor's validators and refreshControls rely on. The page is
// parented to the dialog for now; addTab later moves it into the tab widget.
QWidget* ZnCGSetDlg::buildDisplayTab() {
  m_uiSet = new QWidget(this);
  m_uiSet->setObjectName(QStringLiteral("m_uiSet"));
  auto* layout = new QVBoxLayout(m_uiSet);
  layout->setContentsMargins(9, 50, 9, 9);
  layout->setSpacing(6);

  auto* backRow = new QHBoxLayout();
  auto* label = new QLabel(tr("背景颜色："), m_uiSet);
  label->setObjectName(QStringLiteral("label"));
  m_pbBackColourButton = colourButton("m_pbBackColourButton", m_uiSet);
  backRow->addWidget(label);
  backRow->addWidget(m_pbBackColourButton);
  backRow->addStretch();
  layout->addLayout(backRow);

  groupBox = new QGroupBox(tr("显示安全框"), m_uiSet);
  groupBox->setObjectName(QStringLiteral("groupBox"));
  // Unchecking the box disables the widgets inside, but their texts remain and OnSure still reads
  // them.
  groupBox->setCheckable(true);
  auto* grid = new QGridLayout(groupBox);
  grid->setContentsMargins(50, 50, 50, 50);
  m_pbLineColourButton = colourButton("m_pbLineColourButton", groupBox);
  m_LineWidthEdit = numberEdit("m_LineWidthEdit", groupBox);
  m_nLeftEdit = numberEdit("m_nLeftEdit", groupBox);
  m_nTopEdit = numberEdit("m_nTopEdit", groupBox);
  grid->addWidget(fixedLabel(tr("安全线颜色："), "label_5", groupBox), 0, 0);
  grid->addWidget(m_pbLineColourButton, 0, 1);
  grid->addWidget(fixedLabel(tr("安全线宽度："), "label_6", groupBox), 1, 0);
  grid->addWidget(m_LineWidthEdit, 1, 1);
  grid->addWidget(fixedLabel(tr("左右边界："), "label_8", groupBox), 2, 0);
  grid->addWidget(m_nLeftEdit, 2, 1);
  grid->addWidget(fixedLabel(tr("上下边界："), "label_9", groupBox), 3, 0);
  grid->addWidget(m_nTopEdit, 3, 1);
  // The empty third column takes the spare width and keeps labels and fields to the left.
  grid->setColumnStretch(2, 1);
  layout->addWidget(groupBox);
  layout->addStretch();

  auto* line = new QFrame(m_uiSet);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);

  auto* buttons = new QHBoxLayout();
  m_pReset = ZnDialogForm::MakeButton(m_uiSet, "m_pReset", tr("恢复默认"),
                                      ZnDialogForm::GreyButtonStyle());
  m_uiCancel =
      ZnDialogForm::MakeButton(m_uiSet, "m_uiCancel", tr("取消"), ZnDialogForm::GreyButtonStyle());
  m_uiSure =
      ZnDialogForm::MakeButton(m_uiSet, "m_uiSure", tr("应用"), ZnDialogForm::OrangeButtonStyle());
  // Rejecting skips OnSure, so the background and safe frame in the settings stay as they were.
  connect(m_uiCancel, SIGNAL(clicked()), this, SLOT(reject()));
  buttons->addWidget(m_pReset);
  buttons->addStretch();
  buttons->addWidget(m_uiCancel);
  buttons->addWidget(m_uiSure);
  layout->addLayout(buttons);
  return m_uiSet;
}

// Needs no apply button of its own, because the path and the repair act without OnSure.
QWidget* ZnCGSetDlg::buildGlobalTab() {
  m_uiFileCorre = new QWidget(this);
  m_uiFileCorre->setObjectName(QStringLiteral("m_uiFileCorre"));
  auto* layout = new QVBoxLayout(m_uiFileCorre);
  layout->setContentsMargins(9, 50, 9, 9);

  auto* pathRow = new QHBoxLayout();
  auto* label_2 = new QLabel(tr("文件保存路径："), m_uiFileCorre);
  label_2->setObjectName(QStringLiteral("label_2"));
  m_uiSavePath = new QLineEdit(m_uiFileCorre);
  m_uiSavePath->setObjectName(QStringLiteral("m_uiSavePath"));
  m_uiSavePath->setFixedHeight(30);
  m_uiSavePath->setPlaceholderText(tr("文件保存路径"));
  m_uiSavePath->setStyleSheet(ZnDialogForm::LineEditStyle());
  m_uiChooseAddr = ZnDialogForm::MakeButton(m_uiFileCorre, "m_uiChooseAddr", tr("选择路径"),
                                            ZnDialogForm::GreyButtonStyle());
  pathRow->addWidget(label_2);
  pathRow->addWidget(m_uiSavePath);
  pathRow->addWidget(m_uiChooseAddr);
  layout->addLayout(pathRow);

  auto* repairRow = new QHBoxLayout();
  auto* label_4 = new QLabel(tr("文件关联修复："), m_uiFileCorre);
  label_4->setObjectName(QStringLiteral("label_4"));
  m_pRepair = ZnDialogForm::MakeButton(m_uiFileCorre, "m_pRepair", tr("修复"),
                                       ZnDialogForm::GreyButtonStyle());
  repairRow->addWidget(label_4);
  repairRow->addWidget(m_pRepair);
  repairRow->addStretch();
  layout->addLayout(repairRow);
  layout->addStretch();
  return m_uiFileCorre;
}

// Copies the working values into the widgets, not the other way, so numbers typed but not yet
// applied are overwritten.
void ZnCGSetDlg::refreshControls() {
  // The 'g' format drops trailing zeros: 2.0 appears as "2", which fits the digits-only validator
  // and is read back by OnSure as 2.
  m_LineWidthEdit->setText(QString::number(safeFrame_.LineWidth, 'g', 6));
  m_nLeftEdit->setText(QString::number(safeFrame_.LeftWidth));
  m_nTopEdit->setText(QString::number(safeFrame_.TopWidth));
  groupBox->setChecked(safeFrame_.isLine);
  // No colour yet: a checkerboard says so.
  m_pbBackColourButton->setStyleSheet(
      background_.isValid()
          ? colourFace(background_)
          : QStringLiteral("background-image:url(:/ZnOnair_Studio/Resources/backgroud.png)"));
  // An invalid line colour shows as black, since name() then gives "#000000".
  m_pbLineColourButton->setStyleSheet(colourFace(safeFrame_.LineColour));
}

void ZnCGSetDlg::slotSelectAddr() {
  // The chooser opens at the process's working directory, not at the stored path.
  const QString folder =
      QFileDialog::getExistingDirectory(this, QStringLiteral("请选择保存CG文件路径"),
                                        QStringLiteral("./"), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty())
    return;
  m_uiSavePath->setText(folder);
  // setText does not emit editingFinished, so the chosen folder has to be stored explicitly.
  WriteSavePath(m_uiSavePath->text());
}

void ZnCGSetDlg::slotSaveAddr() {
  WriteSavePath(m_uiSavePath->text());
}

void ZnCGSetDlg::OnSure() {
  // The colours are already in the working copies, set by their slots; the check box and the
  // numbers are read only now.
  safeFrame_.isLine = groupBox->isChecked();
  // An empty field, or digits beyond the int range, converts to 0.
  safeFrame_.LineWidth = double(m_LineWidthEdit->text().toInt());
  safeFrame_.TopWidth = m_nTopEdit->text().toInt();
  safeFrame_.LeftWidth = m_nLeftEdit->text().toInt();
  ZnCGEditGlobalSetting::instance()->SetSafeFrame(safeFrame_);
  ZnCGEditGlobalSetting::instance()->SetBackColour(background_);
  accept();
}

void ZnCGSetDlg::slotLineColour() {
  const QColor colour = chooseColour(safeFrame_.LineColour);
  if (!colour.isValid())
    return;
  safeFrame_.LineColour = colour;
  // Only this button is repainted, as refreshControls would discard numbers typed but not yet
  // applied.
  m_pbLineColourButton->setStyleSheet(colourFace(colour));
}

void ZnCGSetDlg::slotBackColour() {
  const QColor colour = chooseColour(background_);
  if (!colour.isValid())
    return;
  background_ = colour;
  m_pbBackColourButton->setStyleSheet(colourFace(colour));
}

// Changes the working copies and the controls only; the settings keep their values until OnSure,
// so a reset can still be cancelled.
void ZnCGSetDlg::slotReset() {
  background_ = QColor(QStringLiteral("#000000"));
  // Starting from a fresh struct leaves no old value in a member not assigned below.
  safeFrame_ = SafeFrameSetting();
  safeFrame_.isLine = true;
  safeFrame_.LeftWidth = 10;
  safeFrame_.TopWidth = 10;
  safeFrame_.LineWidth = 2.0;
  safeFrame_.LineColour = QColor(QStringLiteral("#ff0000"));
  refreshControls();
}

void ZnCGSetDlg::slotSetReg() {
  ZnPlatform::FileAssociation association;
  association.id = QStringLiteral("zncg_auto_file");
  association.mimeType = QStringLiteral("application/x-zncg-project");
  association.extension = QStringLiteral("zn");
  association.name = QStringLiteral("Scenoral");
  // The path is that of the running executable, so a repair made after the application was moved
  // points the association at its new place.
  association.program = QCoreApplication::applicationFilePath();
  association.icon = ZnPlatform::AppFilePath(QStringLiteral("images/file_logo.svg"));
  // Like the repair it stands for, it reports nothing.
  ZnPlatform::RegisterFileAssociation(association);
}
