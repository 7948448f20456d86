/*
 * Plays real pages through the SDI runner onto a virtual card and reads the outcome from the
 * page's send state, the card's log and the texts of the answered dialogs. Start and Stop take
 * effect before they return, so their results are compared at once; frames and failures come from
 * other threads and are waited for with QTRY. Runner and manager live for the whole run, while
 * init and cleanup renew pages, settings and log, stopping the output before the pages are
 * deleted.
 */
#include "SDIOutput/DeckLinkDeviceManager.h"
#include "SDIOutput/SDI_CG_Runner.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"

#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/render/RecordingDevice.h>
#include <platform/sdi/VirtualCardConfig.h>
#include <platform/sdi/VirtualCardLog.h>
#include <platform/testsupport/SimulatedFrameClock.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using ZnSdi::VirtualCardConfig;
using ZnSdi::VirtualCardLog;

namespace {

const QSize kPageSize(192, 108);
constexpr int kPalIndex = 6;   // 720 x 576, 25 frames a second
constexpr int kPalpIndex = 7;  // 720 x 576, 50 frames a second
constexpr int kHp60Index = 5;  // 1280 x 720, 60 frames a second
const QString kFailedText = QStringLiteral("SDI输出失败,当前CG页已停止输出!");

using PagePtr = std::unique_ptr<ZnCG>;

// A page whose left half is an opaque red picture; the rest is transparent.
PagePtr redLeftHalfPage(const QString& name) {
  ZnCG_NS::CG_Common_Info info;
  info.index = 1;
  info.frameRate = 25;
  info.name = name;
  PagePtr page(ZnCG::createCg(info));
  if (!page)
    return page;
  // A 96 x 108 picture on a 192 x 108 page. Scaled to a frame 720 wide, its edge lands at 96 * 720
  // / 192 = 360, which the pixel checks rely on.
  QImage picture(kPageSize.width() / 2, kPageSize.height(), QImage::Format_ARGB32);
  picture.fill(0xFFFF0000);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
  layer->SetImage(ZnCG_NS::CGImgInfo{"red.png", png, "PNG"});
  layer->setNormalPos(QPointF(0, 0));
  return page;
}

VirtualCardConfig card(bool paced = true) {
  VirtualCardConfig config;
  config.cards = QStringList{"Card A"};
  config.paced = paced;
  return config;
}

// The send states a page goes through, in order.
struct SendLog {
  explicit SendLog(ZnCG* page) {
    // scope is the connection's context, so the connection ends with this log even if the page
    // lives on. Both are on the GUI thread, so the state is read during the signal and a quick off
    // and on is not lost.
    QObject::connect(page, &ZnCG::signalDataChanged, &scope, [this, page](int level) {
      if (level & ZnCG_NS::CG_Update_SendStatus)
        states << page->GetSend();
    });
  }
  QObject scope;
  QList<int> states;
};

// value() gives an empty string for index -1, so this is false when the card has not been called
// at all.
bool outputDisabledLast() {
  return VirtualCardLog::instance().Calls().value(VirtualCardLog::instance().Calls().size() - 1) ==
         QStringLiteral("DisableVideoOutput() -> 0");
}

}  // namespace

class tst_SDI_CG_Runner : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void refusedModeLeavesThePageOff();
  void framesShowThePageOverWhiteAtTheModesSize();
  void rendersAtTheModesRate_data();
  void rendersAtTheModesRate();
  void framesMeetTheirSlotsOnTheCardsClock_data();
  void framesMeetTheirSlotsOnTheCardsClock();
  void stalledCardHoldsAtMost21Frames();
  void anotherPageTakesOverWithoutTheOutputGoingOff();
  void stopOnlyForThePageOnAir();
  void cardThatTakesNothingTakesThePageOff();
  void privatePageThatCannotBeMadeTakesThePageOff();
  void closingThePageOnAirStopsTheOutput();

 private:
  SDI_CG_Runner* runner() { return SDI_CG_Runner::instance(); }
  DeckLinkDeviceManager* manager() { return DeckLinkDeviceManager::instance(); }

  ZnMsgDlgAnswerer* answerer_ = nullptr;
  PagePtr pageA_;
  PagePtr pageB_;
};

