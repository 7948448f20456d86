/*
 * The editor's main window: it builds the canvas, rulers, bars and property panels, connects them,
 * and passes project, preview, account, layer and output commands on to one helper object each.
 * The page registry decides what is shown. A click in the page list sets the registry's current
 * page, whose signal comes back to slotChangeCG, and SetCurrentCG then binds canvas, rulers,
 * panels, undo stack and storyboard to that page. Page signals and undo steps meet in
 * SetFileChanged, which marks the project as changed. The order of construction and of destruction
 * matters, since the parts call one another.
 */
#include "ZnOnair_Studio.h"

#include "core/CGEventManager.h"
#include "Dump/ZnExceptionHandler.h"
#include "Dump/ZnLog.h"
#include "core/WeiboInfo.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "core/ZnStyleSheet.h"
#include "core/ZnXDataRegistry.h"
#include "ZnStudioAccount.h"
#include "ZnStudioLayerInsertion.h"
#include "ZnStudioOutput.h"
#include "ZnStudioPreview.h"
#include "IpOutput/ZnCGTransClass.h"
#include "ZnWidget/ZnCGXDataWidget.h"
#include "ZnWidget/ZnEasySubtitlesDlg.h"
#include "ZnWidget/ZnLinkSetDlg.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/ZnCG_Canvas.h"
#include "canvas/alignWidget.h"
#include "canvas/scaleWidget.h"
#include "canvas/undoWidget.h"
#include "panels/TypePanelSet.h"
#include "panels/ZnTreeWidget.h"
#include "panels/propertyBaseWidget.h"
#include "panels/propertyChannelWidget.h"
#include "panels/propertyClockWidget.h"
#include "panels/propertyTimerWidget.h"
#include "panels/propertyXDataWidget.h"
#include "panels/propertyWordWidget.h"
#include "canvas/zoomWidget.h"
#include "core/GlobalUndoGroup.h"
#include "effecteditor/ZnCGEffectCreater.h"
#include "dialogs/ZnMsgDlg.h"
#include "dialogs/ZnCGAboutDlg.h"
#include "dialogs/ZnCGSetDlg.h"
#include "library/ZnCGTemplateDlg.h"
#include "library/ZnCGTemplateListWidget.h"
#include "library/ZnCGThumbnailListWidget.h"
#include "library/ZnPopupHoverMend.h"
#include "library/ZnExhibitionPage.h"
#include "canvas/ZnCGWordWindow.h"
#include "timeline/StoryBoardItem.h"
#include "timeline/Storyboard.h"
#include "timeline/TimelineWidget.h"
#include "timeline/ZnCGUi.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/ZnCGItemSelector.h>
#include <ZnCG/render_system/RenderSystem.h>
#include <platform/AppDir.h>

#include <glog/logging.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QUndoStack>

#include <initializer_list>
#include <string>

using ZnCG_NS::RenderSystem;

namespace {

// Names new pages and gives them their engine index; never reset.
int g_pageCounter = 0;

ZnCGEditGlobalSetting* settings() {
  return ZnCGEditGlobalSetting::instance();
}

ZnCGManager* registry() {
  return ZnCGManager::instance();
}

}  // namespace

// The order counts: ui_ is set up before the helpers that receive it, projects_ exists before
// connectWindow attaches slots that forward to it, the canvas is registered before the panels, and
// output_ is there before the first UpdateSendButton.
ZnOnair_Studio::ZnOnair_Studio(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  ZnCGGlobalSetting::instance().Init_DLL(ZnCGGlobalSetting::LoaderEditor);
  ui_.setupUi(this);
  connect(ui_.m_bMin, SIGNAL(clicked()), this, SLOT(showMinimized()));
  ui_.m_pPositionStackedWidget->setCurrentIndex(-1);
  // Enter in a panel must not click some button of the window.
  for (QPushButton* button : findChildren<QPushButton*>())
    button->setAutoDefault(false);
  setMinimumWidth(1280);
  applyStyleSheets();
  setTitleBar(ui_.m_pTitleBar);
  installEventFilter(this);
  // Installed on the whole application but owned by the window, so it stops filtering when the
  // window is destroyed.
  qApp->installEventFilter(new ZnPopupHoverMend(this));
  preview_ = new ZnStudioPreview(this);
  projects_ = new ZnStudioProjects(this, ui_);

  static QByteArray programPath = QCoreApplication::applicationFilePath().toLocal8Bit();
  char* argv[] = {programPath.data(), nullptr};
  InitLog(1, argv);
  ZnExceptionHandler::instance()->start();
  ZN_LOG("Scenoral主界面初始化中...");

  connectWindow();
  // The template dialog's cards read their files as the window opens files.
  ZnCGTemplateListWidget::setDocumentReader(
      [](const QString& path, QJsonObject& document) { return ReadCGFileJson(path, document); });
  // A top-level window of its own, kept for the run.
  xdataPanel_ = std::make_unique<ZnCGXDataWidget>();
  xdataPanel_->loadXDataSources();
  ZN_LOG("Scenoral界面初始1...");
  // Comes after the data panel, which it is given.
  account_ = new ZnStudioAccount(this, ui_.m_uiUserName, xdataPanel_.get());
  ui_.m_uiUserName->setVisible(true);
  settings()->ReadVersionInfo(QCoreApplication::applicationFilePath());
  ZN_LOG("Scenoral界面初始2...");

  buildCanvasArea();
  ui_.scrollArea->horizontalScrollBar()->hide();
  ui_.m_pPositionStackedWidget->hide();
  ui_.m_pUtilityStackedWidget->hide();
  buildCanvasBars();
  buildPropertyPanels();

  // Microblog and live-comment sources are kept only for an automatic login.
  if (!WeiboInfo::instance()->isAutoLogin()) {
    ZnXDataRegistry::instance()->DeleteXDataByType(4);
    ZnXDataRegistry::instance()->DeleteXDataByType(5);
  }
  if (ZnXWeiboDataLogin::instance()->isLogin())
    ShowLoggedIn();
  ZnCGEditGlobalSetting* s = settings();
  // The engine gets the size first. Binding the current page again then makes the rulers take its
  // resolution, although the page itself did not change.
  connect(s, &ZnCGEditGlobalSetting::signalCGResolutionChanged, this, [this](QSize size) {
    ZnCGGlobalSetting::instance().setCGFileSize(size);
    if (ZnCG* cg = registry()->GetCurCG())
      SetCurrentCG(cg);
  });
  connect(s, &ZnCGEditGlobalSetting::signalCGChangedFPS, this,
          [](int fps) { ZnCGGlobalSetting::instance().SetCGFps(fps); });
  connect(s, &ZnCGEditGlobalSetting::signalFileNameChanged, this,
          &ZnOnair_Studio::slotFileNameChanged);
  ZN_LOG("Scenoral界面初始5.1...");
  output_ = new ZnStudioOutput(this, ui_);
  ZN_LOG("Scenoral界面初始5.2...");
  ZN_LOG("Scenoral界面初始5.3...");

  ui_.disconnect_button_->hide();
  UpdateSendButton();
  ZN_LOG("Scenoral界面初始6...");
  ZN_LOG("Scenoral启动完成...");
}

