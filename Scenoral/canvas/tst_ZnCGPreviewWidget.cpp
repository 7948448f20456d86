/*
 * Feeds a ZnCGPreviewWidget from a real page and checks the result by reading pixels back.
 * pageWithSquare() builds the page, its shared texture handle goes to the shown widget, and a
 * background may then be laid under it. grabComposed() is read in page pixels and
 * grabFramebuffer() in view pixels, so the same spot has two coordinates. The order matters: a
 * background given before a texture is dropped, and a new texture discards the background already
 * there. The page is declared ahead of the widget, so it is destroyed after it.
 */
#include "ZnCGPreviewWidget.h"
#include "testsupport/CanvasFixture.h"

#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QSize kPage(320, 180);

// The red square covers x 100 to 139 and y 50 to 89, so page pixel (120, 70) lies well inside it
// while (5, 5) and (10, 10) lie outside. Returns null when no page could be created.
std::unique_ptr<ZnCG> pageWithSquare() {
  std::unique_ptr<ZnCG> page(ZnCG::createCg(ZnCG_NS::CG_Common_Info()));
  if (!page)
    return page;
  auto* layer = static_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
  layer->SetImage(CanvasFixture::PngInfo(QSize(40, 40), 0xFFFF0000));
  layer->setNormalPos(QPointF(100, 50));
  page->ProcessCartoon();
  return page;
}

}  // namespace

class tst_ZnCGPreviewWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    // Runs before the first test creates a page, so that page pixels and kPage agree.
    ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  }
  void pageOverBackground();
  void nothingBeforeATexture();
  void newTextureDropsTheBackground();
  void pressEmitsClicked();
  void pageKeepsItsShapeInAnyView_data();
  void pageKeepsItsShapeInAnyView();
};

void tst_ZnCGPreviewWidget::pageOverBackground() {
  std::unique_ptr<ZnCG> page = pageWithSquare();
  QVERIFY(page);
  ZnCGPreviewWidget preview;
  preview.resize(160, 90);
  preview.show();
  QVERIFY(QTest::qWaitForWindowExposed(&preview));
  preview.setSharedTexture(kPage, page->getSharedD3dHandle());
  // Rows padded differently from the texture are copied row by row.
  QImage background(kPage, QImage::Format_RGB32);
  background.fill(QColor(0, 0, 255));
  preview.setBackgroundImage(background.copy(0, 0, 320, 180));
  preview.update();
  // update() merely schedules a paint, hence the polling; the reads below rely on this one having
  // succeeded.
  QTRY_COMPARE(QColor(preview.grabComposed().pixel(120, 70)), QColor(255, 0, 0));
  const QImage composed = preview.grabComposed();
  QCOMPARE(composed.size(), kPage);
  QCOMPARE(QColor(composed.pixel(10, 10)), QColor(0, 0, 255));
  // The page-sized picture is scaled into the view.
  const QImage shown = preview.grabFramebuffer();
  // The view is half the page size: page (120, 70) is shown at (60, 35), and view (5, 5) shows
  // page (10, 10).
  QCOMPARE(QColor(shown.pixel(60, 35)), QColor(255, 0, 0));
  QCOMPARE(QColor(shown.pixel(5, 5)), QColor(0, 0, 255));
}

void tst_ZnCGPreviewWidget::nothingBeforeATexture() {
  ZnCGPreviewWidget preview;
  // Without a texture the size is the invalid QSize, not 0 x 0.
  QCOMPARE(preview.previewSize(), QSize(-1, -1));
  preview.resize(50, 50);
  preview.show();
  QVERIFY(QTest::qWaitForWindowExposed(&preview));
  preview.update();
  QVERIFY(preview.grabComposed().isNull());
  preview.setBackgroundImage(QImage(kPage, QImage::Format_ARGB32));  // no page yet: ignored
  QVERIFY(preview.grabComposed().isNull());
}

