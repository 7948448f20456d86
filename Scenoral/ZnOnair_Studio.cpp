#include "ZnOnair_Studio.h"

#include "CGEventManager.h"
#include "Dump/ZnExceptionHandler.h"
#include "Dump/ZnLog.h"
#include "WeiboInfo.h"
#include "ZnCGEditGlobalSetting.h"
#include "ZnCGManager.h"
#include "ZnConfig.h"
#include "ZnMediaReport.h"
#include "ZnProjectFile.h"
#include "ZnStyleSheet.h"
#include "ZnSplashScreen.h"
#include "IpOutput/ZnCGTransClass.h"
#include "IpOutput/ZnNetworkDiscovery.h"
#include "SDIOutput/SDI_CG_Runner.h"
#include "ZnWidget/ZnCGXDataWidget.h"
#include "ZnWidget/ZnDeviceConnectDlg.h"
#include "ZnWidget/ZnEasySubtitlesDlg.h"
#include "ZnWidget/ZnLinkSetDlg.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "ZnWidget/ZnXWeiboDataLoginDlg.h"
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
#include "canvas/commands/GlobalUndoGroup.h"
#include "effecteditor/ZnCGEffectCreater.h"
#include "dialogs/ZnMsgDlg.h"
#include "dialogs/ZnProSetDlg.h"
#include "dialogs/ZnCGAboutDlg.h"
#include "dialogs/ZnCGSetDlg.h"
#include "library/ZnCGTemplateDlg.h"
#include "library/ZnCGTemplateListWidget.h"
#include "library/ZnCGThumbnailListWidget.h"
#include "library/ZnExhibitionPage.h"
#include "canvas/ZnCGWordWindow.h"
#include "timeline/Storyboard.h"
#include "timeline/TimelineWidget.h"
#include "timeline/ZnCGUi.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/ZnCGItemSelector.h>
#include <ZnCG/render_system/RenderSystem.h>
#include <ZnCG/resource_pool/ResourcePool.h>
#include <platform/AppDir.h>

#include <glog/logging.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QSplashScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QUndoStack>

#include <initializer_list>
#include <string>

using ZnCG_NS::RenderSystem;

namespace {

// Names new pages and gives them their engine index; never reset.
int g_pageCounter = 0;

constexpr int kOutputNone = 0;
constexpr int kOutputIp = 1;
constexpr int kOutputSdi = 2;
constexpr int kEasySubtitlePage = 10001;

ZnCGEditGlobalSetting* settings() {
  return ZnCGEditGlobalSetting::instance();
}

ZnCGManager* registry() {
  return ZnCGManager::instance();
}

int showMessage(const QString& text, int buttons = 0) {
  ZnMsgDlg message(text, buttons);
  message.exec();
  return message.m_nResult;
}

}  // namespace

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
  firstLogin_ = true;
  followCloudAccount();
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
    settings()->DeleteXDataByType(4);
    settings()->DeleteXDataByType(5);
  }
  if (ZnXWeiboDataLogin::instance()->isLogin())
    ShowLoggedIn();
  ZnCGEditGlobalSetting* s = settings();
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
  // Binds its port and announces the editor to the CG servers.
  ZnNetworkDiscovery::instance();
  ZN_LOG("Scenoral界面初始5.2...");
  ZN_LOG("Scenoral界面初始5.3...");

  easySubtitles_ = new ZnEasySubtitlesDlg(nullptr);
  easySubtitles_->installEventFilter(this);
  connect(easySubtitles_, &ZnEasySubtitlesDlg::SignalConnect, this,
          &ZnOnair_Studio::slotsIpConnect);
  connect(easySubtitles_, &ZnEasySubtitlesDlg::SignalDisconnect, this,
          &ZnOnair_Studio::slotsIpConnect);

  ui_.disconnect_button_->hide();
  UpdateSendButton();
  ZN_LOG("Scenoral界面初始6...");
  ZN_LOG("Scenoral启动完成...");
}

ZnOnair_Studio::~ZnOnair_Studio() {
  // The animation tree shows models of layers that are about to go.
  delete cartoonTree_;
  cartoonTree_ = nullptr;
  disconnectFromEverySender();
  if (ZnCGTransClass* link = ZnCGTransClass::instance())
    link->CloseConnection();
  // Its preview page leaves before the project's pages do.
  effectCreater_.reset();
  RenderSystem::Instance()->RemoveAllRender();
  if (ZnCGManager* pages = registry())
    pages->removeAll();
  delete easySubtitles_;
  easySubtitles_ = nullptr;
  ZnExceptionHandler::instance()->stop();
  delete help_;
  help_ = nullptr;
}

