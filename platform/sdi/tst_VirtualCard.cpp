/*
 * Drives the virtual card through the public card interface and checks results, logged calls and
 * recorded frames. A test puts its settings in force as an override, opens the first card and
 * enables its output; the override has to stay set because the output reads the configuration
 * again when enabled. Override and log are process-wide, so both are reset before each test. Slot
 * timing is tested twice: loosely against the real clock, and to the nanosecond against a
 * simulated one.
 */
#include <platform/sdi/DisplayMode.h>
#include <platform/sdi/OutputCard.h>
#include <platform/sdi/VirtualCardConfig.h>
#include <platform/sdi/VirtualCardLog.h>

#include <platform/testsupport/SimulatedFrameClock.h>
#include <platform/testsupport/TestAppDir.h>

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QtTest>

#include <thread>

using namespace ZnSdi;

namespace {

// Holds whatever openFirst got as far as opening; output stays null when there is no card or its
// output is refused.
struct OpenCard {
  std::unique_ptr<OutputCardDriver> driver;
  std::shared_ptr<OutputCard> card;
  std::shared_ptr<CardOutput> output;
};

// The first card of a driver made from config, with its output.
OpenCard openFirst(const VirtualCardConfig& config) {
  // Left in force on return, since EnableVideoOutput reads the configuration again; cleanup
  // removes it.
  VirtualCardConfig::SetOverride(config);
  OpenCard open;
  int result = kFail;
  open.driver = OutputCardDriver::Open(&result);
  if (open.driver && open.driver->Next(&open.card) == kOk)
    open.card->QueryOutput(&open.output);
  return open;
}

// A BGRA frame of the mode's size filled with one ARGB colour.
std::unique_ptr<OutputFrame> filledFrame(CardOutput& output, FourCC mode, quint32 argb) {
  // The mode must be a known one, as info is used without a check. Rows are exactly width * 4
  // bytes, so the pixels form one unbroken array that a single fill covers.
  const DisplayModeInfo* info = FindDisplayMode(mode);
  std::unique_ptr<OutputFrame> frame;
  if (output.CreateVideoFrame(info->width, info->height, info->width * 4, kPixelFormatBGRA,
                              kFrameFlagDefault, &frame) != kOk)
    return nullptr;
  auto* words = reinterpret_cast<quint32*>(frame->Bytes());
  // On a little-endian host 0xFFFF0000 lands in memory as 00 00 FF FF, which is blue, green, red,
  // alpha: opaque red in BGRA order.
  std::fill(words, words + size_t(info->width) * info->height, argb);
  return frame;
}

}  // namespace

class tst_VirtualCard : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ZnTest::PrepareAppDir({}); }
  // Clear does not touch the log's keep-last switch, so a test that turns it on also turns it off.
  void init() {
    VirtualCardConfig::ClearOverride();
    VirtualCardLog::instance().Clear();
  }
  // Runs after a failed check too, so the last test leaves no override behind either.
  void cleanup() { VirtualCardConfig::ClearOverride(); }

  void fourCCNames_data();
  void fourCCNames();
  void configText_data();
  void configText();
  void environmentOverridesConfigFile();
  void driverListsConfiguredCards_data();
  void driverListsConfiguredCards();
  void enableChecksModeAndState_data();
  void enableChecksModeAndState();
  void createRefusesBadFrames_data();
  void createRefusesBadFrames();
  void displayRecordsFramesAndDumps();
  void displayRefusesWhileOffOrWrongSize();
  void pacedDisplayHoldsToSlotsAndCountsLateFrames();
  void slotsFollowTheCardsClockExactly_data();
  void slotsFollowTheCardsClockExactly();
  void injectedFailures_data();
  void injectedFailures();
};

// The code is the four characters' bytes, first one highest: H 0x48, p 0x70, 2 0x32, 5 0x35 make
// 0x48703235. A code of 0 marks a name that must be refused for its length.
void tst_VirtualCard::fourCCNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<quint32>("code");
  QTest::newRow("Hp25") << "Hp25" << 0x48703235u;
  QTest::newRow("pal with blank") << "pal " << 0x70616c20u;
  QTest::newRow("4k60") << "4k60" << 0x346b3630u;
  QTest::newRow("too short") << "Hp2" << 0u;
  QTest::newRow("too long") << "Hp250" << 0u;
}