// Takes the window apart by hand before the base class deletes the children: first the signals are
// cut, then the link is closed, then the compositor and the registry are emptied.
ZnOnair_Studio::~ZnOnair_Studio() {
  // The animation tree shows models of layers that are about to go.
  delete cartoonTree_;
  cartoonTree_ = nullptr;
  disconnectFromEverySender();
  // The link's signals are already cut here, so closing it no longer calls slotConnectRet.
  output_->closeLink();
  // Its preview page leaves before the project's pages do.
  effectCreater_.reset();
  // Needed because the connection from followRegistry that takes a page out before its deletion
  // was cut above. The compositor has to forget the pages before the registry drops them.
  RenderSystem::Instance()->RemoveAllRender();
  if (ZnCGManager* pages = registry())
    pages->removeAll();
  output_->deleteEasySubtitles();
  ZnExceptionHandler::instance()->stop();
  // Deleting a child takes it off the window's child list, so the base class does not delete it a
  // second time.
  delete help_;
  help_ = nullptr;
}

// Nothing of the window or its concern objects may run while the pages and
// its own widgets go.
void ZnOnair_Studio::disconnectFromEverySender() {
  QMenu* loginMenu = account_->loginMenu();
  ZnEasySubtitlesDlg* easySubtitles = output_->easySubtitles();
  // Covers the widgets and helpers below the window at any depth. The objects added next are
  // outside that tree or may be: singletons, windows without a parent, the login menu and the
  // pages.
  QList<QObject*> senders = findChildren<QObject*>();
  senders << this << loginMenu << registry() << settings() << ZnXWeiboDataLogin::instance()
          << ZnCGTransClass::instance() << easySubtitles << xdataPanel_.get()
          << effectCreater_.get();
  senders += loginMenu->findChildren<QObject*>();
  if (easySubtitles)
    senders += easySubtitles->findChildren<QObject*>();
  // Pages are senders too: bindPageSignals connects them to this window, and removing them could
  // otherwise still update the panels.
  if (registry()) {
    for (const CGInfo& info : registry()->GetCGInfoList())
      senders << info.cg;
  }
  const QObject* receivers[] = {this, preview_, projects_, output_, account_, layerInsertion_};
  // Cuts only what leads to one of the receivers; connections between other objects stay. A dialog
  // that was never opened is a null entry and is skipped.
  for (QObject* sender : senders) {
    if (!sender)
      continue;
    for (const QObject* receiver : receivers)
      sender->disconnect(receiver);
  }
}

void ZnOnair_Studio::InitLog(int argc, char** argv) {
  const QString folder = ZnPlatform::AppFilePath(QStringLiteral("log/"));
  QDir().mkpath(folder);
  // glog keeps the program name it is given for the life of the process.
  static std::string program;
  // glog aborts when it is initialized twice in a process, so a second window only sets the flags
  // again.
  if (!google::IsGoogleLoggingInitialized()) {
    program = argc > 0 && argv[0] ? argv[0] : "Scenoral";
    google::InitGoogleLogging(program.c_str());
  }
  FLAGS_log_dir = QDir::toNativeSeparators(folder).toStdString();
  FLAGS_max_log_size = 10;
  // Messages below warning are dropped. Those that remain lie above the buffer level set next, so
  // they are flushed as they are written instead of waiting for the buffer interval.
  FLAGS_minloglevel = google::GLOG_WARNING;
  FLAGS_logbuflevel = google::GLOG_INFO;
  FLAGS_logbufsecs = 15;
  FLAGS_logtostderr = false;
  FLAGS_alsologtostderr = false;
  // One above the highest severity, so no message is copied to stderr.
  FLAGS_stderrthreshold = google::NUM_SEVERITIES;
  FLAGS_v = 1;
}

int ZnOnair_Studio::showMessage(const QString& text, int buttons) {
  ZnMsgDlg message(text, buttons);
  message.exec();
  return message.m_nResult;
}

// Qt draws the Active pixmap while the pointer is over the item and the first one otherwise.
QIcon ZnOnair_Studio::MakeHoverIcon(const QString& normal, const QString& hover) {
  QIcon icon{QPixmap(normal)};
  icon.addPixmap(QPixmap(hover), QIcon::Active, QIcon::Off);
  return icon;
}

void ZnOnair_Studio::applyStyleSheets() {
  // Set once: Qt loses a replaced sheet below children that have sheets of
  // their own while the window was not shown yet.
  ApplyEditorPalette();
  const QString style = ReadEditorStyleSheet(QStringLiteral("default.qss"));
  // Without a style file the window gets the built-in sheet, and the widgets below take theirs
  // from the window.
  if (style.isEmpty()) {
    setStyleSheet(ZnOnair_StudioUi::fallbackStyleSheet());
    return;
  }
  for (QWidget* w :
       {static_cast<QWidget*>(this), static_cast<QWidget*>(ui_.m_uiCGInfoStackedWidget),
        static_cast<QWidget*>(ui_.m_connectButton), static_cast<QWidget*>(ui_.disconnect_button_)})
    w->setStyleSheet(style);
}

