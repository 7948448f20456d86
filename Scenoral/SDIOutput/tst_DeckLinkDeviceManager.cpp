/*
 * Drives the process-wide device manager against a virtual card and checks it through its getters,
 * the card's log of driver calls and shown frames, and the life of the pixels it was handed. init
 * puts back card 0, the pal mode, an unpaced two-card setup and an empty log, so a test can read
 * the log from its first entry. Frames go from frameOf to PushFrame, through the queue to the
 * output thread and into the log as hashes. Card lists are tested in child processes running this
 * same program.
 */
#include "SDIOutput/DeckLinkDeviceManager.h"
#include "SDIOutput/SdiVideoFrame.h"

#include <platform/sdi/DisplayMode.h>
#include <platform/sdi/VirtualCardConfig.h>
#include <platform/sdi/VirtualCardLog.h>
#include <platform/testsupport/TestAppDir.h>

#include <QProcess>
#include <QStandardItemModel>
#include <QtTest>

#include <cstdio>

using ZnSdi::VirtualCardConfig;
using ZnSdi::VirtualCardLog;

namespace {

constexpr int kPalIndex = 6;  // 720 x 576, 25 frames a second: small frames

// A frame of the mode in force filled with one ARGB colour, held by the
// returned picture too so a test can tell when the manager let go of it.
SdiVideoFrame* frameOf(DeckLinkDeviceManager* manager, QRgb argb, QImage* shared = nullptr) {
  QImage image(manager->GetVideoSize(), QImage::Format_ARGB32);
  image.fill(argb);
  auto* frame = new SdiVideoFrame;
  if (shared)
    *shared = image;
  // With shared given, two holders remain after the return, the frame and *shared. isDetached() on
  // *shared is false until the frame is deleted and true from then on.
  frame->Adopt(image);
  return frame;
}

// The hash the log should hold for a frame from frameOf of this size and colour. It covers the
// whole buffer, which works because a 32-bit row has no padding: a pal picture is 720 * 4 * 576 =
// 1658880 bytes.
quint64 hashOf(const QSize& size, QRgb argb) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(argb);
  return VirtualCardLog::Hash(image.constBits(), size_t(image.sizeInBytes()));
}

// Child mode: prints the card rows and whether output starts, for a card
// list that only a fresh process can enumerate.
int listCards() {
  DeckLinkDeviceManager* manager = DeckLinkDeviceManager::instance();
  QStandardItemModel* model = manager->GetDeviceModel();
  QStringList rows;
  for (int i = 0; i < model->rowCount(); ++i)
    rows << model->item(i)->text();
  manager->SelectDevice(0);
  // One line in the form names|state, for example "A,C|started"; with no cards the part before the
  // bar is empty.
  std::printf("%s|%s\n", qPrintable(rows.join(',')), manager->StartPush() ? "started" : "refused");
  manager->StopPush();
  return 0;
}

}  // namespace

class tst_DeckLinkDeviceManager : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void modeTable_data();
  void modeTable();
  void cardListComesFromTheDriver_data();
  void cardListComesFromTheDriver();
  void selectDeviceKeepsCurrentOnBadIndex();
  void startPrimesModesThatNeedIt_data();
  void startPrimesModesThatNeedIt();
  void startWhilePushingChangesNothing();
  void refusedModeLeavesOutputOff();
  void queueHoldsAtMost21AndShowsThemInOrder();
  void framesOutsideAPushAreDeleted();
  void stopEmptiesQueueAndRunsOnce();
  void badFramesAreDroppedAndTheThreadGoesOn_data();
  void badFramesAreDroppedAndTheThreadGoesOn();

 private:
  DeckLinkDeviceManager* manager_ = nullptr;
};

// The card names are set before the first instance() call so that the manager finds both cards;
// init and later tests rely on the two rows found here.
void tst_DeckLinkDeviceManager::initTestCase() {
  ZnTest::PrepareAppDir({});
  VirtualCardConfig config;
  config.cards = QStringList{"Card A", "Card B"};
  VirtualCardConfig::SetOverride(config);
  manager_ = DeckLinkDeviceManager::instance();
  QVERIFY(manager_);
  QCOMPARE(DeckLinkDeviceManager::instance(), manager_);
}

void tst_DeckLinkDeviceManager::init() {
  VirtualCardConfig config;
  config.cards = QStringList{"Card A", "Card B"};
  config.paced = false;
  VirtualCardConfig::SetOverride(config);
  VirtualCardLog::instance().Clear();
  QVERIFY(manager_->SelectDevice(0));
  manager_->SetModeIndex(kPalIndex);
}

