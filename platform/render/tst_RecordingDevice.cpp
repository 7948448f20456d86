/*
 * Drives a RecordingDevice through its drawing calls, then compares what it logged: the call text,
 * the draws and the sprite batches. Each test builds its own device, so no log, uniform or
 * injected failure passes from one test to another. Textures are held by TexturePtr while the
 * drawing calls take raw pointers, and the checks compare those same pointers with the logged
 * ones.
 */
#include <platform/render/RecordingDevice.h>

#include <QtTest>

using namespace ZnRender;

// Qt Test runs each private slot as a separate test. A failed QVERIFY or QCOMPARE returns from
// that slot at once, so later lines may rely on the checks before them.
class tst_RecordingDevice : public QObject {
  Q_OBJECT

 private slots:
  void logsCallsAndUniformsPerDraw();
  void logsSpriteBatches();
  void sharedHandlesNameTextures();
  void injectedFailures();
};

void tst_RecordingDevice::logsCallsAndUniformsPerDraw() {
  RecordingDevice device;
  TexturePtr target = device.CreateTexture(QSize(64, 32), TextureUsage::RenderTarget, false);
  TexturePtr layer = device.CreateTexture(QSize(8, 8), TextureUsage::Dynamic, false);
  QVERIFY(target && layer);
  QVERIFY(device.WriteTexture(layer.get(), QImage(8, 8, QImage::Format_ARGB32)));
  QVERIFY(!device.WriteTexture(target.get(), QImage(8, 8, QImage::Format_ARGB32)));  // not dynamic

  QVERIFY(device.BeginScene(target.get()));
  device.Clear(0);
  device.BindTexture(0, layer.get(), SamplerState{});
  device.SetUniform("Scalar", 0.5f);
  device.SetUniform("AnimatorType", 3);
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, -0.5f, 0, 1};
  device.SetUniformMatrix("WVPMatrix", m);
  const Vertex quad[4] = {{-1, -1, 1, 0, 1}, {-1, 1, 1, 0, 0}, {1, -1, 1, 1, 1}, {1, 1, 1, 1, 0}};
  device.DrawQuad(quad);
  // Only Scalar is set again; the second draw still reports AnimatorType 3, while the first keeps
  // 0.5 because each draw holds the uniform values of its own moment.
  device.SetUniform("Scalar", 1.0f);
  device.DrawQuad(quad);
  device.EndScene();

  const QVector<RecordingDevice::Draw> draws = device.Draws();
  QCOMPARE(draws.size(), 2);
  QCOMPARE(draws[0].target, target.get());
  QCOMPARE(draws[0].textures.value(0), layer.get());
  QCOMPARE(draws[0].uniforms.value("Scalar").toFloat(), 0.5f);
  QCOMPARE(draws[1].uniforms.value("Scalar").toFloat(), 1.0f);
  QCOMPARE(draws[1].uniforms.value("AnimatorType").toInt(), 3);  // uniforms persist between draws
  const QVector<float> wvp = draws[0].uniforms.value("WVPMatrix").value<QVector<float>>();
  QCOMPARE(wvp.size(), 16);
  // Elements 12 and 13 of the array passed in were 0.25 and -0.5, so index 12 shows that the
  // matrix is logged flat and in the same order.
  QCOMPARE(wvp[12], 0.25f);
  QCOMPARE(draws[0].vertices[1].v, 0.0f);

  const QStringList calls = device.Calls();
  QVERIFY(calls.contains("Clear 0x00000000"));
  QVERIFY(calls.contains("SetUniform Scalar 0.5"));
  QCOMPARE(device.CountCalls("DrawQuad"), 2);
  // Draws() was called after EndScene, yet EndScene is still last: reading the draws adds nothing
  // to the call log.
  QCOMPARE(calls.last(), QStringLiteral("EndScene"));
}

void tst_RecordingDevice::logsSpriteBatches() {
  RecordingDevice device;
  TexturePtr target = device.CreateTexture(QSize(64, 32), TextureUsage::RenderTarget, false);
  TexturePtr sprite = device.CreateTexture(QSize(8, 8), TextureUsage::Dynamic, false);
  SpriteQuad quads[2];
  quads[0].corners[0] = QPointF(1, 2);
  quads[1].argb = 0x80FF0000;
  QVERIFY(device.BeginScene(target.get()));
  device.DrawSprites(sprite.get(), quads, 2, SpriteBlend::AddLight);
  device.EndScene();
  const QVector<RecordingDevice::SpriteBatch> batches = device.SpriteBatches();
  QCOMPARE(batches.size(), 1);
  QCOMPARE(batches[0].target, target.get());
  QCOMPARE(batches[0].texture, sprite.get());
  QCOMPARE(batches[0].blend, SpriteBlend::AddLight);
  QCOMPARE(batches[0].quads.size(), 2);
  QCOMPARE(batches[0].quads[0].corners[0], QPointF(1, 2));
  QCOMPARE(batches[0].quads[1].argb, 0x80FF0000u);
  QVERIFY(device.Calls().contains("DrawSprites 2 add"));
  device.ClearLog();
  QVERIFY(device.SpriteBatches().isEmpty());
}

void tst_RecordingDevice::sharedHandlesNameTextures() {
  RecordingDevice device;
  TexturePtr shared = device.CreateTexture(QSize(4, 4), TextureUsage::RenderTarget, true);
  TexturePtr plain = device.CreateTexture(QSize(4, 4), TextureUsage::RenderTarget, false);
  SharedHandle handle = device.GetSharedHandle(shared);
  QVERIFY(handle);
  QVERIFY(!device.GetSharedHandle(plain));
  QCOMPARE(device.OpenSharedTexture(handle), shared);
  // Drops the last reference. The handle must not keep the texture alive, so opening it again
  // yields null.
  shared.reset();
  QVERIFY(!device.OpenSharedTexture(handle));  // the texture is gone
}

void tst_RecordingDevice::injectedFailures() {
  RecordingDevice device;
  // The count is the number of calls let through first: with 1, the first CreateTexture succeeds
  // and the second returns null.
  device.FailOperation("CreateTexture", 1);
  QVERIFY(device.CreateTexture(QSize(4, 4), TextureUsage::Dynamic, false));
  QVERIFY(!device.CreateTexture(QSize(4, 4), TextureUsage::Dynamic, false));
  device.ClearFailures();
  QVERIFY(device.CreateTexture(QSize(4, 4), TextureUsage::Dynamic, false));
  // Injected failures are cleared by now, so this null comes from the zero width alone.
  QVERIFY(!device.CreateTexture(QSize(0, 4), TextureUsage::Dynamic, false));

  QString error;
  QVERIFY(device.CreateProgram("vs", "ps", &error));
  QVERIFY(!device.CreateProgram("", "ps", &error));
  QVERIFY(!error.isEmpty());

  TexturePtr target = device.CreateTexture(QSize(4, 4), TextureUsage::RenderTarget, false);
  QImage out;
  QVERIFY(device.ReadBack(target.get(), &out));
  QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
  QCOMPARE(out.size(), QSize(4, 4));
  // Without a count the very next call fails.
  device.FailOperation("ReadBack");
  QVERIFY(!device.ReadBack(target.get(), &out));
}

QTEST_APPLESS_MAIN(tst_RecordingDevice)
#include "tst_RecordingDevice.moc"
