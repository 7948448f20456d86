/*
 * Runs the editor from the check for a second instance to the end of the event loop. RunEditor
 * installs the translations, builds the main window, shows the splash, offers the login and then
 * makes a new project or opens the file given as first argument, all before the window is shown.
 * Clean-up hangs on stack objects, so each return takes the splash, the window and the text page
 * down in reverse order of their declaration.
 */
#include "ZnEditorMain.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnEditorResources.h"
#include "ZnOnair_Studio.h"
#include "ZnSingleInstance.h"
#include "ZnSplashScreen.h"
#include "ZnWidget/ZnXWeiboDataLoginDlg.h"
#include "dialogs/ZnMsgDlg.h"
#include "requestData/ZnXWeiboDataLogin.h"

#include <ZnCG/SourceItem/ZnWebEngineView.h>
#include <ZnCG/ZnCGGlobalSetting.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QEventLoop>
#include <QStringList>
#include <QTranslator>

namespace {

constexpr int kSplashDurationMs = 3000;
constexpr int kSplashMinimumMs = 1000;
// A project named on the command line that cannot be opened.
constexpr int kExitProjectNotOpened = 1;

void logOutOfTheCloud() {
  ZnXWeiboDataLogin* account = ZnXWeiboDataLogin::instance();
  if (account && account->isLogin())
    account->logout();
}

// The text engine's page goes before the browser profile, which the
// application releases as it ends, on every way out of the editor.
struct TextPageRelease {
  ~TextPageRelease() {
    if (ZnWebEngineView* engine = ZnCGGlobalSetting::instance().WebEngineView())
      engine->releasePage();
  }
};

// The splash screen of this run, driven through the settings object for as
// long as it lives.
class SplashOwner {
 public:
  SplashOwner() : splash_(kSplashDurationMs) {
    if (ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance()) {
      settings->SetSplash(&splash_,
                          {[this] { splash_.start(); }, [this](int ms) { splash_.wait(ms); },
                           [this] { splash_.finish(); }});
    }
  }
  ~SplashOwner() {
    // The settings object outlives this one and its callbacks capture this object, so they have to
    // go before splash_ does.
    if (ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance())
      settings->SetSplash(nullptr, {});
  }
  SplashOwner(const SplashOwner&) = delete;
  SplashOwner& operator=(const SplashOwner&) = delete;

 private:
  ZnSplashScreen splash_;
};

}  // namespace

bool RunLoginDialog() {
  ZnXWeiboDataLoginDlg dialog(QApplication::desktop());
  // show() returns at once, so this loop holds the call, and the locals the lambdas refer to,
  // until the dialog is accepted or rejected.
  QEventLoop loop;
  bool loggedIn = false;
  QObject::connect(&dialog, &QDialog::accepted, &loop, [&] {
    loggedIn = true;
    loop.quit();
  });
  QObject::connect(&dialog, &QDialog::rejected, &loop, [&] {
    loggedIn = false;
    loop.quit();
  });
  dialog.show();
  loop.exec();
  return loggedIn;
}

int RunEditor(QApplication& app) {
  ZnSingleInstance single;
  if (!single.tryAcquire()) {
    ZnMsgDlg refusal(QStringLiteral("程序正在运行中,无法重复打开!"), 0);
    refusal.exec();
    return 0;
  }
  QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
  EnsureEditorResources();
  QTranslator widgetTexts;
  if (widgetTexts.load(QStringLiteral(":/Resources/qm/widgets.qm")))
    QApplication::installTranslator(&widgetTexts);
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral(":/Resources/qm/qt_zh_CN.qm")))
    QApplication::installTranslator(&qtTexts);

  // Declared before the window and so destroyed after it, on the early returns below as well.
  TextPageRelease textPage;
  ZnOnair_Studio window;
  if (window.isClosed())
    return 0;

  SplashOwner splash;
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  settings->StartSplash();
  const QStringList arguments = app.arguments();
  // The first argument is the program itself, so a file was given only from two on.
  const bool fileGiven = arguments.size() > 1;
  settings->WaitSplash(kSplashMinimumMs);
  settings->FinishSplash();

  // The answer is not used: the editor opens with or without a login.
  RunLoginDialog();
  window.AutoLogin();
  if (!fileGiven) {
    if (!window.NewProject()) {
      logOutOfTheCloud();
      return 0;
    }
  } else {
    if (!window.OpenCGFile(arguments.at(1))) {
      logOutOfTheCloud();
      return kExitProjectNotOpened;
    }
    // Adding pages marks the project as changed, so a project just opened is set back to
    // unchanged.
    settings->SetFileChanged(false);
  }
  window.showMaximizedWindow();
  return app.exec();
}