void tst_DeckLinkDeviceManager::cleanup() {
  // The hold must end before StopPush: a test that failed halfway may have left the output thread
  // waiting on the stalled card.
  VirtualCardLog::instance().HoldDisplay(false);
  manager_->StopPush();
}

void tst_DeckLinkDeviceManager::modeTable_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("rate");
  QTest::newRow("0") << 0 << "Hp25" << QSize(1920, 1080) << 25;
  // Rates count whole frames: 50 fields a second make 25 frames.
  QTest::newRow("1 interlaced") << 1 << "Hi50" << QSize(1920, 1080) << 25;
  QTest::newRow("2") << 2 << "Hp50" << QSize(1920, 1080) << 50;
  QTest::newRow("3") << 3 << "Hp60" << QSize(1920, 1080) << 60;
  QTest::newRow("4") << 4 << "hp50" << QSize(1280, 720) << 50;
  QTest::newRow("5") << 5 << "hp60" << QSize(1280, 720) << 60;
  QTest::newRow("6") << 6 << "pal " << QSize(720, 576) << 25;
  QTest::newRow("7") << 7 << "palp" << QSize(720, 576) << 50;
  QTest::newRow("8") << 8 << "4k25" << QSize(3840, 2160) << 25;
  QTest::newRow("9") << 9 << "4k50" << QSize(3840, 2160) << 50;
  QTest::newRow("10") << 10 << "4k60" << QSize(3840, 2160) << 60;
  QTest::newRow("12 takes row 0") << 12 << "Hp25" << QSize(1920, 1080) << 25;
  QTest::newRow("-1 takes row 0") << -1 << "Hp25" << QSize(1920, 1080) << 25;
}

void tst_DeckLinkDeviceManager::modeTable() {
  QFETCH(int, index);
  QFETCH(QString, mode);
  QFETCH(QSize, size);
  QFETCH(int, rate);
  manager_->SetModeIndex(index);
  // The index is kept as given even when the mode falls back: after SetModeIndex(12) it reads 12
  // while the mode is Hp25.
  QCOMPARE(manager_->GetModeIndex(), index);
  QCOMPARE(ZnSdi::FourCCName(manager_->GetDisplayMode()), mode);
  QCOMPARE(manager_->GetVideoSize(), size);
  QCOMPARE(manager_->GetFrameRate(), rate);
}

// The expected text is the child's output line. The names and the start result are separate
// findings: a card without output is still listed but cannot be started, while a card whose name
// cannot be read is left out, so failing name 1 of A;B;C leaves A,C.
void tst_DeckLinkDeviceManager::cardListComesFromTheDriver_data() {
  QTest::addColumn<QString>("cards");
  QTest::addColumn<QString>("fail");
  QTest::addColumn<QString>("expected");
  QTest::newRow("two cards") << "A;B"
                             << ""
                             << "A,B|started";
  QTest::newRow("no card") << ""
                           << ""
                           << "|refused";
  QTest::newRow("no driver") << "A"
                             << "driver"
                             << "|refused";
  QTest::newRow("unreadable name left out") << "A;B;C"
                                            << "name:1"
                                            << "A,C|started";
  QTest::newRow("card without output") << "A"
                                       << "output"
                                       << "A|refused";
}

void tst_DeckLinkDeviceManager::cardListComesFromTheDriver() {
  QFETCH(QString, cards);
  QFETCH(QString, fail);
  QFETCH(QString, expected);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZN_VIRTUAL_SDI_CARDS", cards);
  env.insert("ZN_VIRTUAL_SDI_FAIL", fail);
  env.insert("ZN_VIRTUAL_SDI_PACING", "off");
  child.setProcessEnvironment(env);
  // The same executable again; main sees the argument and prints the list instead of running the
  // tests.
  child.start(QCoreApplication::applicationFilePath(), {"--list-cards"});
  QVERIFY(child.waitForFinished(120000));
  QCOMPARE(child.exitCode(), 0);
  QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), expected);
}

// The manager is not asked which card it holds; the start answers that, since the first driver
// call names the card. With two rows, -1 and 2 are the nearest indices outside the list.
void tst_DeckLinkDeviceManager::selectDeviceKeepsCurrentOnBadIndex() {
  QCOMPARE(manager_->GetDeviceModel()->rowCount(), 2);
  QVERIFY(manager_->SelectDevice(1));
  QVERIFY(!manager_->SelectDevice(-1));
  QVERIFY(!manager_->SelectDevice(2));
  QVERIFY(manager_->StartPush());
  QCOMPARE(VirtualCardLog::instance().Calls().first(), QString("QueryOutput(Card B) -> 0"));
}