// Nothing of the window may run while the pages and its own widgets go.
void ZnOnair_Studio::disconnectFromEverySender() {
  QList<QObject*> senders = findChildren<QObject*>();
  senders << this << &loginMenu_ << registry() << settings() << ZnXWeiboDataLogin::instance()
          << ZnCGTransClass::instance() << easySubtitles_ << xdataPanel_.get()
          << effectCreater_.get();
  senders += loginMenu_.findChildren<QObject*>();
  if (easySubtitles_)
    senders += easySubtitles_->findChildren<QObject*>();
  if (registry()) {
    for (const CGInfo& info : registry()->GetCGInfoList())
      senders << info.cg;
  }
  for (QObject* sender : senders) {
    if (sender)
      sender->disconnect(this);
  }
}

void ZnOnair_Studio::InitLog(int argc, char** argv) {
  const QString folder = ZnPlatform::AppFilePath(QStringLiteral("log/"));
  QDir().mkpath(folder);
  // glog keeps the program name it is given for the life of the process.
  static std::string program;
  if (!google::IsGoogleLoggingInitialized()) {
    program = argc > 0 && argv[0] ? argv[0] : "Scenoral";
    google::InitGoogleLogging(program.c_str());
  }
  FLAGS_log_dir = QDir::toNativeSeparators(folder).toStdString();
  FLAGS_max_log_size = 10;
  FLAGS_minloglevel = google::GLOG_WARNING;
  FLAGS_logbuflevel = google::GLOG_INFO;
  FLAGS_logbufsecs = 15;
  FLAGS_logtostderr = false;
  FLAGS_alsologtostderr = false;
  FLAGS_stderrthreshold = google::NUM_SEVERITIES;
  FLAGS_v = 1;
}

QIcon ZnOnair_Studio::MakeHoverIcon(const QString& normal, const QString& hover) {
  QIcon icon{QPixmap(normal)};
  icon.addPixmap(QPixmap(hover), QIcon::Active, QIcon::Off);
  return icon;
}

void ZnOnair_Studio::applyStyleSheets() {
  // Set once: Qt loses a replaced sheet below children that have sheets of
  // their own while the window was not shown yet.
  const QString style = ReadEditorStyleSheet(QStringLiteral("default.qss"));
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
  connect(list, &QListWidget::currentRowChanged, this, &ZnOnair_Studio::slotCheckExhibition);
  connect(list, &ZnCGThumbnailListWidget::pastCg, this, &ZnOnair_Studio::slotPasteCG);
  connect(list, &QWidget::customContextMenuRequested, this, &ZnOnair_Studio::slotRightClickCGList);
  followRegistry();
  connect(ui_.m_pNewCG, &QPushButton::clicked, this, &ZnOnair_Studio::SlotsNewCG);
  connectLayerCommands();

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

  connect(ui_.m_bMax, &QPushButton::toggled, this, &ZnOnair_Studio::slotBMaxShow);
  connect(this, &ZnOnair_Studio::signalToMax, this, &ZnOnair_Studio::slotToMax);
  connect(this, &ZnOnair_Studio::signalToNormal, this, &ZnOnair_Studio::slotToNormal);
  connect(ui_.m_bClose, &QPushButton::clicked, this, &ZnOnair_Studio::SlotRequestQuit);
}

void ZnOnair_Studio::followRegistry() {
  ZnCGManager* pages = registry();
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
  registry()->SetShowWidget(canvas_);
  ui_.backgroundLayout->addWidget(canvas_);
  canvas_->setSafeFrame(settings()->GetSafeFrame());
  RenderSystem::Instance()->SetBackgroundColor(settings()->GetBackColour());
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
  QCoreApplication::processEvents();
  const QPoint origin = ui_.m_showwidget->mapToGlobal(QPoint(0, 0)) -
                        ui_.scrollAreaWidgetContents->mapToGlobal(QPoint(0, 0));
  hRuler_->setOrigin(origin);
  vRuler_->setOrigin(origin);
}