void tst_SDI_CG_Runner::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kPageSize);
  ZnCGEditGlobalSetting::instance()->SetCGFps(25);
  // Comes before the first runner() and manager() calls so that the card list holds Card A when
  // the manager is made.
  VirtualCardConfig::SetOverride(card());
  QVERIFY(runner());
  QVERIFY(manager()->SelectDevice(0));
  answerer_ = new ZnMsgDlgAnswerer(this);
  VirtualCardLog::instance().SetKeepLastFrame(true);
}

void tst_SDI_CG_Runner::init() {
  VirtualCardConfig::SetOverride(card());
  VirtualCardLog::instance().Clear();
  answerer_->Clear();
  manager()->SetModeIndex(kPalIndex);
  pageA_ = redLeftHalfPage("A");
  pageB_ = redLeftHalfPage("B");
  QVERIFY(pageA_ && pageB_);
}

void tst_SDI_CG_Runner::cleanup() {
  // The order matters. The stalled card is let go first so the output thread can finish, the stop
  // then ends rendering, and after that the usual render devices come back and the pages are
  // deleted.
  VirtualCardLog::instance().HoldDisplay(false);
  runner()->Stop(runner()->GetCurrentCG());
  ZnRender::RenderDevice::SetBackendFactory({});
  pageA_.reset();
  pageB_.reset();
}

void tst_SDI_CG_Runner::refusedModeLeavesThePageOff() {
  VirtualCardConfig config = card();
  QVERIFY(config.Apply("modes", "Hp25"));
  VirtualCardConfig::SetOverride(config);
  runner()->Start(pageA_.get());
  // No waiting: the card has already refused pal, the mode set in init, when Start returns, so the
  // page must not have been put on air.
  QCOMPARE(answerer_->Texts(), QStringList{"发布失败,当前输出卡不支持选定的分辨率或帧率!"});
  QCOMPARE(runner()->GetCurrentCG(), nullptr);
  QCOMPARE(pageA_->GetSend(), ZnCG_NS::SendNone);
  QVERIFY(!runner()->isRunning());
  QVERIFY(!manager()->isRunning());
}

void tst_SDI_CG_Runner::framesShowThePageOverWhiteAtTheModesSize() {
  runner()->Start(pageA_.get());
  QCOMPARE(runner()->GetCurrentCG(), pageA_.get());
  QCOMPARE(pageA_->GetSend(), ZnCG_NS::SendOnAirSdi);
  QTRY_VERIFY_WITH_TIMEOUT(VirtualCardLog::instance().FramesShown() >= 3, 30000);
  for (const auto& frame : VirtualCardLog::instance().Frames()) {
    QCOMPARE(QSize(frame.width, frame.height), QSize(720, 576));
    QCOMPARE(frame.rowBytes, 720 * 4);
    QCOMPARE(frame.byteSize, qint64(720 * 4 * 576));
  }
  // The page is stretched to the frame: its left half, red, covers the
  // frame's left half; its transparent part shows white. Every pixel is
  // opaque.
  const QImage shown = VirtualCardLog::instance().LastFrame();
  // Top, middle and bottom row. 350 and 370 lie ten pixels either side of the edge at 360, clear
  // of blending the scaling may cause there.
  for (int y : {0, 288, 575}) {
    QCOMPARE(shown.pixel(0, y), 0xFFFF0000u);
    QCOMPARE(shown.pixel(350, y), 0xFFFF0000u);
    QCOMPARE(shown.pixel(370, y), 0xFFFFFFFFu);
    QCOMPARE(shown.pixel(719, y), 0xFFFFFFFFu);
  }
  runner()->Stop(pageA_.get());
  QCOMPARE(pageA_->GetSend(), ZnCG_NS::SendNone);
  QCOMPARE(runner()->GetCurrentCG(), nullptr);
  QVERIFY(outputDisabledLast());
  QVERIFY(answerer_->Texts().isEmpty());
}

void tst_SDI_CG_Runner::rendersAtTheModesRate_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("periodMs");
  QTest::newRow("pal, 25 a second") << kPalIndex << 40;
  QTest::newRow("palp, 50 a second") << kPalpIndex << 20;
}