// Modes that need priming are first switched on in another mode of the same picture size and off
// again: Hi50, Hp50 and Hp60 by way of Hp25, palp by way of pal, 4k50 and 4k60 by way of 4k25.
// hp60 has no such step.
void tst_DeckLinkDeviceManager::startPrimesModesThatNeedIt_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QStringList>("calls");
  const QString q = "QueryOutput(Card A) -> 0";
  const QString off = "DisableVideoOutput() -> 0";
  // The mode name keeps its four characters, so on("pal ") gives "EnableVideoOutput(pal , 0) ->
  // 0".
  auto on = [](const char* mode) { return QString("EnableVideoOutput(%1, 0) -> 0").arg(mode); };
  QTest::newRow("Hp25 once") << 0 << QStringList{q, on("Hp25")};
  QTest::newRow("Hi50 after Hp25") << 1 << QStringList{q, on("Hp25"), off, on("Hi50")};
  QTest::newRow("Hp50 after Hp25") << 2 << QStringList{q, on("Hp25"), off, on("Hp50")};
  QTest::newRow("Hp60 after Hp25") << 3 << QStringList{q, on("Hp25"), off, on("Hp60")};
  QTest::newRow("hp60 once") << 5 << QStringList{q, on("hp60")};
  QTest::newRow("pal once") << 6 << QStringList{q, on("pal ")};
  QTest::newRow("palp after pal") << 7 << QStringList{q, on("pal "), off, on("palp")};
  QTest::newRow("4k25 once") << 8 << QStringList{q, on("4k25")};
  QTest::newRow("4k50 after 4k25") << 9 << QStringList{q, on("4k25"), off, on("4k50")};
  QTest::newRow("4k60 after 4k25") << 10 << QStringList{q, on("4k25"), off, on("4k60")};
}

void tst_DeckLinkDeviceManager::startPrimesModesThatNeedIt() {
  QFETCH(int, index);
  QFETCH(QStringList, calls);
  manager_->SetModeIndex(index);
  QVERIFY(manager_->StartPush());
  QVERIFY(manager_->isRunning());
  QCOMPARE(VirtualCardLog::instance().Calls(), calls);
}

void tst_DeckLinkDeviceManager::startWhilePushingChangesNothing() {
  QVERIFY(manager_->StartPush());
  const QStringList calls = VirtualCardLog::instance().Calls();
  manager_->SetModeIndex(0);  // not while output runs in the editor; ignored here anyway
  QVERIFY(manager_->StartPush());
  QCOMPARE(VirtualCardLog::instance().Calls(), calls);
}

void tst_DeckLinkDeviceManager::refusedModeLeavesOutputOff() {
  VirtualCardConfig config;
  config.cards = QStringList{"Card A", "Card B"};
  QVERIFY(config.Apply("modes", "Hp25"));
  VirtualCardConfig::SetOverride(config);
  manager_->SetModeIndex(3);  // Hp60: primed in Hp25, then refused
  QVERIFY(!manager_->StartPush());
  QVERIFY(!manager_->isRunning());
  // The refusal is the last entry: the priming mode was switched off before Hp60 was tried, so no
  // further switching off follows.
  QCOMPARE(VirtualCardLog::instance().Calls().last(), QString("EnableVideoOutput(Hp60, 0) -> -3"));
  manager_->PushFrame(frameOf(manager_, 0xFFFFFFFF));
  QCOMPARE(manager_->QueuedFrames(), 0);
}

void tst_DeckLinkDeviceManager::queueHoldsAtMost21AndShowsThemInOrder() {
  QVERIFY(manager_->StartPush());
  VirtualCardLog::instance().HoldDisplay(true);
  // The first frame is taken by the output thread, which then waits on the
  // stalled card; the next 21 wait in the queue and the 23rd is dropped.
  manager_->PushFrame(frameOf(manager_, 0xFF000000));
  // Without this wait the first frame could still hold a place in the queue, and one of the 21
  // below would find it full.
  QTRY_COMPARE(manager_->QueuedFrames(), 0);
  QList<quint64> expected{hashOf(manager_->GetVideoSize(), 0xFF000000)};
  for (int i = 1; i <= DeckLinkDeviceManager::kMaxQueuedFrames; ++i) {
    // Adding i changes the blue byte alone, from 1 to 21, so the pictures differ and their hashes
    // tell the order.
    manager_->PushFrame(frameOf(manager_, 0xFF000000 + quint32(i)));
    expected << hashOf(manager_->GetVideoSize(), 0xFF000000 + quint32(i));
  }
  QImage dropped;
  manager_->PushFrame(frameOf(manager_, 0xFFFF0000, &dropped));
  QCOMPARE(manager_->QueuedFrames(), DeckLinkDeviceManager::kMaxQueuedFrames);
  QVERIFY(dropped.isDetached());  // the manager deleted it at once

  VirtualCardLog::instance().HoldDisplay(false);
  // 22 frames: the one the output thread was holding and the 21 from the queue.
  QTRY_COMPARE(VirtualCardLog::instance().FramesShown(), qint64(expected.size()));
  QList<quint64> shown;
  for (const auto& record : VirtualCardLog::instance().Frames()) {
    QCOMPARE(record.width, 720);
    QCOMPARE(record.rowBytes, 2880);
    shown << record.hash;
  }
  // Equal lists also show that the red picture did not get through.
  QCOMPARE(shown, expected);
}