// The alignment, undo and zoom bars of the tool row, after the buttons that
// add layers; the text style bar goes before them.
void ZnOnair_Studio::buildCanvasBars() {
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
  typePanels_.reset(new TypePanelSet(ui_.m_pUtilityStackedWidget));
  textStyleBar_ = new propertyWordWidget(ui_.m_pToolbar);
  ui_.m_pToolbarLayout->insertWidget(kTextBarPosition, textStyleBar_);
  textStyleBar_->hide();
  cartoonTree_ = new ZnTreeWidget(ui_.m_uiCartoonTreeArea);
  cartoonTree_->setIndentation(0);
  ui_.m_uiCartoonWidgetlayout->addWidget(cartoonTree_);
  connect(ui_.m_uiAddCartoon, &QPushButton::clicked, cartoonTree_,
          &ZnTreeWidget::slotCartoonAddClicked);
  connect(ui_.m_uiDelCartoon, &QPushButton::clicked, cartoonTree_,
          &ZnTreeWidget::slotCartoonDelClicked);
  connect(cartoonTree_, &ZnTreeWidget::SignalPreview, this, [this](bool on) {
    if (on)
      slotPreviewCartoon(false);
    else
      stopPreview();
  });
  // A panel done with an edit gives the keys back to the canvas; the picture
  // and movie panels keep their own focus.
  for (QWidget* panel : std::initializer_list<QWidget*>{
           commonPanel_, textStyleBar_, typePanels_->timer(), typePanels_->clock(),
           typePanels_->data(), typePanels_->channel()})
    panel->setFocusProxy(canvas_);
}

void ZnOnair_Studio::bindPropertyPanels(ZnCG* cg) {
  commonPanel_->setCG(cg);
  typePanels_->setCG(cg);
  textStyleBar_->setCG(cg);
  cartoonTree_->setCG(cg);
  disconnect(timelineLink_);
  if (ZnCGUi* controller = cg ? registry()->GetCGUi(cg) : nullptr) {
    timelineLink_ = connect(cartoonTree_, &ZnTreeWidget::SignalCartoonSelectChanged,
                            controller->getStoryboard()->getTimelineWidget(),
                            &ZnScenoral::TimelineWidget::selectCartoons);
  }
}

// ---- Project files ----

bool ZnOnair_Studio::NewProject() {
  ZnProSetDlg dialog(ZnProSetDlg::ModeStartUp, nullptr);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  ResetProject();
  return CreateProject(dialog);
}

bool ZnOnair_Studio::CreateProject(const ZnProSetDlg& dialog) {
  if (dialog.m_nMode == ZnProSetDlg::ChoiceOpen)
    return OpenCGFile(dialog.m_strText);
  SetProjectInfo(ProjectInfo{dialog.m_size, dialog.m_strText, dialog.m_nFps});
  CreateCGInfo();
  return true;
}

void ZnOnair_Studio::ResetProject() {
  SlotDisConnectClicked();
  cartoonTree_->detachModels();
  registry()->removeAll();
  ui_.ThumbnailListWidget->clear();
  ui_.m_pTotalPageNum->setText(QStringLiteral("0"));
  ui_.m_pCurrentPageNum->setText(QStringLiteral("0"));
  ZnCGTransClass::instance()->CloseConnection();
  delete easySubtitles_->DetachCG();
  effectCreater_.reset();
  settings()->SetFileChanged(false);
  canvas_->setRatio(1.0);
}

void ZnOnair_Studio::SetProjectInfo(const ProjectInfo& info) {
  settings()->SetCGResolution(info.size);
  settings()->SetCGFps(info.fps);
  settings()->SetFileName(info.name);
  // Also when the settings held these values already: pages are made at the
  // engine's output size.
  ZnCGGlobalSetting::instance().setCGFileSize(info.size);
  ZnCGGlobalSetting::instance().SetCGFps(info.fps);
  ui_.m_showwidget->setFixedSize(info.size);
}

int ZnOnair_Studio::ReadCGFileJson(QFile* file, QJsonObject& document) {
  const int read = ZnProjectFile::ReadDocument(file, document);
  if (read == ZnProjectFile::ReadMissing) {
    showMessage(QStringLiteral("CG文件不存在！"));
    return read;
  }
  if (read == ZnProjectFile::ReadIncompatible) {
    ZnSplashScreen* splash = settings()->GetSplash();
    if (splash && splash->widget()->isVisible())
      settings()->FinishSplash();
    showMessage(QStringLiteral("打开失败\n\n文件格式不兼容,您可以联系客服获取帮助!"));
  }
  return read;
}

int ZnOnair_Studio::ReadCGFileJson(const QString& path, QJsonObject& document) {
  QFile file(path);
  return ReadCGFileJson(&file, document);
}