void ZnOnair_Studio::connectWindow() {
  connect(settings(), &ZnCGEditGlobalSetting::signalFileChanged, this,
          &ZnOnair_Studio::slotFileChanged);
  connect(ZnCGTransClass::instance(), &ZnCGTransClass::signalConnect, this,
          &ZnOnair_Studio::slotConnectRet);
  connect(ui_.actNew, &QAction::triggered, this, &ZnOnair_Studio::slotCreate);
  connect(ui_.actOpen, &QAction::triggered, this, &ZnOnair_Studio::slotsOpen);
  connect(ui_.actSave, &QAction::triggered, this, &ZnOnair_Studio::slotSave);
  connect(ui_.actSaveAs, &QAction::triggered, this, &ZnOnair_Studio::slotSaveOther);
  connect(ui_.actQuit, &QAction::triggered, this, &ZnOnair_Studio::SlotRequestQuit);
  // Queued: Ctrl+S and Ctrl+N act after the key event was handled.
  connect(this, &ZnOnair_Studio::signalSave, this, &ZnOnair_Studio::slotSave, Qt::QueuedConnection);
  connect(this, &ZnOnair_Studio::signaNewCG, this, &ZnOnair_Studio::SlotsNewCG,
          Qt::QueuedConnection);
  connect(ui_.actHelp, &QAction::triggered, this, &ZnOnair_Studio::slotHelp);
  connect(ui_.actAbout, &QAction::triggered, this, &ZnOnair_Studio::slotAbout);
  connect(ui_.m_uiTemplet, &QPushButton::clicked, this, &ZnOnair_Studio::slotTemplet);
  connect(ui_.m_bSet, &QPushButton::clicked, this, &ZnOnair_Studio::slotsSetElement);
  connect(ui_.m_pEasyCGButton, &QPushButton::clicked, this, &ZnOnair_Studio::slotsEasyCG);

  ZnCGThumbnailListWidget* list = ui_.ThumbnailListWidget;
  // The first half of a circle: a row chosen here sets the current page, and slotChangeCG then
  // sets the row again with the list's signals blocked.
  connect(list, &QListWidget::currentRowChanged, this, &ZnOnair_Studio::slotCheckExhibition);
  connect(list, &ZnCGThumbnailListWidget::pastCg, this, &ZnOnair_Studio::slotPasteCG);
  connect(list, &QWidget::customContextMenuRequested, this, &ZnOnair_Studio::slotRightClickCGList);
  followRegistry();
  connect(ui_.m_pNewCG, &QPushButton::clicked, this, &ZnOnair_Studio::SlotsNewCG);
  // The slots that add layers forward to this object, so it has to exist before one of them can be
  // called.
  layerInsertion_ = new ZnStudioLayerInsertion(this, ui_);

  ZnCGTransClass::SetConnectionDialog(&ZnLinkSetDlg::Ask);
  connect(ui_.actIpConnect, &QAction::triggered, this, &ZnOnair_Studio::slotsIpConnect);
  connect(ui_.actSdiConnect, &QAction::triggered, this, &ZnOnair_Studio::slotsDeviceConnect);
  connect(ui_.disconnect_button_, &QPushButton::clicked, this,
          &ZnOnair_Studio::SlotDisConnectClicked);
  connect(ui_.m_sendButton, &QPushButton::clicked, this, &ZnOnair_Studio::slotSend);
  connect(ui_.m_uiSetXData, &QPushButton::clicked, this, &ZnOnair_Studio::slotXDataSetDlg);
  connect(ui_.m_uiCartoonManger, &QPushButton::clicked, this,
          &ZnOnair_Studio::slotEffectCreaterDlg);
  connect(ui_.m_uiUserName, &QPushButton::clicked, this, &ZnOnair_Studio::login);

  // toggled fires only when the state really changes. That lets slotToMax and slotToNormal set the
  // button again without starting over.
  connect(ui_.m_bMax, &QPushButton::toggled, this, &ZnOnair_Studio::slotBMaxShow);
  connect(this, &ZnOnair_Studio::signalToMax, this, &ZnOnair_Studio::slotToMax);
  connect(this, &ZnOnair_Studio::signalToNormal, this, &ZnOnair_Studio::slotToNormal);
  connect(ui_.m_bClose, &QPushButton::clicked, this, &ZnOnair_Studio::SlotRequestQuit);
}

void ZnOnair_Studio::followRegistry() {
  ZnCGManager* pages = registry();
  // Slots of one signal run in the order of their connection: the preview is stopped in
  // slotCGAddorDel before the last connection here takes the page out of the compositor.
  connect(pages, &ZnCGManager::signalCGAbouttoDel, this, &ZnOnair_Studio::slotCGAddorDel);
  connect(pages, &ZnCGManager::signalCGAdd, this, &ZnOnair_Studio::slotCGAddorDel);
  connect(pages, &ZnCGManager::signalCurCGChanged, this, &ZnOnair_Studio::slotChangeCG);
  // The compositor draws every page registered with it: a page about to be
  // deleted leaves it first, also when it was the current one.
  connect(pages, &ZnCGManager::signalCGAbouttoDel, this,
          [](int, ZnCG* cg) { RenderSystem::Instance()->RemoveRender(cg); });
}