void tst_VirtualCard::fourCCNames() {
  QFETCH(QString, name);
  QFETCH(quint32, code);
  QCOMPARE(FourCCFromName(name), code);
  // Refused names have no way back from 0, so only real codes are turned into text again.
  if (code)
    QCOMPARE(FourCCName(code), name);
}

// For a refused value, the expected text is what a default configuration holds, which shows that
// Apply changed nothing.
void tst_VirtualCard::configText_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<QString>("expected");  // the field as text after Apply
  QTest::newRow("two cards") << "cards"
                             << "A; B" << true << "A|B";
  // An empty value has to replace the default card name, not leave it in place.
  QTest::newRow("no card") << "cards"
                           << "" << true << "";
  QTest::newRow("modes") << "modes"
                         << "Hp25,hp60" << true << "Hp25|hp60";
  QTest::newRow("pal without its blank") << "modes"
                                         << "pal,palp" << true << "pal |palp";
  // Hp25 is valid and comes first, yet the list must stay empty: modes are taken all together or
  // not at all.
  QTest::newRow("unknown mode") << "modes"
                                << "Hp25,Xx99" << false << "";
  QTest::newRow("pacing off") << "pacing"
                              << "Off" << true << "off";
  QTest::newRow("pacing other") << "pacing"
                                << "fast" << false << "card";
  QTest::newRow("failures") << "fail"
                            << "enable, name:1" << true << "enable|name:1";
  QTest::newRow("unknown key") << "colour"
                               << "red" << false << "";
}

void tst_VirtualCard::configText() {
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(bool, accepted);
  QFETCH(QString, expected);
  VirtualCardConfig config;
  QCOMPARE(config.Apply(key, value), accepted);
  // Stays empty for an unknown key, which matches that row's expected text.
  QStringList field;
  if (key == QLatin1String("cards"))
    field = config.cards;
  if (key == QLatin1String("modes")) {
    for (FourCC code : config.modes)
      field << FourCCName(code);
  }
  if (key == QLatin1String("pacing"))
    field << (config.paced ? "card" : "off");
  if (key == QLatin1String("fail"))
    field = config.failures;
  QCOMPARE(field.join(QLatin1Char('|')), expected);
}

// The inner block matters: QSettings writes the file at the latest when it is destroyed, and that
// has to happen before Current reads it.
void tst_VirtualCard::environmentOverridesConfigFile() {
  {
    QSettings ini(QDir(qEnvironmentVariable("ZNCG_APP_DIR")).filePath("config.ini"),
                  QSettings::IniFormat);
    // The group is in lower case here to show that its case does not matter.
    ini.setValue("virtualsdi/cards", "From file");
    ini.setValue("virtualsdi/pacing", "off");
  }
  QCOMPARE(VirtualCardConfig::Current().cards, QStringList{"From file"});
  QVERIFY(!VirtualCardConfig::Current().paced);
  qputenv("ZN_VIRTUAL_SDI_CARDS", "Env A;Env B");
  const VirtualCardConfig config = VirtualCardConfig::Current();
  // Unset before the comparisons, because a failing QCOMPARE leaves the function and the variable
  // would reach later tests.
  qunsetenv("ZN_VIRTUAL_SDI_CARDS");
  QCOMPARE(config.cards, (QStringList{"Env A", "Env B"}));
  QVERIFY(!config.paced);  // keys the environment leaves alone still come from the file
  // Later tests call Current without an override of their own in places, so the file must not
  // remain.
  QFile::remove(QDir(qEnvironmentVariable("ZNCG_APP_DIR")).filePath("config.ini"));
}

void tst_VirtualCard::driverListsConfiguredCards_data() {
  QTest::addColumn<QStringList>("cards");
  QTest::addColumn<QString>("fail");
  QTest::addColumn<QStringList>("namesRead");  // "!" for a card whose name fails
  QTest::newRow("default") << QStringList{"Zn Virtual SDI"} << "" << QStringList{"Zn Virtual SDI"};
  QTest::newRow("none") << QStringList{} << "" << QStringList{};
  // Card indexes start at 0, so "name:1" hits B. The card is still listed; only reading its name
  // fails.
  QTest::newRow("second name unreadable")
      << QStringList{"A", "B", "C"} << "name:1" << QStringList{"A", "!", "C"};
}

