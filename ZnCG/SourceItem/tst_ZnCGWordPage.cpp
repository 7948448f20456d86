// Text layers of a real page, rendered by the real text page under Xvfb.
#include "SourceItem/ZnCGWord.h"
#include "SourceItem/ZnWebEngineView.h"
#include "SourceItem/ZnXData.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "testsupport/ImageChecks.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using ZnCG_NS::CG_Update_Level;
using ZnCGTest::inkBounds;

namespace {

constexpr int kAnswerWaitMs = 15000;

// The picture the layer installed, as its stored form carries it.
QImage installedPicture(ZnCGWord& layer) {
  const QString latin1 = layer.ObjectToJsonImpl().value(QStringLiteral("raw_image")).toString();
  return QImage::fromData(latin1.toLatin1()).convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class tst_ZnCGWordPage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void editedTextRendersAtTheAnsweredSize();
  void styleChangeReachesThePicture();
  void layerDeletedBeforeTheAnswer();
  void newDataLayerShowsThePlaceholder();

 private:
  ZnWebEngineView* engine() const { return ZnCGGlobalSetting::instance().WebEngineView(); }

  std::unique_ptr<ZnCG> page_;
};

void tst_ZnCGWordPage::initTestCase() {
  ZnTest::PrepareAppDir(
      {QStringLiteral("ZnCGImageEngine"), QStringLiteral("zncg.db"), QStringLiteral("hlsl")});
  qRegisterMetaType<CG_Update_Level>("ZnCG_NS::CG_Update_Level");
  ZnRender::RenderDevice::SetBackendFactory([]() -> std::unique_ptr<ZnRender::RenderDevice> {
    return std::make_unique<ZnRender::RecordingDevice>();
  });
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(1920, 1080));
  QVERIFY(engine());
  engine()->initPage();
  page_.reset(ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("page")}));
  QVERIFY(page_);

  // The page is ready once it echoes content back for this page's id.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 60000) {
    QString answer;
    bool done = false;
    engine()->setContent(QStringLiteral("ready"));
    engine()->getContent(
        [&](const QString& html) {
          answer = html;
          done = true;
        },
        page_->GetPageId());
    QTRY_VERIFY_WITH_TIMEOUT(done, kAnswerWaitMs);
    if (answer == QStringLiteral("ready"))
      return;
    QTest::qWait(100);
  }
  QFAIL("the text page did not load");
}

void tst_ZnCGWordPage::cleanupTestCase() {
  page_.reset();
  ZnRender::RenderDevice::SetBackendFactory(nullptr);
}

void tst_ZnCGWordPage::editedTextRendersAtTheAnsweredSize() {
  auto* layer = qobject_cast<ZnCGWord*>(page_->AddCGItem(ZnCG_NS::CSoureType_Text));
  QVERIFY(layer);
  QSignalSpy spy(layer, &ZnCGSubItem::signalDataChanged);
  layer->SetWord2(QStringLiteral("<span style=\"font-size:40pt;color:#ff0000\">测试文字</span>"),
                  QSize(400, 100));
  QTRY_COMPARE_WITH_TIMEOUT(layer->GetNormalSize(), QSizeF(400, 100), kAnswerWaitMs);
  QVERIFY(spy.contains(QList<QVariant>{QVariant::fromValue(CG_Update_Level(258))}));
  QCOMPARE(layer->getTextureSize(), QSize(400, 100));

  const QImage picture = installedPicture(*layer);
  QCOMPARE(picture.size(), QSize(400, 100));
  const QRect ink = inkBounds(picture);
  QVERIFY2(!ink.isEmpty(), "the text must leave ink");
  QVERIFY(ink.left() < 20);    // left aligned
  QVERIFY(ink.width() > 150);  // four CJK glyphs at 40 pt
  QVERIFY(ink.right() < 399);
  QCOMPARE(qAlpha(picture.pixel(399, 99)), 0);  // a transparent ground
}