void ZnOnair_Studio::buildCanvasArea() {
  canvas_ = new ZnCGShowWidget(nullptr);
  // The panels built later reach the canvas through the registry, so this has to be done before
  // buildPropertyPanels.
  registry()->SetShowWidget(canvas_);
  ui_.backgroundLayout->addWidget(canvas_);
  canvas_->setSafeFrame(settings()->GetSafeFrame());
  RenderSystem::Instance()->SetBackgroundColor(settings()->GetBackColour());
  // The first link of a chain: the canvas reports its size, the frame around it takes that size,
  // and the frame's own size signal then moves the rulers.
  connect(canvas_, &ZnCGShowWidget::signalSizeChanged, ui_.scrollAreaWidgetContents,
          [this](QSize size, double) { ui_.m_showwidget->setFixedSize(size); });
  connect(canvas_, &ZnCGShowWidget::signalClicked, this, &ZnOnair_Studio::slotStopGlobalPreview);

  hRuler_ = new ZnScenoral::scaleWidget(0, 1.0, nullptr);
  vRuler_ = new ZnScenoral::scaleWidget(1, 1.0, nullptr);
  ui_.m_pHScaleArea->setWidget(hRuler_);
  ui_.m_pVScaleArea->setWidget(vRuler_);
  hRuler_->show();
  vRuler_->show();
  connect(canvas_, &ZnCGShowWidget::signalPos, hRuler_, &ZnScenoral::scaleWidget::slotUpdatePos);
  connect(canvas_, &ZnCGShowWidget::signalPos, vRuler_, &ZnScenoral::scaleWidget::slotUpdatePos);
  // Queued, so the window has changed its state and the slots of the same signal have run before
  // the rulers measure anything.
  for (auto signal : {&ZnOnair_Studio::signalToMax, &ZnOnair_Studio::signalToNormal})
    connect(
        this, signal, ui_.scrollAreaWidgetContents, [this] { followCanvasWithRulers(); },
        Qt::QueuedConnection);
  connect(
      ui_.m_showwidget, &ZnCG_Canvas::signalSizeChanged, ui_.scrollAreaWidgetContents,
      [this] { followCanvasWithRulers(); }, Qt::QueuedConnection);
}

void ZnOnair_Studio::followCanvasWithRulers() {
  const QSize shown = ui_.m_showwidget->size();
  hRuler_->setShowSize(shown);
  vRuler_->setShowSize(shown);
  // Lets pending layout work finish first; the position read below could otherwise be that of the
  // old layout.
  QCoreApplication::processEvents();
  // The canvas's top left corner as seen from the scrolled area. With the canvas at (300, 200) on
  // the screen and the area at (260, 150), the rulers start at (40, 50).
  const QPoint origin = ui_.m_showwidget->mapToGlobal(QPoint(0, 0)) -
                        ui_.scrollAreaWidgetContents->mapToGlobal(QPoint(0, 0));
  hRuler_->setOrigin(origin);
  vRuler_->setOrigin(origin);
}

// The alignment, undo and zoom bars of the tool row, after the buttons that
// add layers; the text style bar goes before them.
void ZnOnair_Studio::buildCanvasBars() {
  // Counts the widgets already in the tool row. The three bars take places 6, 7 and 8 and move to
  // 7, 8 and 9 when buildPropertyPanels puts the text bar at 6.
  constexpr int kFirstBarPosition = 6;
  alignBar_ = new alignWidget(this);
  undoBar_ = new undoWidget(nullptr);
  zoomBar_ = new zoomWidget(nullptr);
  ui_.m_pToolbarLayout->insertWidget(kFirstBarPosition, alignBar_);
  ui_.m_pToolbarLayout->insertWidget(kFirstBarPosition + 1, undoBar_);
  ui_.m_pToolbarLayout->insertWidget(kFirstBarPosition + 2, zoomBar_);
  // Keys given to the bar go to the canvas's copy, paste, undo and arrows.
  alignBar_->setFocusProxy(canvas_);
  // Undo and redo wherever the focus is in the window; a text field with an
  // undo of its own takes the keys first.
  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this, undoBar_, &undoWidget::undo);
  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), this, undoBar_, &undoWidget::redo);
}

// The common panel in the upper property stack, the type panels in the lower
// one and the text style bar first in the tool row, after the buttons that
// add layers. The canvas is registered already: the panels reach its editor.
void ZnOnair_Studio::buildPropertyPanels() {
  constexpr int kTextBarPosition = 6;
  commonPanel_ = new propertyBaseWidget(ui_.m_pPositionStackedWidget);
  ui_.m_pPositionStackedWidget->addWidget(commonPanel_);
  // The order in which the set fills the stack has to match the indexes in typePanelHeight.
  typePanels_.reset(new TypePanelSet(ui_.m_pUtilityStackedWidget));
  textStyleBar_ = new propertyWordWidget(ui_.m_pToolbar);
  ui_.m_pToolbarLayout->insertWidget(kTextBarPosition, textStyleBar_);
  // Shown by slotItemChanged only while a text layer is selected.
  textStyleBar_->hide();
  cartoonTree_ = new ZnTreeWidget(ui_.m_uiCartoonTreeArea);
  cartoonTree_->setIndentation(0);
  ui_.m_uiCartoonWidgetlayout->addWidget(cartoonTree_);
  connect(ui_.m_uiAddCartoon, &QPushButton::clicked, cartoonTree_,
          &ZnTreeWidget::slotCartoonAddClicked);
  connect(ui_.m_uiDelCartoon, &QPushButton::clicked, cartoonTree_,
          &ZnTreeWidget::slotCartoonDelClicked);
  // The tree's own preview passes false, which sets it apart from the global one started by the
  // storyboard.
  connect(cartoonTree_, &ZnTreeWidget::SignalPreview, this, [this](bool on) {
    if (on)
      slotPreviewCartoon(false);
    else
      preview_->stop();
  });
  // A panel done with an edit gives the keys back to the canvas; the picture
  // and movie panels keep their own focus.
  for (QWidget* panel : std::initializer_list<QWidget*>{
           commonPanel_, textStyleBar_, typePanels_->timer(), typePanels_->clock(),
           typePanels_->data(), typePanels_->channel()})
    panel->setFocusProxy(canvas_);
}

// Accepts null, which is handed on to the panels so that they let go of the last page.
void ZnOnair_Studio::bindPropertyPanels(ZnCG* cg) {
  commonPanel_->setCG(cg);
  typePanels_->setCG(cg);
  textStyleBar_->setCG(cg);
  cartoonTree_->setCG(cg);
  // Comes before the new connection: otherwise a selection in the tree would go on driving the
  // timeline of the page just left, with one more connection after each switch.
  disconnect(timelineLink_);
  if (ZnCGUi* controller = cg ? registry()->GetCGUi(cg) : nullptr) {
    timelineLink_ = connect(cartoonTree_, &ZnTreeWidget::SignalCartoonSelectChanged,
                            controller->getStoryboard()->getTimelineWidget(),
                            &ZnScenoral::TimelineWidget::selectCartoons);
  }
}

// ---- Project files ----