void tst_SDI_CG_Runner::rendersAtTheModesRate() {
  QFETCH(int, mode);
  QFETCH(int, periodMs);
  // The stalled card keeps every frame in the queue, so the queue counts
  // the renderer's frames as they come.
  manager()->SetModeIndex(mode);
  VirtualCardLog::instance().HoldDisplay(true);
  runner()->Start(pageA_.get());
  QTRY_VERIFY_WITH_TIMEOUT(manager()->QueuedFrames() >= 1, 30000);
  const int first = manager()->QueuedFrames();
  QElapsedTimer timer;
  timer.start();
  QTRY_COMPARE_WITH_TIMEOUT(manager()->QueuedFrames(), DeckLinkDeviceManager::kMaxQueuedFrames,
                            30000);
  // Never faster than the mode; seeing the first frame late (a busy
  // machine) shortens the span, so five periods are allowed for that.
  const int frames = DeckLinkDeviceManager::kMaxQueuedFrames - first;
  // A lower bound alone. If one frame was waiting at the first look, 20 more follow, and at 25 a
  // second they must take at least (20 - 5) * 40 = 600 ms. The allowance also covers the start,
  // where the pacer, running four frames ahead, gives the first frames without a wait.
  QVERIFY2(timer.elapsed() >= qint64(frames - 5) * periodMs,
           qPrintable(QString::number(timer.elapsed())));
}

void tst_SDI_CG_Runner::framesMeetTheirSlotsOnTheCardsClock_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("fps");
  QTest::newRow("pal, 25") << kPalIndex << 25;
  QTest::newRow("palp, 50") << kPalpIndex << 50;
  // The one rate here whose period is not a whole number of nanoseconds: 1000000000 / 60 is about
  // 16666666.67.
  QTest::newRow("hp60, 60") << kHp60Index << 60;
}

void tst_SDI_CG_Runner::framesMeetTheirSlotsOnTheCardsClock() {
  QFETCH(int, mode);
  QFETCH(int, fps);
  // Time on this clock moves only while both the renderer and the card's
  // thread wait on it: rendering takes no time, so every frame must reach
  // the card before its slot, however busy the machine.
  auto clock = std::make_shared<ZnTest::SimulatedFrameClock>(2);
  VirtualCardConfig config = card();
  config.clock = clock;
  VirtualCardConfig::SetOverride(config);
  VirtualCardLog::instance().SetKeepLastFrame(false);
  manager()->SetModeIndex(mode);
  runner()->Start(pageA_.get());
  constexpr int kFrames = 200;
  QTRY_VERIFY_WITH_TIMEOUT(VirtualCardLog::instance().FramesShown() >= kFrames, 60000);
  // Copied before the clock is released, since frames shown after that are no longer bound to the
  // simulated time.
  const QVector<VirtualCardLog::FrameRecord> frames = VirtualCardLog::instance().Frames();
  const qint64 late = VirtualCardLog::instance().LateFrames();
  // Stopping needs the threads to run free.
  clock->Release();
  runner()->Stop(pageA_.get());
  VirtualCardLog::instance().SetKeepLastFrame(true);
  const qint64 first = frames.first().shownAtNs;
  for (int k = 0; k < kFrames; ++k) {
    QCOMPARE(frames[k].missedSlots, 0);
    // Worked out from the first frame, not from the one before, and cut to whole nanoseconds: at
    // 60 a second frame 1 comes at 16666666 and frame 3 at exactly 50000000. Adding up a cut
    // period would give 49999998 and drift.
    QCOMPARE(frames[k].shownAtNs - first, qint64(k * 1000000000.0L / fps));
  }
  QCOMPARE(late, qint64(0));
}

void tst_SDI_CG_Runner::stalledCardHoldsAtMost21Frames() {
  VirtualCardLog::instance().HoldDisplay(true);
  runner()->Start(pageA_.get());
  QTRY_COMPARE_WITH_TIMEOUT(manager()->QueuedFrames(), DeckLinkDeviceManager::kMaxQueuedFrames,
                            30000);
  // The renderer goes on; what it pushes beyond the bound is dropped. Let
  // it push several more.
  QTest::qWait(200);
  // 200 ms at 25 a second is time for about five more frames; a full queue must neither grow nor
  // count as a failure that takes the page off.
  QCOMPARE(manager()->QueuedFrames(), DeckLinkDeviceManager::kMaxQueuedFrames);
  QCOMPARE(pageA_->GetSend(), ZnCG_NS::SendOnAirSdi);
  VirtualCardLog::instance().HoldDisplay(false);
  // More than 21 is reached once the frame in the output thread's hands and the 21 queued ones are
  // shown.
  QTRY_VERIFY(VirtualCardLog::instance().FramesShown() > DeckLinkDeviceManager::kMaxQueuedFrames);
}