bool ZnOnair_Studio::OpenCGFile(const QString& path) {
  stopPreview();
  QFile file(path);
  QJsonObject document;
  if (ReadCGFileJson(&file, document) < 0)
    return false;
  const QString fullPath = QFileInfo(path).absoluteFilePath();
  ZN_LOG("open cg file, name = %s", fullPath.toUtf8().constData());
  AddRecentFile(fullPath);
  ResetProject();
  const QSize size(document.value(QStringLiteral("width")).toInt(),
                   document.value(QStringLiteral("height")).toInt());
  SetProjectInfo(ProjectInfo{size, fullPath, document.value(QStringLiteral("fps")).toInt()});
  ZnMediaReport report;
  // Layers name their media by the pool entries: those come first. A damaged
  // media part leaves the pool as it was; the pages open without it.
  report.SetMediaPartDamaged(!ZnCG_NS::ResourcePool::Instance()->AddResource(&file));
  LoadPages(document.value(QStringLiteral("CGS")).toArray(), &report);
  // Once, with every page open and the current one on the canvas; nothing
  // the operator can change meanwhile, so the project is unmodified after.
  if (!report.IsEmpty())
    showMessage(report.Text());
  settings()->SetFileChanged(false);
  return true;
}

void ZnOnair_Studio::LoadPages(const QJsonArray& pages, ZnMediaReport* report) {
  loadingPages_ = true;
  auto loaded = qScopeGuard([this] {
    loadingPages_ = false;
    RenderSystem::Instance()->AddToRender(registry()->GetCurCG());
  });
  for (const QJsonValue& value : pages) {
    const QJsonObject page = value.toObject();
    ZN_LOG("open cg file, step 1,name = %s",
           page.value(QStringLiteral("CG_Name")).toString().toUtf8().constData());
    const CGInfo info = CreateCGInfo();
    if (!info.cg)
      continue;
    info.cg->JsonToCGObject(page);
    report->AddPage(info.cg);
  }
}

bool ZnOnair_Studio::SaveCGFile(const QString& path, QString& error) {
  stopPreview();
  QList<ZnCG*> pages;
  for (const CGInfo& info : registry()->GetCGInfoList())
    pages << info.cg;
  ZnCGEditGlobalSetting* s = settings();
  if (!ZnProjectFile::Save(path, pages, s->GetCGResolution(), s->GetCGFps(), s->GetVersion(),
                           error))
    return false;
  AddRecentFile(path);
  return true;
}

bool ZnOnair_Studio::hasProjectFile() const {
  const QString name = settings()->GetFileName();
  return !name.isEmpty() && QFileInfo(name).isAbsolute();
}

bool ZnOnair_Studio::slotSave() {
  if (!settings()->IsFileChanged())
    return true;
  if (!hasProjectFile())
    return slotSaveOther();
  QString error = QStringLiteral("文件保存失败");
  if (!SaveCGFile(settings()->GetFileName(), error)) {
    showMessage(error);
    return false;
  }
  settings()->SetFileChanged(false);
  return true;
}

bool ZnOnair_Studio::slotSaveOther() {
  const QString proposed =
      ReadSavePath() + QLatin1Char('/') + QFileInfo(settings()->GetFileName()).fileName();
  QString path = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), proposed,
                                              QStringLiteral("CG文件(*.zn)"));
  if (path.isEmpty())
    return false;
  if (QFileInfo(path).suffix().isEmpty())
    path += QStringLiteral(".zn");
  QString error = QStringLiteral("文件保存失败");
  if (!SaveCGFile(path, error)) {
    showMessage(error);
    return false;
  }
  settings()->SetFileName(path);
  settings()->SetFileChanged(false);
  return true;
}

bool ZnOnair_Studio::refuseWhileOutputConnected() {
  if (settings()->GetOutputMode() == kOutputNone)
    return false;
  showMessage(QStringLiteral("当前已经连接输出设备,请断开后重试!"));
  return true;
}

// False when the user stopped: cancelled, or a save that did not happen.
bool ZnOnair_Studio::askToSaveBeforeReplacing() {
  if (!settings()->IsFileChanged())
    return true;
  const int answer = showMessage(QStringLiteral("是否保存"), 1);
  if (answer == ZnMsgDlg::ResultYes)
    return slotSave();
  return answer == ZnMsgDlg::ResultNo;
}

