// The main window's canvas as the window system shows it, read back from
// the screen rather than from the widgets: the compositor's picture where
// the scrolled canvas is, and the in-place text editor above that picture.
#include "ZnOnair_Studio.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/ZnCGWordWindow.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "canvas/zoomWidget.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// Generous: the editor's page loads slowly on a loaded machine.
constexpr int kWaitMs = 60000;

QImage onScreen(QWidget* widget, const QRect& rect) {
  const QPoint at = widget->mapToGlobal(rect.topLeft());
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, at.x(), at.y(), rect.width(), rect.height())
      .toImage();
}

bool isRed(QRgb c) {
  return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

bool isBlue(QRgb c) {
  return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
}

int count(const QImage& image, bool (*test)(QRgb)) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      n += test(image.pixel(x, y)) ? 1 : 0;
  }
  return n;
}

}  // namespace

class tst_ZnOnair_StudioOnScreen : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void previewFollowsTheScrolledCanvas();
  void textEditorShowsAboveThePreview();

 private:
  ZnCG* newProject(const QSize& size);
  QScrollArea* scrollArea() const;

  std::unique_ptr<ZnOnair_Studio> window_;
};

void tst_ZnOnair_StudioOnScreen::initTestCase() {
  ZnTest::PrepareAppDir({QStringLiteral("zncg.db"), QStringLiteral("hlsl"),
                         QStringLiteral("ZnCGImageEngine"), QStringLiteral("richTextEditor")});
  qputenv("ZN_DISCOVERY_ADDRESS", "127.0.0.1");
  // As the editor starts: a widget given a window of its own leaves its
  // siblings without one.
  QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
}

void tst_ZnOnair_StudioOnScreen::init() {
  window_ = std::make_unique<ZnOnair_Studio>();
  window_->resize(1280, 800);
  window_->show();
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void tst_ZnOnair_StudioOnScreen::cleanup() {
  window_.reset();
}

ZnCG* tst_ZnOnair_StudioOnScreen::newProject(const QSize& size) {
  window_->ResetProject();
  window_->SetProjectInfo(ProjectInfo{size, QStringLiteral("屏幕"), 25});
  ZnCG* page = window_->CreateCGInfo().cg;
  window_->zoomBar()->findChild<QComboBox*>()->setCurrentText(QStringLiteral("100%"));
  return page;
}

QScrollArea* tst_ZnOnair_StudioOnScreen::scrollArea() const {
  QWidget* widget = window_->canvas();
  while (widget && !qobject_cast<QScrollArea*>(widget))
    widget = widget->parentWidget();
  return qobject_cast<QScrollArea*>(widget);
}

// The page is red on its left half and blue on its right; at 100 % it is
// wider than the canvas's scroll area. Scrolled to the right end, the spot
// that showed red shows blue, and the picture stays inside the area.
void tst_ZnOnair_StudioOnScreen::previewFollowsTheScrolledCanvas() {
  ZnCG* page = newProject(QSize(1920, 1080));
  QVERIFY(page);
  CanvasFixture::AddPicture(page, QRectF(0, 0, 960, 1080), 0xFFFF0000);
  CanvasFixture::AddPicture(page, QRectF(960, 0, 960, 1080), 0xFF0000FF);
  QScrollArea* area = scrollArea();
  QVERIFY(area);
  QScrollBar* bar = area->horizontalScrollBar();
  QTRY_VERIFY(bar->maximum() > 1000);
  bar->setValue(0);
  QWidget* viewport = area->viewport();
  const QRect spot(90, 90, 20, 20);
  QTRY_COMPARE_WITH_TIMEOUT(count(onScreen(viewport, spot), isRed), 400, 20000);
  bar->setValue(bar->maximum());
  QTRY_COMPARE_WITH_TIMEOUT(count(onScreen(viewport, spot), isBlue), 400, 20000);
  const QRect right(viewport->width() + 1, 90, area->width() - viewport->width() - 1, 20);
  QCOMPARE(count(onScreen(viewport, right), isBlue), 0);
}

// A double click on a text layer opens the editor over it. The editor is
// opaque: over the red picture the compositor shows, its place on the
// screen is red no more, while around it the picture still shows.
void tst_ZnOnair_StudioOnScreen::textEditorShowsAboveThePreview() {
  ZnCG* page = newProject(QSize(640, 360));
  QVERIFY(page);
  CanvasFixture::AddPicture(page, QRectF(0, 0, 640, 360), 0xFFFF0000);
  auto* text = qobject_cast<ZnCGWord*>(
      CanvasFixture::AddLayer(page, ZnCG_NS::CSoureType_Text, QRectF(40, 40, 300, 120)));
  QVERIFY(text);
  text->SetWord(QStringLiteral("<p>text</p>"), false);
  ZnCGShowWidget* canvas = window_->canvas();
  const QRect layer(40, 40, 300, 120);
  QTRY_VERIFY_WITH_TIMEOUT(count(onScreen(canvas, layer), isRed) > 30000, 20000);
  const QPoint on(120, 100);
  CanvasFixture::DoubleClick(canvas, on);
  QTRY_VERIFY_WITH_TIMEOUT(canvas->getWordWindow()->isEditing(), kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(count(onScreen(canvas, layer), isRed), 0, kWaitMs);
  QCOMPARE(count(onScreen(canvas, QRect(400, 250, 40, 40)), isRed), 1600);
}

QTEST_MAIN(tst_ZnOnair_StudioOnScreen)
#include "tst_ZnOnair_StudioOnScreen.moc"
