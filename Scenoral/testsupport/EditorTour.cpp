/*
 * Two tables describe a tour of the editor: one lists layer kinds to select, the other lists
 * dialogs together with the functions that make them. A caller runs an entry's make with the
 * window and its page, shows the widget it gets, and then runs fill if the entry has one. The fill
 * functions need a shown widget because they wait for a folder listing or for a menu to appear on
 * screen. Both tables are built on first use and handed out by reference.
 */
#include "EditorTour.h"

#include "ZnOnair_Studio.h"
#include "ZnStudioOutput.h"
#include "ZnWidget/ZnCGXDataWidget.h"
#include "ZnWidget/ZnDeviceConnectDlg.h"
#include "ZnWidget/ZnEasySubtitlesDlg.h"
#include "ZnWidget/ZnLinkSetDlg.h"
#include "ZnWidget/ZnPreseeDlg.h"
#include "ZnWidget/ZnSubtitlesSetDlg.h"
#include "ZnWidget/ZnXDataSetDlg.h"
#include "ZnWidget/ZnXDataTemplateDlg.h"
#include "ZnWidget/ZnXMicroLiveDataLoadDlg.h"
#include "ZnWidget/ZnXWeatherDataSetDlg.h"
#include "ZnWidget/ZnXWeiboDataLoadDlg.h"
#include "ZnWidget/ZnXWeiboDataLoginDlg.h"
#include "canvas/ZnScreenClipingDlg.h"
#include "core/ZnConfig.h"
#include "core/ZnXDataSourceInfo.h"
#include "dialogs/ZnCGAboutDlg.h"
#include "dialogs/ZnCGSetDlg.h"
#include "dialogs/ZnMsgDlg.h"
#include "dialogs/ZnProSetDlg.h"
#include "dialogs/ZnTextEdit.h"
#include "effecteditor/ZnCGEffectCreater.h"
#include "library/ZnCGTemplateDlg.h"
#include "library/ZnClipingDlg.h"
#include "panels/wordartWidget.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>
#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <platform/AppDir.h>

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace EditorTour {

namespace {

// The longest wait, in milliseconds, for the first row of a folder. Qt's file system model gathers
// entries in the background, so the rows come some time after the dialog is made.
constexpr int kListingMs = 5000;

// Qt's own file dialog, as the editor opens it over `parent`, in the
// application folder so that it lists something.
QFileDialog* fileDialog(QWidget* parent, const QString& title, const QString& filter,
                        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen) {
  auto* dialog = new QFileDialog(parent, title, ZnPlatform::AppDir(), filter);
  // With a native dialog there would be no Qt item views inside this widget, and listFiles finds
  // its view by searching the dialog's children.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  return dialog;
}

// The folder listed, its first row chosen.
bool listFiles(QWidget* made) {
  // The cast is not checked, so this function belongs only to entries whose make returns a
  // QFileDialog.
  auto* dialog = static_cast<QFileDialog*>(made);
  // QFileDialog holds a detail view and a list view under these object names. The one that matches
  // the current view mode is used, so that the row is chosen where it can be seen.
  const QString name = dialog->viewMode() == QFileDialog::Detail ? QStringLiteral("treeView")
                                                                 : QStringLiteral("listView");
  auto* view = dialog->findChild<QAbstractItemView*>(name);
  if (!view || !view->model())
    return false;
  // Rows are counted under the view's root index, which stands for the folder shown; the top of
  // the model is the root of the file system. The wait keeps the event loop running, which the
  // model needs to deliver its rows. A folder that lists nothing ends in false after the full
  // wait.
  if (!QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) > 0; },
                       kListingMs))
    return false;
  view->setCurrentIndex(view->model()->index(0, 0, view->rootIndex()));
  return true;
}

