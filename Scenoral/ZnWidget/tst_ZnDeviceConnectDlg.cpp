/*
 * Checks the dialog that chooses an output card and a video mode, against a virtual card driver.
 * Confirming must hand both choices to the process-wide device manager, and leaving in another way
 * must change neither. The manager outlives the dialogs, so init() puts it back to the first card
 * and mode before each case. The case without a card runs this same executable again as a child
 * process and reads the one line it prints.
 */
#include "SDIOutput/DeckLinkDeviceManager.h"
#include "ZnWidget/ZnDeviceConnectDlg.h"
#include "dialogs/ZnTitlebar.h"

#include <ZnUIUtility/ZnButton.h>
#include <ZnUIUtility/ZnLabel.h>
#include <platform/sdi/VirtualCardConfig.h>
#include <platform/sdi/VirtualCardLog.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QStandardItemModel>
#include <QPushButton>
#include <QtTest>

#include <cstdio>

using ZnSdi::VirtualCardConfig;
using ZnSdi::VirtualCardLog;

namespace {

// Replaces the card list the virtual driver reports in this process. Both callers do this before
// they first touch the manager or the dialog, so that the cards are found from this list.
void useCards(const QStringList& cards) {
  VirtualCardConfig config;
  config.cards = cards;
  config.paced = false;
  VirtualCardConfig::SetOverride(config);
}

// Child mode: a process whose driver finds no card confirms the dialog and
// prints whether it is still open and the mode in force.
int confirmWithoutCard() {
  useCards({});
  ZnDeviceConnectDlg dialog;
  dialog.show();
  // Picks a mode other than 0, so that a confirmation that took effect would show up as 7 in the
  // printed line.
  dialog.modeBox()->setCurrentIndex(7);
  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  std::printf("%d|%s|%d\n", dialog.deviceBox()->count(), dialog.isVisible() ? "open" : "closed",
              DeckLinkDeviceManager::instance()->GetModeIndex());
  return 0;
}

}  // namespace

class tst_ZnDeviceConnectDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();

  void listsCardsAndModesWithTheChoiceInForce();
  void confirmingMakesTheChoiceTheManagers();
  void leavingKeepsCardAndMode_data();
  void leavingKeepsCardAndMode();
  void withoutACardConfirmingDoesNothing();

 private:
  // The card the manager opens when output starts.
  QString cardInUse();
};

void tst_ZnDeviceConnectDlg::initTestCase() {
  ZnTest::PrepareAppDir({});
  useCards({QStringLiteral("Card A"), QStringLiteral("Card B")});
  QCOMPARE(DeckLinkDeviceManager::instance()->GetDeviceModel()->rowCount(), 2);
}

// confirmingMakesTheChoiceTheManagers leaves Card B and mode 7 in the manager; without this reset
// the cases would depend on their order.
void tst_ZnDeviceConnectDlg::init() {
  DeckLinkDeviceManager* manager = DeckLinkDeviceManager::instance();
  manager->SelectDevice(0);
  manager->SetModeIndex(0);
}

// Starts and stops output once and returns the first driver call logged, such as "QueryOutput(Card
// B) -> 0". The log is cleared first, so that an earlier run cannot supply that entry. The result
// is an empty string if output does not start or nothing was logged.
QString tst_ZnDeviceConnectDlg::cardInUse() {
  DeckLinkDeviceManager* manager = DeckLinkDeviceManager::instance();
  VirtualCardLog::instance().Clear();
  if (!manager->StartPush())
    return QString();
  manager->StopPush();
  return VirtualCardLog::instance().Calls().value(0);
}

