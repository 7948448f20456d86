// The editor as an operator sees it on the screen of the gallery: every
// button shows what it is, nothing is cut off by the panel it sits in, every
// text reads against what it is drawn on, every picture a style sheet names
// is there, every window fits the screen; dialogs also with the rows they
// make at run time and their menus open. The test runs on a 1920x1080
// screen and again on a 1366x768 one.
#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "ZnOnair_StudioUi.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "testsupport/EditorTour.h"
#include "testsupport/WidgetLegibility.h"
#include "testsupport/XDataTestSupport.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

const QSize kPageSize(1920, 1080);

// The screen's work area: the main window fills it, as maximized.
QRect workArea() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

// Every problem on a line of its own, then the failure.
void expectLegible(QWidget* window, const QString& where) {
  QStringList problems;
  QTest::qWaitFor(
      [&] {
        problems = WidgetLegibility::Problems(window);
        return problems.isEmpty();
      },
      5000);
  for (const QString& problem : qAsConst(problems))
    qWarning().noquote() << problem;
  QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1: %2 problems").arg(where).arg(problems.size())));
}

}  // namespace

class tst_ZnOnair_StudioLook : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void mainWindowWithEachLayerKind_data();
  void mainWindowWithEachLayerKind();
  void eachDialog_data();
  void eachDialog();

 private:
  std::unique_ptr<ZnOnair_Studio> window_;
  ZnCG* page_ = nullptr;
};

void tst_ZnOnair_StudioLook::initTestCase() {
  qInfo("screen %dx%d", workArea().width(), workArea().height());
  ZnTest::PrepareAppDir({QStringLiteral("zncg.db"), QStringLiteral("hlsl"), QStringLiteral("qss"),
                         QStringLiteral("example"), QStringLiteral("ZnCGImageEngine"),
                         QStringLiteral("plg.png")});
  qputenv("ZN_DISCOVERY_ADDRESS", "127.0.0.1");
  ZnCGGlobalSetting::instance().setCGFileSize(kPageSize);
}

void tst_ZnOnair_StudioLook::init() {
  window_ = std::make_unique<ZnOnair_Studio>();
  window_->show();
  window_->SetProjectInfo({kPageSize, QStringLiteral("外观"), 25});
  page_ = window_->CreateCGInfo().cg;
  QVERIFY(page_);
  // A page name longer than the page list is wide.
  ZnCGManager::instance()->RenameCG(page_, QStringLiteral("晚间新闻第二节目下方字幕条"));
  ZnCGManager::instance()->SetCurIndex(ZnCGManager::instance()->IndexOf(page_));
  QTRY_COMPARE(ZnCGManager::instance()->GetCurCG(), page_);
}

void tst_ZnOnair_StudioLook::cleanup() {
  ZnTest::RemoveAllSources();
  ZnCGManager::instance()->removeAll();
  window_.reset();
}

void tst_ZnOnair_StudioLook::mainWindowWithEachLayerKind_data() {
  QTest::addColumn<int>("type");
  for (const EditorTour::LayerKind& kind : EditorTour::LayerKinds())
    QTest::newRow(kind.name) << int(kind.type);
}

void tst_ZnOnair_StudioLook::mainWindowWithEachLayerKind() {
  QFETCH(int, type);
  window_->setGeometry(workArea());
  QTRY_COMPARE(window_->geometry(), workArea());
  ZnCGSubItem* layer = CanvasFixture::AddLayer(page_, ZnCG_NS::CSoureType(type),
                                               QRectF(100, 100, 400, 120));
  QVERIFY(layer);
  CanvasFixture::Select(page_, {layer});
  QTabWidget* tabs = window_->form().m_uiTabWidget;
  for (int tab = 0; tab < tabs->count(); ++tab) {
    tabs->setCurrentIndex(tab);
    expectLegible(window_.get(), tabs->tabText(tab));
    if (QTest::currentTestFailed())
      return;
  }
}

void tst_ZnOnair_StudioLook::eachDialog_data() {
  QTest::addColumn<int>("dialog");
  QTest::addColumn<bool>("filled");
  const QVector<EditorTour::Dialog>& dialogs = EditorTour::Dialogs();
  for (int i = 0; i < dialogs.size(); ++i) {
    QTest::newRow(dialogs[i].name) << i << false;
    if (dialogs[i].fill)
      QTest::addRow("%s filled", dialogs[i].name) << i << true;
  }
}

void tst_ZnOnair_StudioLook::eachDialog() {
  QFETCH(int, dialog);
  QFETCH(bool, filled);
  const EditorTour::Dialog& tour = EditorTour::Dialogs().at(dialog);
  window_->setGeometry(workArea());
  QWidget* made = tour.make(window_.get(), page_);
  QVERIFY(made);
  std::unique_ptr<QWidget> owned(tour.ownedByWindow ? nullptr : made);
  made->show();
  QVERIFY(QTest::qWaitForWindowExposed(made));
  if (filled)
    QVERIFY(tour.fill(made));
  const QSize size = made->frameGeometry().size();
  QVERIFY2(size.width() <= workArea().width() && size.height() <= workArea().height(),
           qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
  expectLegible(made, QString::fromLatin1(tour.name));
  made->hide();
}

QTEST_MAIN(tst_ZnOnair_StudioLook)
#include "tst_ZnOnair_StudioLook.moc"