// A blank source with a column and a row, and the menu of the add button
// open below it.
bool fillDataSources(QWidget* made) {
  auto* panel = static_cast<ZnCGXDataWidget*>(made);
  // The source is added before the column and the row, since neither slot is told which source to
  // extend.
  panel->addXDataSource(QStringLiteral("赛事比分"), QString(), XDataBlank, QString(), QString());
  panel->slotAddTextColum();
  panel->slotAddRow();
  QPushButton* add = panel->m_uiAddXData;
  // popup() returns at once, whereas exec() would hold the tour until the menu closed. The point
  // (0, height) is the button's lower left corner, mapped because popup() takes screen
  // coordinates.
  panel->addMenu()->popup(add->mapToGlobal(QPoint(0, add->height())));
  // The menu is a window of its own, so the result tells whether it came up, not whether the panel
  // did.
  return QTest::qWaitForWindowExposed(panel->addMenu());
}

}  // namespace

const QVector<LayerKind>& LayerKinds() {
  // Built once, on the first call, so the reference stays valid for later callers.
  static const QVector<LayerKind> kinds = {
      {"picture", ZnCG_NS::CSoureType_Image, "图片"},
      {"text", ZnCG_NS::CSoureType_Text, "文字"},
      {"sequence", ZnCG_NS::CSoureType_ImageSerise, "图片序列"},
      {"gif", ZnCG_NS::CSoureType_Gif, "动态图片"},
      {"movie", ZnCG_NS::CSoureType_Movie, "本地视频"},
      {"channel", ZnCG_NS::CSoureType_Channel, "通道"},
      {"timer", ZnCG_NS::CSoureType_Timer, "计时器"},
      {"clock", ZnCG_NS::CSoureType_Clock, "时钟"},
      {"data", ZnCG_NS::CSoureType_XData, "数据"},
  };
  return kinds;
}

