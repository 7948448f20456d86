// The editor and the engine share one platform layer: a texture a page
// shares through the engine opens on a device the editor makes itself.
#include <SourceItem/ZnCGSingleImage.h>
#include <ZnCG.h>
#include <ZnCGGlobalSetting.h>

#include <platform/render/RenderDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QBuffer>
#include <QtTest>

#include <memory>

namespace {

// Larger than the 8x8 picture placed on it, so the page keeps an empty area to check and its size
// cannot be mistaken for the picture's.
const QSize kPageSize(64, 48);

// Encodes in memory through a QBuffer, so the layer is given PNG bytes and the test writes no
// picture file.
QByteArray pngOf(const QSize& size, QRgb colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

class tst_PlatformRegistry : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void pageTextureOpensOnTheEditorsDevice();
};

void tst_PlatformRegistry::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kPageSize);
}

void tst_PlatformRegistry::pageTextureOpensOnTheEditorsDevice() {
  std::unique_ptr<ZnRender::RenderDevice> editorDevice = ZnRender::RenderDevice::Create();
  if (!editorDevice)
    QSKIP("no OpenGL here");
  QCOMPARE(editorDevice->BackendName(), QStringLiteral("opengl"));

  std::unique_ptr<ZnCG> page(ZnCG::createCg(ZnCG_NS::CG_Common_Info{}));
  QVERIFY(page);
  auto* picture = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
  QVERIFY(picture);
  picture->SetImage(
      ZnCG_NS::CGImgInfo{QStringLiteral("red.png"), pngOf(QSize(8, 8), 0xffff0000), "png"});
  picture->setNormalPos(QPointF(10, 20));
  // Draws the page before its handle is taken; the pixels read back below depend on this pass.
  page->ProcessCore(0);

  ZnRender::TexturePtr opened = editorDevice->OpenSharedTexture(page->getSharedD3dHandle());
  QVERIFY2(opened, "the editor's device does not know the engine's shared handle");
  QCOMPARE(opened->Size(), kPageSize);
  QImage pixels;
  QVERIFY(editorDevice->ReadBack(opened.get(), &pixels));
  // The 8x8 picture at (10, 20) covers x 10 to 17 and y 20 to 27, so (14, 24) lies inside it and
  // must be opaque red, while (2, 2) lies outside and must be fully transparent.
  QCOMPARE(pixels.pixel(14, 24), 0xffff0000u);
  QCOMPARE(pixels.pixel(2, 2), 0u);
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_PlatformRegistry test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_PlatformRegistry.moc"