bool ZnOnair_Studio::NewProject() {
  // Like the other project methods here, only forwards: the window keeps the slots that the
  // connections name, and projects_ does the work.
  return projects_->NewProject();
}

bool ZnOnair_Studio::OpenCGFile(const QString& path) {
  return projects_->OpenCGFile(path);
}

int ZnOnair_Studio::ReadCGFileJson(QFile* file, QJsonObject& document) {
  return ZnStudioProjects::ReadCGFileJson(file, document);
}

int ZnOnair_Studio::ReadCGFileJson(const QString& path, QJsonObject& document) {
  return ZnStudioProjects::ReadCGFileJson(path, document);
}

bool ZnOnair_Studio::SaveCGFile(const QString& path, QString& error) {
  return projects_->SaveCGFile(path, error);
}

void ZnOnair_Studio::ResetProject() {
  projects_->ResetProject();
}

void ZnOnair_Studio::SetProjectInfo(const ProjectInfo& info) {
  projects_->SetProjectInfo(info);
}

void ZnOnair_Studio::slotCreate() {
  projects_->slotCreate();
}

void ZnOnair_Studio::slotsOpen() {
  projects_->slotsOpen();
}

bool ZnOnair_Studio::slotSave() {
  return projects_->slotSave();
}

bool ZnOnair_Studio::slotSaveOther() {
  return projects_->slotSaveOther();
}

bool ZnOnair_Studio::slotClose() {
  return projects_->slotClose();
}

void ZnOnair_Studio::slotFileChanged(bool changed) {
  projects_->slotFileChanged(changed);
}

void ZnOnair_Studio::slotFileNameChanged(const QString& name) {
  projects_->slotFileNameChanged(name);
}

void ZnOnair_Studio::closeEffectCreater() {
  // Destroys the effect window together with its preview page; does nothing when none is open.
  effectCreater_.reset();
}

// ---- Pages ----

CGInfo ZnOnair_Studio::CreateCGInfo() {
  ZnCG_NS::CG_Common_Info common;
  // The index counts from 0 and the name from 1: at a counter of 4 the page gets index 4 and a
  // name ending in 5. The counter goes up even if the page cannot be made, so a number may be left
  // out but is never used twice.
  common.index = g_pageCounter;
  common.frameRate = settings()->GetCGFps();
  common.name = QStringLiteral("CG页%1").arg(g_pageCounter + 1);
  ++g_pageCounter;
  CGInfo info;
  info.cg = ZnCG::createCg(common);
  if (!info.cg) {
    showMessage(GetCGErrorText(-1));
    // Callers recognize the failure by the null page in the result; the user has already been
    // told.
    return CGInfo();
  }
  info.ui = new ZnCGUi(this);
  // A child of the page, so the undo steps go with the page they refer to.
  info.undoStack = new QUndoStack(info.cg);
  // Every edit, its undo and its redo is a change of the project.
  connect(info.undoStack, &QUndoStack::indexChanged, this,
          [] { settings()->SetFileChanged(true); });
  ZN_LOG("open cg file, step 1.1");
  ui_.m_uiCGInfoStackedWidget->addWidget(info.ui->getStoryboard());
  connect(info.ui->getStoryboard(), &ZnScenoral::Storyboard::signalPreViewStart, this,
          &ZnOnair_Studio::slotGlobalPreview);
  connect(info.ui->getStoryboard(), &ZnScenoral::Storyboard::signalPreViewStop, this,
          &ZnOnair_Studio::slotStopGlobalPreview);
  bindPageSignals(info.cg);
  ZN_LOG("open cg file, step 1.2");
  // Comes last because a registered page can become the current one, and SetCurrentCG then looks
  // for its controller, its undo stack and its storyboard in the stack.
  registry()->insert(info);
  ZN_LOG("open cg file, step 1.3");
  return info;
}

void ZnOnair_Studio::bindPageSignals(ZnCG* cg) {
  // A new selection is no edit, so it ends the preview and refreshes the panels without marking
  // the project as changed.
  connect(cg, &ZnCG::signalLayerChoosed, this, [this] {
    preview_->stop();
    slotItemChanged();
  });
  connect(cg, &ZnCG::signalDataChanged, this, &ZnOnair_Studio::slotFileModify);
  // Shared by inserting, removing and moving: the preview is stopped as its layers are no longer
  // the same, and the project counts as changed.
  auto layerListChanged = [this] {
    preview_->stop();
    settings()->SetFileChanged(true);
  };
  connect(cg, &ZnCG::signalItemInserted, this, layerListChanged);
  connect(cg, &ZnCG::signalItemAboutToBeRemoved, this, layerListChanged);
  connect(cg, &ZnCG::signalItemMoved2, this, layerListChanged);
}

void ZnOnair_Studio::SlotsNewCG() {
  CreateCGInfo();
}

void ZnOnair_Studio::slotChangeCG(int index, ZnCG* cg, int, ZnCG* oldcg) {
  RenderSystem* compositor = RenderSystem::Instance();
  // While a project loads its pages, the compositor is left alone both here and below. Otherwise
  // the page left goes out, and with neither an old nor a new page the compositor is emptied.
  if (!projects_->isLoadingPages()) {
    if (oldcg)
      compositor->RemoveRender(oldcg);
    else if (!cg)
      compositor->RemoveAllRender();
  }
  preview_->stop();
  if (!projects_->isLoadingPages())
    compositor->AddToRender(cg);
  ZnCGThumbnailListWidget* pages = ui_.ThumbnailListWidget;
  // Either page may have no entry in the list, for instance when there was no page before; then
  // there is nothing to mark.
  if (ZnExhibitionPage* left = pages->itemOf(oldcg))
    left->SetSelected(false);
  if (ZnExhibitionPage* current = pages->itemOf(cg))
    current->SetSelected(true);
  // Also called without a page, as the panels have to let go of the layers they show.
  SetCurrentCG(cg);
  if (!cg) {
    ui_.m_pCurrentPageNum->setText(QStringLiteral("0"));
    return;
  }
  {
    // Without the blocker the new row would call slotCheckExhibition, which would set the
    // registry's current page again from within its own signal.
    const QSignalBlocker quiet(ui_.ThumbnailListWidget);
    ui_.ThumbnailListWidget->setCurrentRow(index);
  }
  ui_.m_pCurrentPageNum->setText(QString::number(index + 1));
}