void ZnOnair_Studio::slotCreate() {
  stopPreview();
  if (refuseWhileOutputConnected() || !askToSaveBeforeReplacing())
    return;
  ZnProSetDlg dialog(ZnProSetDlg::ModeNewProject, nullptr);
  if (dialog.exec() != QDialog::Accepted)
    return;
  ResetProject();
  CreateProject(dialog);
}

void ZnOnair_Studio::slotsOpen() {
  stopPreview();
  if (refuseWhileOutputConnected() || !askToSaveBeforeReplacing())
    return;
  QFileDialog dialog(this, QStringLiteral("打开工程文件"), QString(),
                     QStringLiteral("工程文件(*.zn)"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  OpenCGFile(dialog.selectedFiles().first());
}

bool ZnOnair_Studio::slotClose() {
  if (settings()->IsFileChanged()) {
    const int answer = showMessage(QStringLiteral("是否保存"), 2);
    if (answer == ZnMsgDlg::ResultCancel)
      return false;
    if (answer == ZnMsgDlg::ResultYes && !slotSave())
      return false;
  }
  close();
  return true;
}

void ZnOnair_Studio::slotFileChanged(bool changed) {
  const QString name = settings()->GetFileName();
  ui_.m_stLabelCGFile->setText(changed ? name + QLatin1Char('*') : name);
}

void ZnOnair_Studio::slotFileNameChanged(const QString&) {
  slotFileChanged(settings()->IsFileChanged());
}

// ---- Pages ----

CGInfo ZnOnair_Studio::CreateCGInfo() {
  ZnCG_NS::CG_Common_Info common;
  common.index = g_pageCounter;
  common.frameRate = settings()->GetCGFps();
  common.name = QStringLiteral("CG页%1").arg(g_pageCounter + 1);
  ++g_pageCounter;
  CGInfo info;
  info.cg = ZnCG::createCg(common);
  if (!info.cg) {
    showMessage(GetCGErrorText(-1));
    return CGInfo();
  }
  info.ui = new ZnCGUi(this);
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
  registry()->insert(info);
  ZN_LOG("open cg file, step 1.3");
  return info;
}

void ZnOnair_Studio::bindPageSignals(ZnCG* cg) {
  connect(cg, &ZnCG::signalLayerChoosed, this, [this] {
    stopPreview();
    slotItemChanged();
  });
  connect(cg, &ZnCG::signalDataChanged, this, &ZnOnair_Studio::slotFileModify);
  auto layerListChanged = [this] {
    stopPreview();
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
  if (!loadingPages_) {
    if (oldcg)
      compositor->RemoveRender(oldcg);
    else if (!cg)
      compositor->RemoveAllRender();
  }
  stopPreview();
  if (!loadingPages_)
    compositor->AddToRender(cg);
  ZnCGThumbnailListWidget* pages = ui_.ThumbnailListWidget;
  if (ZnExhibitionPage* left = pages->itemOf(oldcg))
    left->SetSelected(false);
  if (ZnExhibitionPage* current = pages->itemOf(cg))
    current->SetSelected(true);
  SetCurrentCG(cg);
  if (!cg) {
    ui_.m_pCurrentPageNum->setText(QStringLiteral("0"));
    return;
  }
  {
    const QSignalBlocker quiet(ui_.ThumbnailListWidget);
    ui_.ThumbnailListWidget->setCurrentRow(index);
  }
  ui_.m_pCurrentPageNum->setText(QString::number(index + 1));
}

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
  slotItemChanged();
  if (GlobalUndoGroup* group = GlobalUndoGroup::instance())
    group->setActiveStack(registry()->GetUndoStack(cg));
  if (ZnCGUi* controller = registry()->GetCGUi(cg))
    ui_.m_uiCGInfoStackedWidget->setCurrentWidget(controller->getStoryboard());
}

void ZnOnair_Studio::slotCGAddorDel() {
  stopPreview();
  settings()->SetFileChanged(true);
  ui_.m_pTotalPageNum->setText(QString::number(registry()->Count()));
}

void ZnOnair_Studio::slotCheckExhibition(int row) {
  if (row < 0)
    return;
  stopPreview();
  registry()->SetCurIndex(row);
}

void ZnOnair_Studio::slotPasteCG() {
  for (const QJsonObject& page : settings()->GetCopiedCGs()) {
    const CGInfo info = CreateCGInfo();
    if (!info.cg)
      continue;
    info.cg->JsonToCGObject(page);
    registry()->RenameCG(info.cg, info.cg->GetCGName());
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
  menu.exec(QCursor::pos());
}

void ZnOnair_Studio::slotTemplet() {
  ZnCGTemplateDlg dialog;
  connect(&dialog, &ZnCGTemplateDlg::addCgTemplate, this, &ZnOnair_Studio::addCgTemplate,
          Qt::DirectConnection);
  dialog.exec();
}

void ZnOnair_Studio::slotsSetElement() {
  ZnCGSetDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  settings()->SaveSafeFrame();
  canvas_->setSafeFrame(settings()->GetSafeFrame());
  RenderSystem::Instance()->SetBackgroundColor(settings()->GetBackColour());
  canvas_->update();
}

void ZnOnair_Studio::slotXDataSetDlg() {
  xdataPanel_->show();
  xdataPanel_->raise();
  xdataPanel_->activateWindow();
}

void ZnOnair_Studio::slotEffectCreaterDlg() {
  effectCreater_.reset();
  effectCreater_.reset(new ZnCGEffectCreater());
  effectCreater_->show();
  effectCreater_->activateWindow();
}

void ZnOnair_Studio::login() {
  ZnXWeiboDataLoginDlg dialog(this);
  if (dialog.exec() == QDialog::Accepted)
    ui_.m_uiUserName->setText(ZnXWeiboDataLogin::instance()->getUserName());
}

void ZnOnair_Studio::slotAbout() {
  ZnCGAboutDlg dialog;
  dialog.exec();
}

void ZnOnair_Studio::addCgTemplate(std::vector<QVariant> pages) {
  stopPreview();
  ZN_LOG("addCgTemplate,start");
  ZnCG* cur = registry()->GetCurCG();
  for (const QVariant& element : pages) {
    const QJsonObject page = QJsonObject::fromVariantMap(element.toMap());
    if (!cur) {
      ZN_LOG("addCgTemplate, step 1,name = %s",
             page.value(QStringLiteral("CG_Name")).toString().toUtf8().constData());
      const CGInfo info = CreateCGInfo();
      if (!info.cg)
        continue;
      info.cg->JsonToCGObject(page);
      registry()->RenameCG(info.cg, info.cg->GetCGName());
      continue;
    }
    QList<ZnCGSubItem*> added;
    for (const QJsonValue& value : page.value(QStringLiteral("LayerS")).toArray()) {
      const QJsonObject object = value.toObject();
      const int type =
          object.value(QStringLiteral("BaseSet")).toObject().value(QStringLiteral("type")).toInt();
      ZnCGSubItem* layer = cur->newCGItem(ZnCG_NS::CSoureType(type));
      if (!layer)
        continue;
      layer->JsonToObject(object);
      cur->insertCGItem(0, layer);
      added << layer;
    }
    cur->getSelector()->setSelectItem(added);
  }
  ZN_LOG("addCgTemplate,end");
  settings()->SetFileChanged(true);
}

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
  cartoonTree_->attachModels(layers);
  ui_.m_pPositionStackedWidget->show();
  commonPanel_->setLayers(layers);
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
  if (panel < 0 || panel >= ui_.m_pUtilityStackedWidget->count() ||
      !typePanels_->attach(layers.first()))
    return;
  ui_.m_pUtilityStackedWidget->setCurrentIndex(panel);
  ui_.m_pUtilityStackedWidget->setFixedHeight(height);
  ui_.m_pUtilityStackedWidget->show();
}

void ZnOnair_Studio::slotFileModify(ZnCG_NS::CG_Update_Level level) {
  if ((level & ZnCG_NS::CG_Update_SendStatus) && sender() == registry()->GetCurCG())
    UpdateSendButton();
  if (!IsProjectChange(level))
    return;
  stopPreview();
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
  const int rest = level & ~kNoEdit;
  return rest != 0 && rest != kPictureAnswered;
}

void ZnOnair_Studio::stopPreview() {
  ZnCG* cg = registry()->GetCurCG();
  if (!previewRunning_ || !cg)
    return;
  previewRunning_ = false;
  cg->SetPreView(false, true);
}

void ZnOnair_Studio::slotGlobalPreview() {
  // The preview plays the page as stored: an open text edit is written back first.
  canvas_->getWordWindow()->myHide();
  slotPreviewCartoon(true);
}

void ZnOnair_Studio::slotPreviewCartoon(bool bGlobal) {
  ZnCG* cg = registry()->GetCurCG();
  if (!cg) {
    showMessage(QStringLiteral("无可预览的CG内容."));
    return;
  }
  cg->SetPreView(true, bGlobal);
  previewRunning_ = true;
}

void ZnOnair_Studio::slotStopGlobalPreview() {
  stopPreview();
}

// ---- Window commands ----

void ZnOnair_Studio::slotHelp() {
  if (!help_)
    help_ = new QProcess(this);
  help_->start(QStringLiteral("xdg-open"),
               {ZnPlatform::AppFilePath(QStringLiteral("help/index.html"))}, QIODevice::ReadWrite);
}

void ZnOnair_Studio::showConnectButton(bool connectShown) {
  ui_.m_connectButton->setVisible(connectShown);
  ui_.disconnect_button_->setVisible(!connectShown);
}

void ZnOnair_Studio::followCloudAccount() {
  ZnXWeiboDataLogin* account = ZnXWeiboDataLogin::instance();
  connect(account, &ZnXWeiboDataLogin::signalLogin, this, &ZnOnair_Studio::onLoginResult);
  connect(account, &ZnXWeiboDataLogin::signalKeepAlive, this, &ZnOnair_Studio::onLoginEnded);
}

void ZnOnair_Studio::AutoLogin() {
  WeiboInfo* saved = WeiboInfo::instance();
  ZnXWeiboDataLogin* account = ZnXWeiboDataLogin::instance();
  if (saved->isAutoLogin() && !account->isLogin())
    account->login(saved->account(), saved->password());
}

void ZnOnair_Studio::onLoginResult(bool success, const QString& text) {
  // A login dialog waiting for this result tells the user itself.
  const bool dialogTells = ZnXWeiboDataLoginDlg::isWaitingForLogin();
  if (success) {
    ShowLoggedIn();
    ZnXWeiboDataLogin::instance()->getAccessToken();
  } else {
    if (!dialogTells)
      showMessage(text);
    if (ui_.m_uiUserName->text() != QStringLiteral("登录")) {
      showLoggedOut();
      if (!dialogTells)
        offerLogin();
    }
  }
  if (firstLogin_) {
    firstLogin_ = false;
    xdataPanel_->loadCloudXDataSources();
  }
}

void ZnOnair_Studio::onLoginEnded(const QString& text) {
  showMessage(text);
  if (isVisible()) {
    showLoggedOut();
    offerLogin();
  }
}

void ZnOnair_Studio::offerLogin() {
  // Queued: the account's signal handling ends before the dialog's loop.
  QMetaObject::invokeMethod(this, &ZnOnair_Studio::login, Qt::QueuedConnection);
}

void ZnOnair_Studio::ShowLoggedIn() {
  ui_.m_uiUserName->setText(ZnXWeiboDataLogin::instance()->getUserName());
  if (!logoutAction_) {
    logoutAction_ = loginMenu_.addAction(QStringLiteral("注销"));
    connect(logoutAction_, &QAction::triggered, this, &ZnOnair_Studio::Logout);
  }
  ui_.m_uiUserName->setMenu(&loginMenu_);
}

void ZnOnair_Studio::showLoggedOut() {
  ui_.m_uiUserName->setMenu(nullptr);
  ui_.m_uiUserName->setText(QStringLiteral("登录"));
}

void ZnOnair_Studio::Logout() {
  if (showMessage(QStringLiteral("确定要注销吗？"), 1) != ZnMsgDlg::ResultYes)
    return;
  if (!ZnXWeiboDataLogin::instance()->logout()) {
    showMessage(QStringLiteral("注销失败"));
    return;
  }
  showLoggedOut();
  offerLogin();
}

void ZnOnair_Studio::slotsIpConnect() {
  ZnCGTransClass* link = ZnCGTransClass::instance();
  link->ToggleConnect();
  const int state = link->GetState();
  if (state == ZnCGTransClass::StateConnecting || state == ZnCGTransClass::StateLoggedIn)
    showConnectButton(false);
  UpdateSendButton();
}

void ZnOnair_Studio::slotsDeviceConnect() {
  ZnDeviceConnectDlg dialog(nullptr);
  if (dialog.exec() == QDialog::Accepted) {
    settings()->SetOutputMode(kOutputSdi);
    showConnectButton(false);
  }
  UpdateSendButton();
}

void ZnOnair_Studio::SlotDisConnectClicked() {
  const int mode = settings()->GetOutputMode();
  if (mode == kOutputIp) {
    ZnCGTransClass* link = ZnCGTransClass::instance();
    link->ToggleConnect();
    const int state = link->GetState();
    if (state == ZnCGTransClass::StateIdle || state == ZnCGTransClass::StateDisconnecting)
      showConnectButton(true);
  } else if (mode == kOutputSdi) {
    if (showMessage(QStringLiteral("断开连接将会停止输出,是否继续?"), 1) != ZnMsgDlg::ResultYes)
      return;
    SDI_CG_Runner* sdi = SDI_CG_Runner::instance();
    if (ZnCG* onAir = sdi->GetCurrentCG())
      sdi->Stop(onAir);
    showConnectButton(true);
    settings()->SetOutputMode(kOutputNone);
  }
  UpdateSendButton();
}

void ZnOnair_Studio::slotSend() {
  ZnCG* cg = registry()->GetCurCG();
  const int mode = settings()->GetOutputMode();
  if (!cg || mode == kOutputNone)
    return;
  const bool onAir = cg->GetSend() != ZnCG_NS::SendNone;
  if (mode == kOutputIp) {
    if (onAir)
      ZnCGTransClass::instance()->CanclePublishCG(cg);
    else
      ZnCGTransClass::instance()->PublishCG(cg);
    return;
  }
  if (onAir)
    SDI_CG_Runner::instance()->Stop(cg);
  else
    SDI_CG_Runner::instance()->Start(cg);
}

// The tool's page is the tool's alone: outside the registry and the
// compositor, never saved.
void ZnOnair_Studio::slotsEasyCG() {
  if (!easySubtitles_->HasCG()) {
    ZnCG* page =
        ZnCG::createCg({kEasySubtitlePage, settings()->GetCGFps(), QStringLiteral("简单字幕")});
    if (!page) {
      showMessage(GetCGErrorText(-1));
      return;
    }
    easySubtitles_->AttachCG(page);
  }
  easySubtitles_->UpdatePreseeSize();
  hide();
  easySubtitles_->show();
}

void ZnOnair_Studio::slotConnectRet(bool connected) {
  UpdateSendButton();
  if (!connected)
    showConnectButton(true);
}

void ZnOnair_Studio::slotPublishState(ZnCG* cg) {
  if (cg && cg == registry()->GetCurCG())
    UpdateSendButton();
}

void ZnOnair_Studio::UpdateSendButton() {
  const int mode = settings()->GetOutputMode();
  ui_.disconnect_button_->setProperty("type", mode);
  ui_.disconnect_button_->setStyle(ui_.disconnect_button_->style());
  ZnCG* cg = registry()->GetCurCG();
  if (!cg || mode == kOutputNone) {
    ui_.m_sendButton->hide();
    return;
  }
  ui_.m_sendButton->show();
  ui_.m_sendButton->setChecked(cg->GetSend() != ZnCG_NS::SendNone);
}

void ZnOnair_Studio::slotChangeWidthAndHeight(int iWidth, int iHeight) {
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(iWidth, iHeight));
  if (ZnCG* cg = registry()->GetCurCG())
    SetCurrentCG(cg);
}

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
  ui_.m_bMax->setChecked(true);
  setFramelessMode(0);
}