void tst_VirtualCard::driverListsConfiguredCards() {
  QFETCH(QStringList, cards);
  QFETCH(QString, fail);
  QFETCH(QStringList, namesRead);
  VirtualCardConfig config;
  config.cards = cards;
  config.failures = fail.isEmpty() ? QStringList() : QStringList{fail};
  VirtualCardConfig::SetOverride(config);
  int result = kFail;
  auto driver = OutputCardDriver::Open(&result);
  QCOMPARE(result, int(kOk));
  QVERIFY(driver);
  QStringList seen;
  std::shared_ptr<OutputCard> card;
  while (driver->Next(&card) == kOk) {
    QString name;
    seen << (card->GetModelName(&name) == kOk ? name : QStringLiteral("!"));
  }
  QCOMPARE(seen, namesRead);
  // Asking again after the end gives kFalse again: the driver does not start over.
  QCOMPARE(driver->Next(&card), int(kFalse));
}

// Each row is a sequence run on one output, with one result for each step, so it tests how a step
// depends on those before it.
void tst_VirtualCard::enableChecksModeAndState_data() {
  QTest::addColumn<QString>("accepted");
  QTest::addColumn<QStringList>("steps");  // "+Mode" enables, "-" disables
  QTest::addColumn<QList<int>>("results");
  QTest::newRow("every mode by default") << "" << QStringList{"+4k60", "-"} << QList<int>{kOk, kOk};
  // Letter case matters in mode names: Hp60 is refused although hp50 is allowed. The refusal
  // leaves the output off, so the second step succeeds.
  QTest::newRow("refused mode") << "Hp25,hp50" << QStringList{"+Hp60", "+hp50"}
                                << QList<int>{kUnsupported, kOk};
  // The kBusy step leaves the first mode running, which is why the disable after it succeeds and
  // Hp50 can then be enabled.
  QTest::newRow("twice without disabling")
      << "" << QStringList{"+Hp25", "+Hp50", "-", "+Hp50"} << QList<int>{kOk, kBusy, kOk, kOk};
  QTest::newRow("disable while off") << "" << QStringList{"-"} << QList<int>{kFail};
}

void tst_VirtualCard::enableChecksModeAndState() {
  QFETCH(QString, accepted);
  QFETCH(QStringList, steps);
  QFETCH(QList<int>, results);
  VirtualCardConfig config;
  // An empty text is accepted too and stands for every known mode.
  QVERIFY(config.Apply("modes", accepted));
  OpenCard open = openFirst(config);
  QVERIFY(open.output);
  // openFirst has already asked for the output, so that call comes first in the log.
  QStringList expectedCalls{QStringLiteral("QueryOutput(Zn Virtual SDI) -> 0")};
  for (int i = 0; i < steps.size(); ++i) {
    const QString& step = steps[i];
    const bool enable = step.startsWith('+');
    const int got = enable ? open.output->EnableVideoOutput(FourCCFromName(step.mid(1)), 0)
                           : open.output->DisableVideoOutput();
    QCOMPARE(got, results[i]);
    // Each arg fills the lowest marker left. For an enable the mode takes %1 and the result %2;
    // for a disable the result takes %1.
    expectedCalls << (enable ? QStringLiteral("EnableVideoOutput(%1, 0) -> %2").arg(step.mid(1))
                             : QStringLiteral("DisableVideoOutput() -> %1"))
                         .arg(results[i]);
  }
  QCOMPARE(VirtualCardLog::instance().Calls(), expectedCalls);
}