// A style change goes through the page's HTML and ends in a new picture:
// right alignment moves the ink to the right edge.
void tst_ZnCGWordPage::styleChangeReachesThePicture() {
  auto* layer = qobject_cast<ZnCGWord*>(page_->AddCGItem(ZnCG_NS::CSoureType_Text));
  QVERIFY(layer);
  layer->SetWord2(QStringLiteral("<span style=\"font-size:20pt\">AB</span>"), QSize(300, 60));
  QTRY_COMPARE_WITH_TIMEOUT(layer->GetNormalSize(), QSizeF(300, 60), kAnswerWaitMs);
  const QRect left = inkBounds(installedPicture(*layer));
  QVERIFY(!left.isEmpty() && left.left() < 30);

  QSignalSpy spy(layer, &ZnCGSubItem::signalDataChanged);
  layer->SetAlignment(Qt::AlignRight);
  QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), kAnswerWaitMs);
  const QRect right = inkBounds(installedPicture(*layer));
  QVERIFY2(right.right() > 270, qPrintable(QStringLiteral("ink ends at %1").arg(right.right())));

  spy.clear();
  layer->SetColor(QColor(0, 0, 255));
  QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), kAnswerWaitMs);
  QCOMPARE(spy.first().at(0).value<CG_Update_Level>(), CG_Update_Level(258));
  QVERIFY(!layer->GetWord().isEmpty());
  const QImage blue = installedPicture(*layer);
  const QRect ink = inkBounds(blue);
  int bluePixels = 0;
  for (int y = ink.top(); y <= ink.bottom(); ++y)
    for (int x = ink.left(); x <= ink.right(); ++x) {
      const QRgb p = blue.pixel(x, y);
      bluePixels += qAlpha(p) == 255 && qBlue(p) > 200 && qRed(p) < 50 ? 1 : 0;
    }
  QVERIFY(bluePixels > 20);
}

// The page stays open; the layer goes before the page answers.
void tst_ZnCGWordPage::layerDeletedBeforeTheAnswer() {
  ZnCGSubItem* item = page_->AddCGItem(ZnCG_NS::CSoureType_Text);
  auto* layer = qobject_cast<ZnCGWord*>(item);
  QVERIFY(layer);
  layer->SetWord2(QStringLiteral("gone"), QSize(100, 30));
  layer->SetBold(true);
  page_->DelCGItem(item);
  // A request after it shows that the page answered everything before.
  bool done = false;
  engine()->getContent([&](const QString&) { done = true; }, page_->GetPageId());
  QTRY_VERIFY_WITH_TIMEOUT(done, kAnswerWaitMs);
  QTest::qWait(50);
}

// A new data layer, set up as the editor makes one, has a format that holds
// only its style: it shows the placeholder of a data source in that style,
// not an empty picture.
void tst_ZnCGWordPage::newDataLayerShowsThePlaceholder() {
  auto* layer = qobject_cast<ZnXData*>(page_->AddCGItem(ZnCG_NS::CSoureType_XData));
  QVERIFY(layer);
  layer->SetFormat_Only(QString());
  layer->SetColor(QColor(0, 0, 255));
  layer->SetNormalSize(QSizeF(300, 60), true);
  layer->SetBondSize(20);
  layer->adaptOldText();
  QTRY_VERIFY_WITH_TIMEOUT(layer->GetWord().contains(QStringLiteral("zn-text")), kAnswerWaitMs);
  QVERIFY(!layer->GetWord().contains(QStringLiteral("##")));
  int bluePixels = 0;
  QTRY_VERIFY_WITH_TIMEOUT(
      [&] {
        const QImage picture = installedPicture(*layer);
        bluePixels = 0;
        for (int y = 0; y < picture.height(); ++y)
          for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            bluePixels += qAlpha(p) == 255 && qBlue(p) > 200 && qRed(p) < 50 ? 1 : 0;
          }
        return bluePixels > 100;
      }(),
      kAnswerWaitMs);
}

int main(int argc, char* argv[]) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_ZnCGWordPage test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGWordPage.moc"
