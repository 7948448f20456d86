// The real text page under Xvfb: it must answer at once and really paint.
#include "SourceItem/ZnWebEngineView.h"

#include <TestAppDir.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QtTest>

namespace {

const QString kId = QStringLiteral("42");

QRect inkBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) > 0) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

QString pngDataUrl(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}  // namespace

class tst_ZnCGImageEnginePage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void rendersTextAtTheAskedSize();
  void alignmentMovesTheInk();
  void styleCommandsRewriteTheWholeContent();
  void storedHtmlCannotRunScript();
  void headersOfATemplate();
  void rowPictureDecodedAtOnce();
  void cleanupTestCase();

 private:
  QString content();
  QImage picture(const QString& html, const QSize& size);
  QImage rowPicture(const QString& rowTemplate, const QString& rowJson, const QSize& size);

  ZnWebEngineView* engine_ = nullptr;
};

void tst_ZnCGImageEnginePage::initTestCase() {
  ZnTest::PrepareAppDir({QStringLiteral("ZnCGImageEngine")});
  engine_ = new ZnWebEngineView();
  engine_->addCgId(kId);
  engine_->initPage();
  // The page is ready once it echoes content back.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 60000) {
    engine_->setContent(QStringLiteral("ready"));
    if (content() == QStringLiteral("ready")) return;
    QTest::qWait(100);
  }
  QFAIL("the text page did not load");
}

void tst_ZnCGImageEnginePage::cleanupTestCase() {
  delete engine_;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString tst_ZnCGImageEnginePage::content() {
  QString answer;
  bool done = false;
  engine_->getContent([&](const QString& html) { answer = html; done = true; }, kId);
  [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
  return answer;
}

QImage tst_ZnCGImageEnginePage::picture(const QString& html, const QSize& size) {
  QImage image;
  bool done = false;
  engine_->getPixmapBySize(html, size, [&](QImage i) { image = i; done = true; }, kId);
  [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
  return image.convertToFormat(QImage::Format_ARGB32);
}

QImage tst_ZnCGImageEnginePage::rowPicture(const QString& rowTemplate, const QString& rowJson, const QSize& size) {
  QImage image;
  bool done = false;
  engine_->getPixmaps(rowTemplate, rowJson, 0, size.width(), size.height(), 0, 1,
                      [&](QImage i) { image = i; done = true; }, kId);
  [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
  return image.convertToFormat(QImage::Format_ARGB32);
}

void tst_ZnCGImageEnginePage::rendersTextAtTheAskedSize() {
  engine_->setAlignment(Qt::AlignLeft);
  const QImage image = picture(QStringLiteral("<span style=\"font-size:40pt;color:#ff0000\">测试文字</span>"),
                               QSize(400, 100));
  QCOMPARE(image.size(), QSize(400, 100));
  const QRect ink = inkBounds(image);
  QVERIFY2(!ink.isEmpty(), "the text must leave ink");
  QVERIFY(ink.left() < 20);
  QVERIFY(ink.width() > 150);  // four CJK glyphs at 40pt, never empty boxes of nothing
  // Red text on a transparent ground.
  int red = 0;
  for (int y = ink.top(); y <= ink.bottom(); ++y)
    for (int x = ink.left(); x <= ink.right(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255 && qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 50) ++red;
  QVERIFY(red > 200);
}

void tst_ZnCGImageEnginePage::alignmentMovesTheInk() {
  const QString html = QStringLiteral("<span style=\"font-size:20pt\">AB</span>");
  engine_->setAlignment(Qt::AlignRight);
  const QRect right = inkBounds(picture(html, QSize(300, 60)));
  engine_->setAlignment(Qt::AlignLeft);
  const QRect left = inkBounds(picture(html, QSize(300, 60)));
  QVERIFY(!left.isEmpty() && !right.isEmpty());
  QVERIFY(left.left() < 30);
  QVERIFY(right.right() > 270);
}

void tst_ZnCGImageEnginePage::styleCommandsRewriteTheWholeContent() {
  engine_->setContent(QStringLiteral("<b>a</b><span style=\"font-weight:bold\">b</span>c"));
  engine_->setBold(false);
  engine_->setColor(QColor(0, 255, 0));
  const QString html = content();
  QVERIFY2(!html.contains(QStringLiteral("<b>")), qPrintable(html));
  QVERIFY(html.contains(QStringLiteral("font-weight: normal")));
  QVERIFY(html.contains(QStringLiteral("color: rgb(0, 255, 0)")) || html.contains(QStringLiteral("#00ff00")));
  // Feeding the answer back keeps the style.
  engine_->setContent(html);
  QCOMPARE(content(), html);
}

void tst_ZnCGImageEnginePage::storedHtmlCannotRunScript() {
  engine_->setContent(QStringLiteral(
      "<img src=\"x\" onerror=\"document.getElementById('content').textContent='pwned'\">"
      "<script>document.getElementById('content').textContent='pwned'</script>"
      "<a href=\"javascript:alert(1)\">ok</a>"));
  QTest::qWait(300);  // long enough for a failed picture load to fire its handler
  const QString html = content();
  QVERIFY2(!html.contains(QStringLiteral("pwned")), qPrintable(html));
  QVERIFY(!html.contains(QStringLiteral("onerror")));
  QVERIFY(!html.contains(QStringLiteral("<script")));
  QVERIFY(!html.contains(QStringLiteral("javascript:")));
  QVERIFY(html.contains(QStringLiteral("ok")));
}

void tst_ZnCGImageEnginePage::headersOfATemplate() {
  engine_->setContent(QStringLiteral("##姓名## 说 ##内容##"));
  QStringList headers;
  bool done = false;
  engine_->getHeaders([&](const QStringList& h) { headers = h; done = true; }, kId);
  QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
  QCOMPARE(headers, (QStringList{QStringLiteral("姓名"), QStringLiteral("内容")}));
}

void tst_ZnCGImageEnginePage::rowPictureDecodedAtOnce() {
  QImage blue(20, 20, QImage::Format_ARGB32);
  blue.fill(QColor(0, 0, 255));
  const QString row = QStringLiteral("{\"##图##\":\"%1\",\"##名##\":\"x\"}").arg(pngDataUrl(blue));
  const QImage image = rowPicture(QStringLiteral("##图##"), row, QSize(60, 40));
  QCOMPARE(image.size(), QSize(60, 40));
  const QRect ink = inkBounds(image);
  QVERIFY2(!ink.isEmpty(), "a picture given as a data URL is painted in the same answer");
  QCOMPARE(qBlue(image.pixel(ink.center())), 255);
  QCOMPARE(qAlpha(image.pixel(ink.center())), 255);
}

int main(int argc, char* argv[]) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_ZnCGImageEnginePage test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGImageEnginePage.moc"