void ZnOnair_Studio::slotToNormal() {
  ui_.m_bMax->setChecked(false);
  setFramelessMode(2);
}

void ZnOnair_Studio::showMaximizedWindow() {
  if (ui_.m_bMax->isChecked())
    slotBMaxShow(true);
  else
    ui_.m_bMax->setChecked(true);
}

void ZnOnair_Studio::SlotRequestQuit() {
  if (refuseWhileOutputConnected())
    return;
  slotClose();
}

bool ZnOnair_Studio::eventFilter(QObject* watched, QEvent* event) {
  if (watched == easySubtitles_ && event->type() == QEvent::Close)
    showMaximizedWindow();
  if (watched == this && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    return true;
  return ZnCGBaseDlg::eventFilter(watched, event);
}

void ZnOnair_Studio::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
}

void ZnOnair_Studio::keyPressEvent(QKeyEvent* event) {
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
  QCoreApplication::quit();
  closed_ = true;
}

void ZnOnair_Studio::showEvent(QShowEvent* event) {
  ZnCGBaseDlg::showEvent(event);
  if (!firstShow_)
    return;
  // Lays the canvas container out once more with the window on screen.
  const QSize size = ui_.m_showwidget->size();
  ui_.m_showwidget->setFixedSize(300, 200);
  QCoreApplication::processEvents();
  ui_.m_showwidget->setFixedSize(size);
  firstShow_ = false;
}