void tst_ZnDeviceConnectDlg::listsCardsAndModesWithTheChoiceInForce() {
  ZnDeviceConnectDlg first;
  QCOMPARE(first.deviceBox()->currentText(), QStringLiteral("Card A"));
  QCOMPARE(first.deviceBox()->count(), 2);
  QStringList modes;
  for (int i = 0; i < first.modeBox()->count(); ++i)
    modes << first.modeBox()->itemText(i);
  // The order matters as much as the texts, because the row number is what the manager keeps as
  // the mode index: row 7, "SD 576_50p", is the mode that gives 720 x 576 below.
  QCOMPARE(modes, QStringList({"HD 1080_25p", "HD 1080_50i", "HD 1080_50p", "HD 1080_60p",
                               "HD 720_50p", "HD 720_60p", "SD 576_50i", "SD 576_50p",
                               "4K 2160_25p", "4K 2160_50p", "4K 2160_60p"}));
  QCOMPARE(first.modeBox()->currentText(), QStringLiteral("HD 1080_25p"));
  QCOMPARE(first.titleBar()->titleLabel()->text(), QStringLiteral("输出设备"));
  QVERIFY(first.titleBar()->minimizeButton()->isHidden());
  QVERIFY(first.titleBar()->maximizeButton()->isHidden());
}

void tst_ZnDeviceConnectDlg::confirmingMakesTheChoiceTheManagers() {
  {
    // The dialog is destroyed at the end of this block, so the checks after it read what the
    // manager kept and not the dialog's own state.
    ZnDeviceConnectDlg dialog;
    dialog.show();
    dialog.deviceBox()->setCurrentIndex(1);
    dialog.modeBox()->setCurrentIndex(7);
    QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
  }
  QCOMPARE(DeckLinkDeviceManager::instance()->GetModeIndex(), 7);
  QCOMPARE(DeckLinkDeviceManager::instance()->GetVideoSize(), QSize(720, 576));
  QCOMPARE(cardInUse(), QStringLiteral("QueryOutput(Card B) -> 0"));
  // The next opening shows the choice.
  ZnDeviceConnectDlg again;
  QCOMPARE(again.modeBox()->currentText(), QStringLiteral("SD 576_50p"));
}

void tst_ZnDeviceConnectDlg::leavingKeepsCardAndMode_data() {
  QTest::addColumn<bool>("byCancel");
  QTest::newRow("cancel") << true;
  QTest::newRow("title bar close") << false;
}

void tst_ZnDeviceConnectDlg::leavingKeepsCardAndMode() {
  QFETCH(bool, byCancel);
  ZnDeviceConnectDlg dialog;
  // exec() blocks until the dialog closes, so the clicks are queued here and run inside its event
  // loop.
  QTimer::singleShot(0, &dialog, [&] {
    dialog.deviceBox()->setCurrentIndex(1);
    dialog.modeBox()->setCurrentIndex(4);
    // The cast gives both branches of the conditional the same pointer type.
    QTest::mouseClick(byCancel ? static_cast<QPushButton*>(dialog.cancelButton())
                               : dialog.titleBar()->closeButton(),
                      Qt::LeftButton);
  });
  QCOMPARE(dialog.exec(), int(QDialog::Rejected));
  QCOMPARE(DeckLinkDeviceManager::instance()->GetModeIndex(), 0);
  QCOMPARE(cardInUse(), QStringLiteral("QueryOutput(Card A) -> 0"));
}

// The manager in this process already lists two cards, so the empty list is tried in a process of
// its own. The expected line means no cards listed, dialog still open and mode still 0.
void tst_ZnDeviceConnectDlg::withoutACardConfirmingDoesNothing() {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {"--confirm-without-card"});
  QVERIFY(child.waitForFinished(120000));
  // An exit code of 0 shows that the child reached its print statement; the trim below removes the
  // line's newline.
  QCOMPARE(child.exitCode(), 0);
  QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), QStringLiteral("0|open|0"));
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Looked at before qExec, which would reject the option as unknown. The QApplication already
  // exists here because the child shows a dialog too.
  if (argc > 1 && qstrcmp(argv[1], "--confirm-without-card") == 0)
    return confirmWithoutCard();
  tst_ZnDeviceConnectDlg test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnDeviceConnectDlg.moc"