const QVector<Dialog>& Dialogs() {
  using W = ZnOnair_Studio;
  // Building the table makes no dialogs: a widget comes into being when its make is called, and
  // most entries make a new one per call. An entry that stops after make keeps the defaults of the
  // struct, which are owned by the caller and nothing to fill.
  static const QVector<Dialog> dialogs = {
      {"template library", [](W*, ZnCG*) -> QWidget* { return new ZnCGTemplateDlg; }},
      {"settings", [](W* w, ZnCG*) -> QWidget* { return new ZnCGSetDlg(w); }},
      {"projects at start",
       [](W*, ZnCG*) -> QWidget* { return new ZnProSetDlg(ZnProSetDlg::ModeStartUp, nullptr); }},
      {"recent projects",
       [](W*, ZnCG*) -> QWidget* {
         // Listed only: the dialog opens none of them.
         AddRecentFile(QDir::home().filePath(QStringLiteral("CG工程/体育快讯.zn")));
         // Both files are added before the dialog is constructed. In table order "projects at
         // start" is made earlier with the same arguments, so that entry comes before these two
         // additions.
         AddRecentFile(QDir::home().filePath(QStringLiteral("CG工程/晚间新闻.zn")));
         return new ZnProSetDlg(ZnProSetDlg::ModeStartUp, nullptr);
       }},
      {"new project",
       [](W*, ZnCG*) -> QWidget* { return new ZnProSetDlg(ZnProSetDlg::ModeNewProject, nullptr); }},
      {"effect editor", [](W*, ZnCG*) -> QWidget* { return new ZnCGEffectCreater; }},
      {"data sources", [](W*, ZnCG*) -> QWidget* { return new ZnCGXDataWidget; }, false,
       fillDataSources},
      {"picture file",
       [](W* w, ZnCG*) -> QWidget* {
         // The window is the parent, so a dialog the caller has not deleted goes with the window.
         return fileDialog(w, QStringLiteral("打开图片文件"),
                           QStringLiteral("图片文件(*.png *.jpg *.bmp)"));
       },
       false, listFiles},
      {"save as",
       [](W* w, ZnCG*) -> QWidget* {
         // Save mode changes the dialog's purpose but not its views, so listFiles serves here as
         // well.
         return fileDialog(w, QStringLiteral("另存为"), QStringLiteral("CG文件(*.zn)"),
                           QFileDialog::AcceptSave);
       },
       false, listFiles},
      {"workbook file",
       [](W*, ZnCG*) -> QWidget* {
         // Over the source dialog that opens it; gone with it.
         auto* source = new ZnXDataSetDlg(XDataCsv, QString(), QString());
         QFileDialog* dialog =
             fileDialog(source, QStringLiteral("选择文件"), QStringLiteral("CSV(逗号分隔)(*.csv)"));
         // The caller receives just the file dialog, so this connection is what frees its parent.
         // The deletion is deferred because destroyed is emitted while the dialog is still being
         // torn down as a child of source; deleting source right there would delete the dialog a
         // second time.
         QObject::connect(dialog, &QObject::destroyed, source, &QObject::deleteLater);
         return dialog;
       },
       false, listFiles},
      {"blank source",
       [](W*, ZnCG*) -> QWidget* { return new ZnXDataSetDlg(0, QString(), QString()); }},
      {"workbook source",
       [](W*, ZnCG*) -> QWidget* { return new ZnXDataSetDlg(1, QString(), QString()); }},
      {"feed source",
       [](W*, ZnCG*) -> QWidget* { return new ZnXDataSetDlg(3, QString(), QString()); }},
      {"weather source",
       [](W*, ZnCG*) -> QWidget* { return new ZnXWeatherDataSetDlg(6, QString(), QString()); }},
      {"microblog source",
       [](W*, ZnCG*) -> QWidget* {
         return new ZnXWeiboDataLoadDlg(QString(), QString(), QString());
       }},
      {"live comments source",
       [](W*, ZnCG*) -> QWidget* { return new ZnXMicroLiveDataLoadDlg(QString(), QString()); }},
      {"comment templates", [](W*, ZnCG*) -> QWidget* { return new ZnXDataTemplateDlg; }},
      {"cloud login", [](W*, ZnCG*) -> QWidget* { return new ZnXWeiboDataLoginDlg; }},
      {"simple subtitles", [](W* w, ZnCG*) -> QWidget* { return w->output()->easySubtitles(); }, true},
      {"subtitle settings",
       [](W*, ZnCG* page) -> QWidget* {
         // The dialog needs a text layer to work on, so each call adds one to the page. The cast
         // relies on this source type giving a ZnCGWord.
         auto* layer = static_cast<ZnCGWord*>(page->AddCGItem(ZnCG_NS::CSoureType_Text));
         return new ZnSubtitlesSetDlg(layer, page);
       }},
      {"subtitle preview", [](W*, ZnCG*) -> QWidget* { return new ZnPreseeDlg; }},
      {"IP link", [](W*, ZnCG*) -> QWidget* { return new ZnLinkSetDlg; }},
      {"SDI devices", [](W*, ZnCG*) -> QWidget* { return new ZnDeviceConnectDlg; }},
      {"about", [](W*, ZnCG*) -> QWidget* { return new ZnCGAboutDlg; }},
      {"message",
       [](W*, ZnCG*) -> QWidget* { return new ZnMsgDlg(QStringLiteral("是否保存当前工程？"), 2); }},
      {"text entry", [](W*, ZnCG*) -> QWidget* { return new ZnTextEdit(QStringLiteral("标题1")); }},
      {"word art",
       [](W*, ZnCG* page) -> QWidget* {
         auto* layer = static_cast<ZnCGWord*>(page->AddCGItem(ZnCG_NS::CSoureType_Text));
         auto* dialog = new wordartWidget;
         // This widget is constructed without arguments, so the page and then the layer reach it
         // through setters before the caller shows it.
         dialog->setCG(page);
         dialog->setLayers({layer});
         return dialog;
       }},
      {"channel crop", [](W*, ZnCG*) -> QWidget* { return new ZnClipingDlg; }},
      {"screen crop", [](W*, ZnCG* page) -> QWidget* { return new ZnScreenClipingDlg(page); }},
  };
  return dialogs;
}

}  // namespace EditorTour