void tst_DeckLinkDeviceManager::framesOutsideAPushAreDeleted() {
  QImage kept;
  manager_->PushFrame(frameOf(manager_, 0xFFFFFFFF, &kept));
  QVERIFY(kept.isDetached());
  QCOMPARE(manager_->QueuedFrames(), 0);
  manager_->PushFrame(nullptr);
}

void tst_DeckLinkDeviceManager::stopEmptiesQueueAndRunsOnce() {
  QVERIFY(manager_->StartPush());
  VirtualCardLog::instance().HoldDisplay(true);
  manager_->PushFrame(frameOf(manager_, 0xFF000000));
  QTRY_COMPARE(manager_->QueuedFrames(), 0);
  QImage waiting;
  manager_->PushFrame(frameOf(manager_, 0xFF0000FF, &waiting));
  QCOMPARE(manager_->QueuedFrames(), 1);
  // From here the output thread may still show the blue frame, or StopPush may throw it away. The
  // checks below hold either way: the queue is empty and the frame is deleted.
  VirtualCardLog::instance().HoldDisplay(false);
  manager_->StopPush();
  QVERIFY(!manager_->isRunning());
  QCOMPARE(manager_->QueuedFrames(), 0);
  QVERIFY(waiting.isDetached());
  const QStringList calls = VirtualCardLog::instance().Calls();
  QCOMPARE(calls.last(), QString("DisableVideoOutput() -> 0"));
  // A second stop must not reach the card: one more DisableVideoOutput would change the list.
  manager_->StopPush();
  QCOMPARE(VirtualCardLog::instance().Calls(), calls);
}

void tst_DeckLinkDeviceManager::badFramesAreDroppedAndTheThreadGoesOn_data() {
  QTest::addColumn<QString>("fail");
  QTest::addColumn<bool>("wrongSize");
  QTest::newRow("card cannot make frames") << "create" << false;
  QTest::newRow("card refuses to show") << "display" << false;
  QTest::newRow("frame of another size") << "" << true;
}

void tst_DeckLinkDeviceManager::badFramesAreDroppedAndTheThreadGoesOn() {
  QFETCH(QString, fail);
  QFETCH(bool, wrongSize);
  VirtualCardConfig config;
  config.cards = QStringList{"Card A", "Card B"};
  config.paced = false;
  if (!fail.isEmpty())
    config.failures = QStringList{fail};
  VirtualCardConfig::SetOverride(config);
  QVERIFY(manager_->StartPush());
  for (int i = 0; i < 3; ++i) {
    SdiVideoFrame* frame = frameOf(manager_, 0xFFFFFFFF);
    // One row short: 1658880 - 2880 = 1656000 bytes, which no longer matches the frame size of the
    // mode.
    if (wrongSize)
      frame->byteSize -= frame->rowBytes;
    manager_->PushFrame(frame);
  }
  QTRY_COMPARE(manager_->QueuedFrames(), 0);
  QVERIFY(manager_->isRunning());
  QCOMPARE(VirtualCardLog::instance().FramesShown(), qint64(0));
  // The card works again: the next frame gets through.
  VirtualCardConfig::SetOverride(VirtualCardConfig());
  manager_->StopPush();
  QVERIFY(manager_->StartPush());
  manager_->PushFrame(frameOf(manager_, 0xFFFFFFFF));
  QTRY_COMPARE(VirtualCardLog::instance().FramesShown(), qint64(1));
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Looked at before QTest reads the arguments, since the child's output must hold the list line
  // alone.
  if (argc > 1 && qstrcmp(argv[1], "--list-cards") == 0)
    return listCards();
  tst_DeckLinkDeviceManager test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_DeckLinkDeviceManager.moc"