// A row of 720 pixels needs 720 * 4 = 2880 bytes. 2876 is one pixel short, and 3072 leaves 192
// bytes of padding, which is allowed.
void tst_VirtualCard::createRefusesBadFrames_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("rowBytes");
  QTest::addColumn<QString>("format");
  QTest::addColumn<int>("result");
  QTest::newRow("exact rows") << 720 << 576 << 2880 << "BGRA" << int(kOk);
  QTest::newRow("padded rows") << 720 << 576 << 3072 << "BGRA" << int(kOk);
  QTest::newRow("rows too short") << 720 << 576 << 2876 << "BGRA" << int(kInvalidArg);
  QTest::newRow("other format") << 720 << 576 << 2880 << "2vuy" << int(kInvalidArg);
  QTest::newRow("no height") << 720 << 0 << 2880 << "BGRA" << int(kInvalidArg);
}

void tst_VirtualCard::createRefusesBadFrames() {
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(int, rowBytes);
  QFETCH(QString, format);
  QFETCH(int, result);
  // The output is not enabled here, since creating a frame does not depend on it.
  OpenCard open = openFirst(VirtualCardConfig());
  std::unique_ptr<OutputFrame> frame;
  QCOMPARE(
      open.output->CreateVideoFrame(width, height, rowBytes, FourCCFromName(format), 0, &frame),
      result);
  // A refused call must leave the caller's pointer null.
  QCOMPARE(bool(frame), result == kOk);
  if (frame) {
    QCOMPARE(frame->RowBytes(), rowBytes);
    // For exact rows this is byte 2880 * 576 - 1 = 1658879; for padded rows it lies in the last
    // row's padding.
    frame->Bytes()[rowBytes * height - 1] = 1;  // the whole frame is writable
  }
}

void tst_VirtualCard::displayRecordsFramesAndDumps() {
  VirtualCardConfig config;
  // With pacing off the two frames need no waiting. The dump limit of 1 is below the number of
  // frames, so the test sees dumping stop.
  config.paced = false;
  config.dumpDir = QDir(qEnvironmentVariable("ZNCG_APP_DIR")).filePath("dumps");
  config.dumpLimit = 1;
  OpenCard open = openFirst(config);
  VirtualCardLog::instance().SetKeepLastFrame(true);
  const FourCC pal = MakeFourCC("pal ");
  QCOMPARE(open.output->EnableVideoOutput(pal, 0), int(kOk));
  auto red = filledFrame(*open.output, pal, 0xFFFF0000);
  auto blue = filledFrame(*open.output, pal, 0xFF0000FF);
  QCOMPARE(open.output->DisplayVideoFrameSync(red.get()), int(kOk));
  QCOMPARE(open.output->DisplayVideoFrameSync(blue.get()), int(kOk));

  const auto frames = VirtualCardLog::instance().Frames();
  QCOMPARE(frames.size(), 2);
  QCOMPARE(frames[0].width, 720);
  QCOMPARE(frames[0].height, 576);
  QCOMPARE(frames[0].rowBytes, 2880);
  QCOMPARE(frames[0].byteSize, qint64(2880 * 576));
  // The frame's bytes are unchanged since it was shown, so hashing them again must give the
  // recorded value.
  QCOMPARE(frames[0].hash, VirtualCardLog::Hash(red->Bytes(), 2880 * 576));
  QVERIFY(frames[0].hash != frames[1].hash);
  // Blue was shown last. The bottom right pixel is read because it is right only if the whole
  // picture was copied.
  QCOMPARE(VirtualCardLog::instance().LastFrame().pixel(719, 575), 0xFF0000FFu);
  // BGRA in memory is the byte order of a little-endian ARGB32 picture.
  const QImage dumped(config.dumpDir + "/frame_000000.png");
  QCOMPARE(dumped.size(), QSize(720, 576));
  QCOMPARE(dumped.pixel(10, 10), 0xFFFF0000u);
  QVERIFY(!QFile::exists(config.dumpDir + "/frame_000001.png"));
  // The switch would outlive this test, and every later frame would be copied.
  VirtualCardLog::instance().SetKeepLastFrame(false);
}