void tst_ZnCGPreviewWidget::newTextureDropsTheBackground() {
  std::unique_ptr<ZnCG> page = pageWithSquare();
  ZnCGPreviewWidget preview;
  preview.resize(160, 90);
  preview.show();
  QVERIFY(QTest::qWaitForWindowExposed(&preview));
  preview.setSharedTexture(kPage, page->getSharedD3dHandle());
  QImage background(kPage, QImage::Format_ARGB32);
  background.fill(Qt::white);
  preview.setBackgroundImage(background);
  preview.repaint();
  QTRY_COMPARE(QColor(preview.grabComposed().pixel(5, 5)), QColor(Qt::white));
  // The same size and handle still count as a new texture.
  preview.setSharedTexture(kPage, page->getSharedD3dHandle());
  preview.repaint();
  // The page is transparent outside its square, so alpha 0 here means that no white is left under
  // it.
  QTRY_COMPARE(qAlpha(preview.grabComposed().pixel(5, 5)), 0);
  preview.releaseTextures();
  QVERIFY(preview.grabComposed().isNull());
}

void tst_ZnCGPreviewWidget::pressEmitsClicked() {
  ZnCGPreviewWidget preview;
  preview.resize(50, 50);
  preview.show();
  QVERIFY(QTest::qWaitForWindowExposed(&preview));
  QSignalSpy clicked(&preview, &CG_D3dWidget::signalClicked);
  QTest::mouseClick(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
  // The click sends a press and a release; a count of one shows that the release adds no second
  // signal.
  QCOMPARE(clicked.size(), 1);
}

void tst_ZnCGPreviewWidget::pageKeepsItsShapeInAnyView_data() {
  QTest::addColumn<QSize>("view");
  QTest::addColumn<QRect>("shown");
  // The smaller factor wins: 160/320 = 0.5 against 160/180. The page becomes 160 x 90, and the 70
  // spare rows split into 35 above and 35 below.
  QTest::newRow("taller view") << QSize(160, 160) << QRect(0, 35, 160, 90);
  QTest::newRow("wider view") << QSize(240, 90) << QRect(40, 0, 160, 90);
  QTest::newRow("same shape") << QSize(160, 90) << QRect(0, 0, 160, 90);
}

// The page stands centred at its own aspect ratio; the rest of the view is
// black bars.
void tst_ZnCGPreviewWidget::pageKeepsItsShapeInAnyView() {
  QFETCH(QSize, view);
  QFETCH(QRect, shown);
  std::unique_ptr<ZnCG> page = pageWithSquare();
  QVERIFY(page);
  ZnCGPreviewWidget preview;
  preview.resize(view);
  preview.show();
  QVERIFY(QTest::qWaitForWindowExposed(&preview));
  preview.setSharedTexture(kPage, page->getSharedD3dHandle());
  QImage background(kPage, QImage::Format_ARGB32);
  background.fill(QColor(0, 0, 255));
  preview.setBackgroundImage(background);
  preview.update();
  QTRY_COMPARE(QColor(preview.grabComposed().pixel(120, 70)), QColor(255, 0, 0));
  const QImage image = preview.grabFramebuffer();
  QCOMPARE(image.size(), view);
  // Edges may blend; everything a pixel away from them is one or the other.
  const QRect inside = shown.adjusted(1, 1, -1, -1);
  // For the taller view this demands black up to row 33 and from row 126, page colours in rows 36
  // to 123, and leaves the rows between unchecked.
  const QRect outside = shown.adjusted(-1, -1, 1, 1);
  // Counted over the whole image and compared once, so a failure reports how many pixels are off.
  int wrong = 0;
  for (int y = 0; y < view.height(); ++y) {
    for (int x = 0; x < view.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (!outside.contains(x, y))
        wrong += c != QColor(Qt::black);
      else if (inside.contains(x, y))
        wrong += c.blue() < 200 && c.red() < 200;
    }
  }
  QCOMPARE(wrong, 0);
  // The page's square at (100, 50) stands where the page does, at half size.
  QCOMPARE(QColor(image.pixel(shown.topLeft() + QPoint(60, 35))), QColor(255, 0, 0));
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_ZnCGPreviewWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGPreviewWidget.moc"
