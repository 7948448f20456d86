#pragma once

#include "core/CGInfo.h"
#include "ZnOnair_StudioUi.h"
#include "ZnStudioProjects.h"
#include "dialogs/ZnCGBaseDlg.h"

#include <ZnCG/ZnCGNamespace.h>

#include <QIcon>
#include <QMenu>

#include <memory>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

#include <vector>

class QFile;
class QJsonObject;
class QProcess;
class ZnCG;
class ZnCGEffectCreater;
class ZnCGShowWidget;
class ZnCGXDataWidget;
class ZnStudioAccount;
class ZnStudioLayerInsertion;
class ZnStudioOutput;
class ZnStudioPreview;
class TypePanelSet;
class ZnTreeWidget;
class alignWidget;
class propertyBaseWidget;
class propertyWordWidget;
class undoWidget;
class zoomWidget;
namespace ZnScenoral {
class scaleWidget;
}

// The editor's main window: a frameless dialog with its own title bar and
// text menus, the toolbar, the page list, the canvas, the property and
// animation tabs and the storyboard of the current page. It makes, opens and
// saves projects, creates and switches pages and keeps exactly the page on
// screen registered with the compositor. The project, the output, the cloud
// account, the adding of layers and the preview are objects of their own;
// the window's slots for them forward.
class ZnOnair_Studio : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  explicit ZnOnair_Studio(QWidget* parent = nullptr);
  ~ZnOnair_Studio() override;

  // Logging set-up; argv[0] names the program.
  static void InitLog(int argc, char** argv);
  static QIcon MakeHoverIcon(const QString& normal, const QString& hover);
  // The modal message dialog; answers its result.
  static int showMessage(const QString& text, int buttons = 0);

  bool isClosed() const { return closed_; }
  // The start-up entry: the project dialog, then a new project or a file.
  bool NewProject();
  bool OpenCGFile(const QString& path);
  // The document of a project or template file; a negative result, after
  // the message saying why, when it is missing or no compatible container.
  static int ReadCGFileJson(QFile* file, QJsonObject& document);
  static int ReadCGFileJson(const QString& path, QJsonObject& document);
  // Whether a page's change report is an edit of the project.
  static bool IsProjectChange(int level);
  bool SaveCGFile(const QString& path, QString& error);
  void ResetProject();
  void SetProjectInfo(const ProjectInfo& info);
  CGInfo CreateCGInfo();
  void SetCurrentCG(ZnCG* cg);
  void UpdateSendButton();
  // Shown maximized through the maximize toggle, so the window is fixed.
  void showMaximizedWindow();

  ZnCGShowWidget* canvas() const { return canvas_; }
  ZnScenoral::scaleWidget* horizontalRuler() const { return hRuler_; }
  ZnScenoral::scaleWidget* verticalRuler() const { return vRuler_; }
  alignWidget* alignBar() const { return alignBar_; }
  undoWidget* undoBar() const { return undoBar_; }
  zoomWidget* zoomBar() const { return zoomBar_; }
  propertyBaseWidget* commonPanel() const { return commonPanel_; }
  TypePanelSet* typePanels() const { return typePanels_.get(); }
  propertyWordWidget* textStyleBar() const { return textStyleBar_; }
  ZnTreeWidget* cartoonTree() const { return cartoonTree_; }
  const ZnOnair_StudioUi& form() const { return ui_; }
  ZnStudioProjects* projects() const { return projects_; }
  ZnStudioOutput* output() const { return output_; }
  ZnStudioAccount* account() const { return account_; }
  ZnStudioLayerInsertion* layerInsertion() const { return layerInsertion_; }
  ZnStudioPreview* preview() const { return preview_; }
  // The effect editor's preview page goes with the project.
  void closeEffectCreater();

 signals:
  void signalToNormal();
  void signalToMax();
  void signalSave();
  void signaNewCG();

 public slots:
  // Project files.
  void slotCreate();
  void slotsOpen();
  bool slotSave();
  bool slotSaveOther();
  bool slotClose();
  void slotFileChanged(bool changed);
  void slotFileNameChanged(const QString& name);

  // Pages.
  void SlotsNewCG();
  void slotChangeCG(int index, ZnCG* cg, int oldIndex, ZnCG* oldcg);
  void slotCGAddorDel();
  void slotCheckExhibition(int row);
  void slotPasteCG();
  void slotRightClickCGList(const QPoint& pos);
  void addCgTemplate(std::vector<QVariant> pages);
  void slotTemplet();
  void slotItemChanged();
  void slotFileModify(ZnCG_NS::CG_Update_Level level);
  void slotGlobalPreview();
  void slotPreviewCartoon(bool bGlobal);
  void slotStopGlobalPreview();

  // Cloud account.
  void AutoLogin();
  void ShowLoggedIn();
  void Logout();

  // Layers from the toolbar.
  void slotAddWordItem();
  void slotAddPic();
  void slotAddPicSerise();
  void slotAddDymsicPic();
  void SlotAddMovieFile();
  void slotAddClock();
  void slotAddCountDown();
  void slotAddChannel();
  void slotAddXData();
  void slotAddXDataHorizontalScreen();
  void slotAddXDataVerticalScreen();
  void slotAddXDataChangingOver();
  void slotImportPSD(int type);

  // Output.
  void slotsIpConnect();
  void slotsDeviceConnect();
  void SlotDisConnectClicked();
  void slotSend();
  void slotsEasyCG();

  // Window commands.
  void slotsSetElement();
  void slotXDataSetDlg();
  void slotEffectCreaterDlg();
  void login();
  void slotAbout();
  void slotHelp();
  void slotConnectRet(bool connected);
  void slotPublishState(ZnCG* cg);
  void slotChangeWidthAndHeight(int iWidth, int iHeight);
  void slotBMaxShow(bool maximized);
  void slotToMax();
  void slotToNormal();
  void SlotRequestQuit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyStyleSheets();
  void disconnectFromEverySender();
  void connectWindow();
  void buildCanvasArea();
  void buildCanvasBars();
  void buildPropertyPanels();
  void bindPropertyPanels(ZnCG* cg);
  // The rulers take the canvas container's size and place.
  void followCanvasWithRulers();
  void followRegistry();
  void bindPageSignals(ZnCG* cg);
  int typePanelHeight(ZnCG_NS::CSoureType type, int* panelIndex) const;

  ZnOnair_StudioUi ui_;
  ZnCGShowWidget* canvas_ = nullptr;
  ZnScenoral::scaleWidget* hRuler_ = nullptr;
  ZnScenoral::scaleWidget* vRuler_ = nullptr;
  alignWidget* alignBar_ = nullptr;
  undoWidget* undoBar_ = nullptr;
  zoomWidget* zoomBar_ = nullptr;
  propertyBaseWidget* commonPanel_ = nullptr;
  std::unique_ptr<TypePanelSet> typePanels_;
  propertyWordWidget* textStyleBar_ = nullptr;
  ZnTreeWidget* cartoonTree_ = nullptr;
  // The animation tree's selection shown in the current page's timeline.
  QMetaObject::Connection timelineLink_;
  std::unique_ptr<ZnCGXDataWidget> xdataPanel_;
  // The one effect editor, made afresh on each request.
  std::unique_ptr<ZnCGEffectCreater> effectCreater_;
  QProcess* help_ = nullptr;
  // Children of the window.
  ZnStudioPreview* preview_ = nullptr;
  ZnStudioProjects* projects_ = nullptr;
  ZnStudioOutput* output_ = nullptr;
  ZnStudioAccount* account_ = nullptr;
  ZnStudioLayerInsertion* layerInsertion_ = nullptr;
  bool closed_ = false;
  bool firstShow_ = true;
};
