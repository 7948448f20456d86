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
    ZnCGGlobalSetting::instance().setCGFileSize(kPage);
  }
  void pageOverBackground();
  void nothingBeforeATexture();
  void newTextureDropsTheBackground();
  void pressEmitsClicked();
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
  QTRY_COMPARE(QColor(preview.grabComposed().pixel(120, 70)), QColor(255, 0, 0));
  const QImage composed = preview.grabComposed();
  QCOMPARE(composed.size(), kPage);
  QCOMPARE(QColor(composed.pixel(10, 10)), QColor(0, 0, 255));
  // The page-sized picture is scaled into the view.
  const QImage shown = preview.grabFramebuffer();
  QCOMPARE(QColor(shown.pixel(60, 35)), QColor(255, 0, 0));
  QCOMPARE(QColor(shown.pixel(5, 5)), QColor(0, 0, 255));
}

void tst_ZnCGPreviewWidget::nothingBeforeATexture() {
  ZnCGPreviewWidget preview;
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
  preview.setSharedTexture(kPage, page->getSharedD3dHandle());
  preview.repaint();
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
  QCOMPARE(clicked.size(), 1);
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_ZnCGPreviewWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGPreviewWidget.moc"