// Also runs for the page that is already current when the resolution changes, so each step here
// has to bear being repeated.
void ZnOnair_Studio::SetCurrentCG(ZnCG* cg) {
  UpdateSendButton();
  bindPropertyPanels(cg);
  if (!cg) {
    slotItemChanged();
    return;
  }
  canvas_->setCG(cg);
  hRuler_->setCGSize(cg->getCGResolution());
  vRuler_->setCGSize(cg->getCGResolution());
  // The zoom stays with the canvas: the rulers take its shown size again,
  // which a page of the same size does not signal.
  hRuler_->setShowSize(ui_.m_showwidget->size());
  vRuler_->setShowSize(ui_.m_showwidget->size());
  alignBar_->setCG(cg);
  // After bindPropertyPanels, because the panels need their page before they are given its layers.
  slotItemChanged();
  // Makes undo and redo act on the page shown and leaves the history of the other pages alone.
  if (GlobalUndoGroup* group = GlobalUndoGroup::instance())
    group->setActiveStack(registry()->GetUndoStack(cg));
  if (ZnCGUi* controller = registry()->GetCGUi(cg))
    ui_.m_uiCGInfoStackedWidget->setCurrentWidget(controller->getStoryboard());
}

void ZnOnair_Studio::slotCGAddorDel() {
  preview_->stop();
  // Opening a project adds its pages through this slot too, so the flag is also set by loading.
  settings()->SetFileChanged(true);
  ui_.m_pTotalPageNum->setText(QString::number(registry()->Count()));
}

void ZnOnair_Studio::slotCheckExhibition(int row) {
  // The list reports row -1 when it has no current row, as after its last entry went.
  if (row < 0)
    return;
  preview_->stop();
  registry()->SetCurIndex(row);
}

void ZnOnair_Studio::slotPasteCG() {
  for (const QJsonObject& page : settings()->GetCopiedCGs()) {
    // A copied page that cannot be made again is skipped, and the rest are still pasted.
    if (ZnCG* made = projects_->LoadPage(page))
      registry()->RenameCG(made, made->GetCGName());
  }
}

void ZnOnair_Studio::slotRightClickCGList(const QPoint&) {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("IconMenu"));
  const QString bar = QStringLiteral(":/ZnOnair_Studio/Resources/toolbar/");
  QAction* create =
      menu.addAction(MakeHoverIcon(bar + "new.png", bar + "new_hover.png"), QStringLiteral("新建"));
  QAction* paste = menu.addAction(MakeHoverIcon(bar + "paste.png", bar + "paste_hover.png"),
                                  QStringLiteral("粘贴"));
  connect(create, &QAction::triggered, this, &ZnOnair_Studio::SlotsNewCG);
  connect(paste, &QAction::triggered, this, &ZnOnair_Studio::slotPasteCG);
  // Opens at the pointer, not at the position in the signal, which is relative to the list. exec()
  // waits here, so the menu can live on the stack.
  menu.exec(QCursor::pos());
}

void ZnOnair_Studio::slotTemplet() {
  ZnCGTemplateDlg dialog;
  // Called directly, so the template is added while the dialog is still open and before its signal
  // returns.
  connect(&dialog, &ZnCGTemplateDlg::addCgTemplate, this, &ZnOnair_Studio::addCgTemplate,
          Qt::DirectConnection);
  dialog.exec();
}

void ZnOnair_Studio::slotsSetElement() {
  ZnCGSetDlg dialog(this);
  // A cancelled dialog writes nothing to the configuration and leaves canvas and compositor as
  // they are.
  if (dialog.exec() != QDialog::Accepted)
    return;
  settings()->SaveSafeFrame();
  canvas_->setSafeFrame(settings()->GetSafeFrame());
  RenderSystem::Instance()->SetBackgroundColor(settings()->GetBackColour());
  canvas_->update();
}

void ZnOnair_Studio::slotXDataSetDlg() {
  xdataPanel_->show();
  // show() does nothing for a panel that is open already, so it is raised and activated to come
  // out from behind other windows.
  xdataPanel_->raise();
  xdataPanel_->activateWindow();
}

void ZnOnair_Studio::slotEffectCreaterDlg() {
  // The old window is destroyed before the new one is built. With only the second reset, both
  // would exist for a moment, because its argument is evaluated first.
  effectCreater_.reset();
  effectCreater_.reset(new ZnCGEffectCreater());
  effectCreater_->show();
  effectCreater_->activateWindow();
}

void ZnOnair_Studio::slotAbout() {
  ZnCGAboutDlg dialog;
  dialog.exec();
}

void ZnOnair_Studio::addCgTemplate(std::vector<QVariant> pages) {
  preview_->stop();
  ZN_LOG("addCgTemplate,start");
  // Read once, before the loop. Without a page each element becomes a page of its own, even after
  // the first one was made; with a page, the layers of each element are added to that page.
  ZnCG* cur = registry()->GetCurCG();
  for (const QVariant& element : pages) {
    const QJsonObject page = QJsonObject::fromVariantMap(element.toMap());
    if (!cur) {
      ZN_LOG("addCgTemplate, step 1,name = %s",
             page.value(QStringLiteral("CG_Name")).toString().toUtf8().constData());
      if (ZnCG* made = projects_->LoadPage(page))
        registry()->RenameCG(made, made->GetCGName());
      continue;
    }
    QList<ZnCGSubItem*> added;
    for (const QJsonValue& value : page.value(QStringLiteral("LayerS")).toArray()) {
      const QJsonObject object = value.toObject();
      const int type =
          object.value(QStringLiteral("BaseSet")).toObject().value(QStringLiteral("type")).toInt();
      // The number comes from a file, so it is checked before the cast. An unknown type gives no
      // layer and is skipped, and the other layers are still added.
      ZnCGSubItem* layer =
          ZnCG_NS::IsLayerType(type) ? cur->newCGItem(ZnCG_NS::CSoureType(type)) : nullptr;
      if (!layer)
        continue;
      // The stored values go in before the page gets the layer, so the page's insert signal
      // announces a layer that is already filled.
      layer->JsonToObject(object);
      StoryBoardItem::openLineOfStoredLayer(layer);
      cur->insertCGItem(0, layer);
      added << layer;
    }
    cur->getSelector()->setSelectItem(added);
  }
  ZN_LOG("addCgTemplate,end");
  settings()->SetFileChanged(true);
}