void tst_VirtualCard::displayRefusesWhileOffOrWrongSize() {
  OpenCard open = openFirst(VirtualCardConfig());
  const FourCC hp25 = MakeFourCC("Hp25");
  QCOMPARE(open.output->EnableVideoOutput(MakeFourCC("pal "), 0), int(kOk));
  auto small = filledFrame(*open.output, MakeFourCC("pal "), 0xFFFFFFFF);
  // The frame outlives the output's enabled state, so it can be used for both refusals below.
  QCOMPARE(open.output->DisableVideoOutput(), int(kOk));
  // Being off is checked before the size, hence kFail here and kInvalidArg once a mode of another
  // size is on.
  QCOMPARE(open.output->DisplayVideoFrameSync(small.get()), int(kFail));
  QCOMPARE(open.output->EnableVideoOutput(hp25, 0), int(kOk));
  QCOMPARE(open.output->DisplayVideoFrameSync(small.get()), int(kInvalidArg));
  // Refused frames leave no record and do not count as shown.
  QCOMPARE(VirtualCardLog::instance().FramesShown(), qint64(0));
}

void tst_VirtualCard::pacedDisplayHoldsToSlotsAndCountsLateFrames() {
  OpenCard open = openFirst(VirtualCardConfig());
  const FourCC palp = MakeFourCC("palp");  // 50 frames a second: 20 ms slots
  QCOMPARE(open.output->EnableVideoOutput(palp, 0), int(kOk));
  auto frame = filledFrame(*open.output, palp, 0xFF808080);
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < 4; ++i)
    QCOMPARE(open.output->DisplayVideoFrameSync(frame.get()), int(kOk));
  // The first frame is shown at once, each later one holds the caller to
  // its slot.
  QVERIFY(timer.elapsed() >= 59);
  // Slot 3 began at 60 ms, so the next frame comes at 130 ms or later. The first slot from there
  // is 7 at 140 ms, and slots 4, 5 and 6 are missed.
  std::this_thread::sleep_for(std::chrono::milliseconds(70));
  QCOMPARE(open.output->DisplayVideoFrameSync(frame.get()), int(kOk));

  const auto frames = VirtualCardLog::instance().Frames();
  QCOMPARE(frames.size(), 5);
  for (int i = 1; i < frames.size(); ++i) {
    const qint64 gap = frames[i].shownAtNs - frames[i - 1].shownAtNs;
    // Slots are whole multiples of 20 ms; a missed slot shows as a longer gap.
    QCOMPARE(gap % 20000000, qint64(0));
    // Three missed slots make a gap of 80 ms, and 80 / 20 = 1 + 3.
    QCOMPARE(gap / 20000000, qint64(1 + frames[i].missedSlots));
  }
  // Only lower bounds hold on a real clock, as a busy machine can delay this frame further or make
  // earlier ones late.
  QVERIFY(frames[4].missedSlots >= 3);
  QVERIFY(VirtualCardLog::instance().LateFrames() >= 1);
}

// At 25 and 50 frames a second a slot is a whole number of nanoseconds. At 60 it is 16666666.67,
// so a schedule that added up rounded slots would drift.
void tst_VirtualCard::slotsFollowTheCardsClockExactly_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<int>("fps");
  QTest::newRow("pal, 25") << "pal " << 25;
  QTest::newRow("palp, 50") << "palp" << 50;
  QTest::newRow("hp60, 60") << "hp60" << 60;
}