void tst_SDI_CG_Runner::anotherPageTakesOverWithoutTheOutputGoingOff() {
  SendLog logA(pageA_.get());
  SendLog logB(pageB_.get());
  runner()->Start(pageA_.get());
  QTRY_VERIFY_WITH_TIMEOUT(VirtualCardLog::instance().FramesShown() >= 1, 30000);
  runner()->Start(pageB_.get());
  QCOMPARE(runner()->GetCurrentCG(), pageB_.get());
  // Sent again: off and on, from a new snapshot.
  runner()->Start(pageB_.get());
  // 4 is on air over SDI, 0 is off; A's 0 comes from B's start, with no Stop call.
  QCOMPARE(logA.states, (QList<int>{4, 0}));
  QCOMPARE(logB.states, (QList<int>{4, 0, 4}));
  const qint64 before = VirtualCardLog::instance().FramesShown();
  QTRY_VERIFY_WITH_TIMEOUT(VirtualCardLog::instance().FramesShown() > before, 30000);
  // Three starts but one switch-on: the output stayed enabled between pages, and pal needs no
  // priming.
  QCOMPARE(VirtualCardLog::instance().Calls(),
           (QStringList{"QueryOutput(Card A) -> 0", "EnableVideoOutput(pal , 0) -> 0"}));
}

void tst_SDI_CG_Runner::stopOnlyForThePageOnAir() {
  runner()->Start(pageA_.get());
  runner()->Stop(pageB_.get());
  runner()->Stop(nullptr);
  QCOMPARE(runner()->GetCurrentCG(), pageA_.get());
  QCOMPARE(pageA_->GetSend(), ZnCG_NS::SendOnAirSdi);
  QVERIFY(runner()->isRunning());
  QVERIFY(!outputDisabledLast());
}

void tst_SDI_CG_Runner::cardThatTakesNothingTakesThePageOff() {
  VirtualCardConfig config = card(false);
  config.failures = QStringList{"display"};
  VirtualCardConfig::SetOverride(config);
  runner()->Start(pageA_.get());
  // Start itself succeeds, since the card accepts the mode; it refuses the frames later, on the
  // output thread. The GUI thread's events have not run yet, so the page still counts as on air.
  QCOMPARE(pageA_->GetSend(), ZnCG_NS::SendOnAirSdi);
  // The wait runs the event loop, which lets the failure reach the GUI thread and the dialog be
  // answered.
  QTRY_COMPARE_WITH_TIMEOUT(answerer_->Texts(), QStringList{kFailedText}, 30000);
  QCOMPARE(pageA_->GetSend(), ZnCG_NS::SendNone);
  QCOMPARE(runner()->GetCurrentCG(), nullptr);
  QVERIFY(!manager()->isRunning());
  QVERIFY(outputDisabledLast());
}

void tst_SDI_CG_Runner::privatePageThatCannotBeMadeTakesThePageOff() {
  // Devices made from now on cannot make textures: the renderer's private
  // page cannot be made.
  ZnRender::RenderDevice::SetBackendFactory([] {
    auto device = std::make_unique<ZnRender::RecordingDevice>();
    device->FailOperation(QStringLiteral("CreateTexture"));
    return std::unique_ptr<ZnRender::RenderDevice>(std::move(device));
  });
  // pageA_ was made in init, before the factory was replaced, so the failure strikes in the
  // renderer and not in the page being sent.
  runner()->Start(pageA_.get());
  QTRY_COMPARE_WITH_TIMEOUT(answerer_->Texts(), QStringList{kFailedText}, 30000);
  QCOMPARE(pageA_->GetSend(), ZnCG_NS::SendNone);
  QCOMPARE(runner()->GetCurrentCG(), nullptr);
  QVERIFY(outputDisabledLast());
  QCOMPARE(VirtualCardLog::instance().FramesShown(), qint64(0));
}

void tst_SDI_CG_Runner::closingThePageOnAirStopsTheOutput() {
  runner()->Start(pageA_.get());
  QTRY_VERIFY_WITH_TIMEOUT(VirtualCardLog::instance().FramesShown() >= 1, 30000);
  pageA_.reset();
  // Checked with no event loop in between: deleting the page must itself stop the runner and
  // switch the output off.
  QCOMPARE(runner()->GetCurrentCG(), nullptr);
  QVERIFY(!runner()->isRunning());
  QVERIFY(outputDisabledLast());
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_SDI_CG_Runner test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_SDI_CG_Runner.moc"