// Returns the panel's fixed height and passes its index through the pointer; a type without a
// panel gives height 0 and index -1. A new panel needs its place here and in the stack alike.
int ZnOnair_Studio::typePanelHeight(ZnCG_NS::CSoureType type, int* panelIndex) const {
  // The type panels sit in the stack in this order: timer, clock, data,
  // channel, image sequence, movie.
  switch (type) {
    case ZnCG_NS::CSoureType_Timer:
      *panelIndex = 0;
      return 240;
    case ZnCG_NS::CSoureType_Clock:
      *panelIndex = 1;
      return 240;
    case ZnCG_NS::CSoureType_XData:
      *panelIndex = 2;
      return 420;
    case ZnCG_NS::CSoureType_Channel:
      *panelIndex = 3;
      return 40;
    // Both kinds share the fifth panel.
    case ZnCG_NS::CSoureType_ImageSerise:
    case ZnCG_NS::CSoureType_Gif:
      *panelIndex = 4;
      return 240;
    case ZnCG_NS::CSoureType_Movie:
      *panelIndex = 5;
      return 240;
    default:
      *panelIndex = -1;
      return 0;
  }
}

// Hides and detaches everything first and then builds up what the selection needs, so each early
// return leaves a clean state. A panel that kept its model could go on editing a layer no longer
// selected.
void ZnOnair_Studio::slotItemChanged() {
  ui_.m_pPositionStackedWidget->hide();
  ui_.m_pUtilityStackedWidget->hide();
  textStyleBar_->hide();
  commonPanel_->detachModel();
  typePanels_->detachAll();
  textStyleBar_->detachModel();
  cartoonTree_->detachModels();
  ZnCG* cg = registry()->GetCurCG();
  if (!cg)
    return;
  const QList<ZnCGSubItem*> layers = cg->SelectedLayer();
  if (layers.isEmpty())
    return;
  // The animation tree and the common panel take any number of layers of any type.
  cartoonTree_->attachModels(layers);
  ui_.m_pPositionStackedWidget->show();
  commonPanel_->setLayers(layers);
  // Other types are left out, not refused: with two texts and a picture selected, the style bar
  // works on the two texts, and no type panel appears because three layers are selected.
  QList<ZnCGWord*> textLayers;
  for (ZnCGSubItem* layer : layers) {
    if (auto* word = qobject_cast<ZnCGWord*>(layer))
      textLayers << word;
  }
  if (!textLayers.isEmpty()) {
    textStyleBar_->show();
    textStyleBar_->setLayers(textLayers);
  }
  if (layers.size() != 1)
    return;
  int panel = -1;
  const int height = typePanelHeight(layers.first()->ItemType(), &panel);
  // An index beyond the stack, or a layer the panel set does not accept, leaves the lower stack
  // hidden as set above.
  if (panel < 0 || panel >= ui_.m_pUtilityStackedWidget->count() ||
      !typePanels_->attach(layers.first()))
    return;
  ui_.m_pUtilityStackedWidget->setCurrentIndex(panel);
  ui_.m_pUtilityStackedWidget->setFixedHeight(height);
  ui_.m_pUtilityStackedWidget->show();
}

void ZnOnair_Studio::slotFileModify(ZnCG_NS::CG_Update_Level level) {
  // sender() is the page that emitted the signal, so this slot must be reached through a
  // connection. A page that is not current does not concern the send button.
  if ((level & ZnCG_NS::CG_Update_SendStatus) && sender() == registry()->GetCurCG())
    UpdateSendButton();
  if (!IsProjectChange(level))
    return;
  preview_->stop();
  settings()->SetFileChanged(true);
}

bool ZnOnair_Studio::IsProjectChange(int level) {
  // Layers inserted, removed or moved were counted by their own signals; the
  // page reports them again with its next frame. Playing moves the tick, the
  // output the on-air state and the storyboard the animation rows shown: none
  // is an edit.
  constexpr int kNoEdit = ZnCG_NS::CG_Update_LayerList | ZnCG_NS::CG_Update_Tick |
                          ZnCG_NS::CG_Update_SendStatus | ZnCG_NS::CG_Update_CartoonVisible;
  // Content and size together are a layer's new picture: a text shown for the
  // first time after it was opened or switched to, or the answer to an edit,
  // which its undo step counted.
  constexpr int kPictureAnswered = ZnCG_NS::CG_Update_Content | ZnCG_NS::CG_Update_Size;
  // Once the non-edits are masked out, tick, content and size together leave content and size,
  // which is no edit. Content alone remains as it is and counts as one, and so does size alone; a
  // bare tick leaves 0.
  const int rest = level & ~kNoEdit;
  return rest != 0 && rest != kPictureAnswered;
}

void ZnOnair_Studio::slotGlobalPreview() {
  preview_->slotGlobalPreview();
}

void ZnOnair_Studio::slotPreviewCartoon(bool bGlobal) {
  preview_->slotPreviewCartoon(bGlobal);
}

void ZnOnair_Studio::slotStopGlobalPreview() {
  preview_->stop();
}

// ---- Cloud account ----

void ZnOnair_Studio::AutoLogin() {
  account_->AutoLogin();
}

void ZnOnair_Studio::ShowLoggedIn() {
  account_->ShowLoggedIn();
}

void ZnOnair_Studio::Logout() {
  account_->Logout();
}

void ZnOnair_Studio::login() {
  account_->login();
}

// ---- Layers from the toolbar ----

void ZnOnair_Studio::slotAddWordItem() {
  // The toolbar slots below forward in the same way; connectWindow makes layerInsertion_ during
  // construction.
  layerInsertion_->slotAddWordItem();
}

void ZnOnair_Studio::slotAddPic() {
  layerInsertion_->slotAddPic();
}