void tst_VirtualCard::slotsFollowTheCardsClockExactly() {
  QFETCH(QString, mode);
  QFETCH(int, fps);
  auto clock = std::make_shared<ZnTest::SimulatedFrameClock>();
  VirtualCardConfig config;
  // Has to be set before the output is enabled, because that is when the output takes its clock.
  config.clock = clock;
  OpenCard open = openFirst(config);
  const FourCC code = FourCCFromName(mode);
  QCOMPARE(open.output->EnableVideoOutput(code, 0), int(kOk));
  QCOMPARE(open.output->Clock(), std::shared_ptr<FrameClock>(clock));
  auto frame = filledFrame(*open.output, code, 0xFF808080);
  const qint64 start = clock->NowNs();
  // Slot k starts at start + k / fps seconds, to the nanosecond.
  const auto slotNs = [&](qint64 k) { return start + qint64(k * 1000000000.0L / fps); };
  // Moves the clock to an absolute time before the frame is handed over, so each call arrives at a
  // chosen point relative to the slots.
  const auto handOverAt = [&](qint64 ns) {
    clock->AdvanceNs(ns - clock->NowNs());
    return open.output->DisplayVideoFrameSync(frame.get());
  };
  QCOMPARE(handOverAt(start), int(kOk));     // slot 0: the clock starts
  QCOMPARE(handOverAt(start), int(kOk));     // waits for slot 1
  // Slot 1 was shown last and slot 2 is due exactly now, so next is 2 and nothing is missed.
  QCOMPARE(handOverAt(slotNs(2)), int(kOk));  // right at its slot's start: in time
  // One nanosecond past the start of slot 3, the first slot due is 4, so missed is 4 - 3 = 1.
  QCOMPARE(handOverAt(slotNs(3) + 1), int(kOk));  // just after: slot 3 repeats the frame before
  // Slot 4 was shown last, so slots 5 to 9998 are missed: 9999 - 5 = 9994. Landing on slot 9999
  // exactly shows that no rounding has built up.
  QCOMPARE(handOverAt(slotNs(9999) - 1), int(kOk));  // long after, no drift
  QList<qint64> shownAt;
  QList<int> missed;
  for (const VirtualCardLog::FrameRecord& record : VirtualCardLog::instance().Frames()) {
    shownAt << record.shownAtNs;
    missed << record.missedSlots;
  }
  QCOMPARE(shownAt, (QList<qint64>{start, slotNs(1), slotNs(2), slotNs(4), slotNs(9999)}));
  QCOMPARE(missed, (QList<int>{0, 0, 0, 1, 9994}));
  // Late frames are counted, not the slots they missed, so 1 and 9994 missed slots give 2.
  QCOMPARE(VirtualCardLog::instance().LateFrames(), qint64(2));
}

// failingStep names the call that must fail; the calls before it in the sequence have to succeed
// despite the injected failure.
void tst_VirtualCard::injectedFailures_data() {
  QTest::addColumn<QString>("fail");
  QTest::addColumn<QString>("failingStep");
  QTest::newRow("driver") << "driver"
                          << "open";
  // Uses the form with a card index, which here has to match the first card the driver gives.
  QTest::newRow("output of the first card") << "output:0"
                                            << "query";
  QTest::newRow("enable") << "enable"
                          << "enable";
  QTest::newRow("create") << "create"
                          << "create";
  QTest::newRow("display") << "display"
                           << "display";
}

void tst_VirtualCard::injectedFailures() {
  QFETCH(QString, fail);
  QFETCH(QString, failingStep);
  VirtualCardConfig config;
  config.failures = QStringList{fail};
  config.paced = false;
  VirtualCardConfig::SetOverride(config);
  // Starts as kOk, so the kFail checked below can only have come from Open.
  int result = kOk;
  auto driver = OutputCardDriver::Open(&result);
  // Each step is compared in both directions: it fails in its own row and succeeds in the others
  // that reach it.
  QCOMPARE(!driver, failingStep == "open");
  if (!driver) {
    QCOMPARE(result, int(kFail));
    return;
  }
  std::shared_ptr<OutputCard> card;
  QCOMPARE(driver->Next(&card), int(kOk));
  std::shared_ptr<CardOutput> output;
  QCOMPARE(card->QueryOutput(&output) == kOk, failingStep != "query");
  // A failed step leaves nothing for the next one to work with, so the row ends here.
  if (failingStep == "query")
    return;
  const FourCC mode = MakeFourCC("pal ");
  QCOMPARE(output->EnableVideoOutput(mode, 0) == kOk, failingStep != "enable");
  if (failingStep == "enable")
    return;
  std::unique_ptr<OutputFrame> frame;
  // The output must have been enabled by now: it takes in the injected failures when enabled, and
  // "create" would not work before that.
  QCOMPARE(output->CreateVideoFrame(720, 576, 2880, kPixelFormatBGRA, 0, &frame) == kOk,
           failingStep != "create");
  if (failingStep == "create")
    return;
  // Only the "display" row gets this far. The frame fits the mode and the output is on, so the
  // kFail comes from the injected failure.
  QCOMPARE(output->DisplayVideoFrameSync(frame.get()), int(kFail));
}

// Runs without a GUI application; QImage does not need one.
QTEST_GUILESS_MAIN(tst_VirtualCard)
#include "tst_VirtualCard.moc"