void ZnOnair_Studio::slotAddPicSerise() {
  layerInsertion_->slotAddPicSerise();
}

void ZnOnair_Studio::slotAddDymsicPic() {
  layerInsertion_->slotAddDymsicPic();
}

void ZnOnair_Studio::SlotAddMovieFile() {
  layerInsertion_->SlotAddMovieFile();
}

void ZnOnair_Studio::slotAddClock() {
  layerInsertion_->slotAddClock();
}

void ZnOnair_Studio::slotAddCountDown() {
  layerInsertion_->slotAddCountDown();
}

void ZnOnair_Studio::slotAddChannel() {
  layerInsertion_->slotAddChannel();
}

void ZnOnair_Studio::slotAddXData() {
  layerInsertion_->slotAddXData();
}

void ZnOnair_Studio::slotAddXDataHorizontalScreen() {
  layerInsertion_->slotAddXDataHorizontalScreen();
}

void ZnOnair_Studio::slotAddXDataVerticalScreen() {
  layerInsertion_->slotAddXDataVerticalScreen();
}

void ZnOnair_Studio::slotAddXDataChangingOver() {
  layerInsertion_->slotAddXDataChangingOver();
}

void ZnOnair_Studio::slotImportPSD(int type) {
  layerInsertion_->slotImportPSD(type);
}

// ---- Output ----

void ZnOnair_Studio::slotsIpConnect() {
  output_->slotsIpConnect();
}

void ZnOnair_Studio::slotsDeviceConnect() {
  output_->slotsDeviceConnect();
}

void ZnOnair_Studio::SlotDisConnectClicked() {
  output_->SlotDisConnectClicked();
}

void ZnOnair_Studio::slotSend() {
  output_->slotSend();
}

void ZnOnair_Studio::slotsEasyCG() {
  output_->slotsEasyCG();
}

void ZnOnair_Studio::slotConnectRet(bool connected) {
  output_->slotConnectRet(connected);
}

void ZnOnair_Studio::slotPublishState(ZnCG* cg) {
  output_->slotPublishState(cg);
}

// SetCurrentCG begins with this call, so no page may become current before the constructor has
// made output_.
void ZnOnair_Studio::UpdateSendButton() {
  output_->UpdateSendButton();
}

// ---- Window commands ----

void ZnOnair_Studio::slotHelp() {
  // Made on first use and then kept. QProcess refuses a new start while the earlier one is still
  // running.
  if (!help_)
    help_ = new QProcess(this);
  help_->start(QStringLiteral("xdg-open"),
               {ZnPlatform::AppFilePath(QStringLiteral("help/index.html"))}, QIODevice::ReadWrite);
}

// Sets the engine's size directly, without the settings object and its signal, and binds the
// current page again so that the rulers follow.
void ZnOnair_Studio::slotChangeWidthAndHeight(int iWidth, int iHeight) {
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(iWidth, iHeight));
  if (ZnCG* cg = registry()->GetCurCG())
    SetCurrentCG(cg);
}

// Changes the window first and signals afterwards, so the slots and the queued ruler update find
// it in its new state.
void ZnOnair_Studio::slotBMaxShow(bool maximized) {
  if (maximized) {
    showMaximized();
    emit signalToMax();
  } else {
    showNormal();
    emit signalToNormal();
  }
}

void ZnOnair_Studio::slotToMax() {
  // When the button started this it is checked already and nothing happens; when the signal came
  // another way, the button is brought into line.
  ui_.m_bMax->setChecked(true);
  setFramelessMode(0);
}

void ZnOnair_Studio::slotToNormal() {
  ui_.m_bMax->setChecked(false);
  setFramelessMode(2);
}

void ZnOnair_Studio::showMaximizedWindow() {
  // A button already checked would not emit toggled, so the slot is called directly. Otherwise
  // checking the button leads to the same slot.
  if (ui_.m_bMax->isChecked())
    slotBMaxShow(true);
  else
    ui_.m_bMax->setChecked(true);
}

void ZnOnair_Studio::SlotRequestQuit() {
  // The output is asked first: when it refuses, the request ends here and slotClose is not run.
  if (output_->refuseWhileConnected())
    return;
  slotClose();
}

bool ZnOnair_Studio::eventFilter(QObject* watched, QEvent* event) {
  // The constructor makes the window its own event filter, so an Escape sent to the window itself
  // is dropped here. Keys sent to its child widgets do not match and go their usual way.
  if (watched == this && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    return true;
  return ZnCGBaseDlg::eventFilter(watched, event);
}

void ZnOnair_Studio::mousePressEvent(QMouseEvent* event) {
  // Goes straight to QWidget and so passes over any handling of a press in ZnCGBaseDlg.
  QWidget::mousePressEvent(event);
}

void ZnOnair_Studio::keyPressEvent(QKeyEvent* event) {
  // The modifiers have to be exactly Ctrl: with Shift held as well, the key goes on to the base
  // class.
  if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_S) {
    emit signalSave();
    return;
  }
  if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_N) {
    emit signaNewCG();
    return;
  }
  ZnCGBaseDlg::keyPressEvent(event);
}

void ZnOnair_Studio::closeEvent(QCloseEvent* event) {
  if (ZnXWeiboDataLogin::instance()->isLogin())
    ZnXWeiboDataLogin::instance()->logout();
  ZnCGBaseDlg::closeEvent(event);
  // Ends a running event loop but has no effect before one has started, so closed_ records the
  // closing as well.
  QCoreApplication::quit();
  closed_ = true;
}

void ZnOnair_Studio::showEvent(QShowEvent* event) {
  ZnCGBaseDlg::showEvent(event);
  // Later shows, as after minimizing, skip the extra layout.
  if (!firstShow_)
    return;
  // Lays the canvas container out once more with the window on screen.
  const QSize size = ui_.m_showwidget->size();
  // Setting the same size again would change nothing, so another size is set for a moment. The
  // events are handled in between to let it take effect; otherwise the two changes could merge
  // into none.
  ui_.m_showwidget->setFixedSize(300, 200);
  QCoreApplication::processEvents();
  ui_.m_showwidget->setFixedSize(size);
  firstShow_ = false;
}
