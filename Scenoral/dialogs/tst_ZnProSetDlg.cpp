/*
 * Tests the project dialog in its start-up and new-project modes, with presets written to the
 * configuration file before any dialog is built. A confirmed dialog leaves its answer in members:
 * m_nMode tells a new project from a file to open, and m_strText holds the name or the path
 * accordingly. Where exec() blocks, a ModalScript set up beforehand fills in the fields and
 * answers the refusal box. A refusal leaves the dialog open until it is cancelled.
 */
#include "ZnMsgDlg.h"
#include "ZnProSetDlg.h"
#include "core/ZnConfig.h"
#include "testsupport/ModalScript.h"

#include <platform/testsupport/TestAppDir.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

void writePresets() {
  QFile ini(ConfigFilePath());
  // WriteOnly empties an existing file, so these presets are all it holds; it is closed when ini
  // goes out of scope.
  QVERIFY(ini.open(QIODevice::WriteOnly));
  ini.write(
      "[RP_SET]\ntotal_num=3\n"
      "name_1=HD\nwidth_1=1920\nheight_1=1080\nfps_1=25\n"
      "name_2=SD\nwidth_2=720\nheight_2=576\nfps_2=25\n"
      "name_3=UHD\nwidth_3=3840\nheight_3=2160\nfps_3=30\n");
}

}  // namespace

class tst_ZnProSetDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    writePresets();
  }

  void presetsFillTheEdits() {
    ZnProSetDlg dialog(ZnProSetDlg::ModeStartUp);
    QCOMPARE(dialog.m_PresetComBox->count(), 3);
    QCOMPARE(dialog.m_widthEdit->text(), QStringLiteral("1920"));
    QCOMPARE(dialog.m_fpsEdit->text(), QStringLiteral("25"));
    // The combo box counts from 0 and the keys in the file from 1, so index 2 is name_3 with
    // height 2160 and 30 fps.
    dialog.m_PresetComBox->setCurrentIndex(2);
    QCOMPARE(dialog.m_heightEdit->text(), QStringLiteral("2160"));
    QCOMPARE(dialog.m_fpsEdit->text(), QStringLiteral("30"));
    dialog.m_widthEdit->setText(QStringLiteral("100"));
    // A width set by hand does not change the chosen preset.
    QCOMPARE(dialog.m_PresetComBox->currentIndex(), 2);
    QCOMPARE(dialog.m_uiCGName->text(), QStringLiteral("未命名"));
  }

  void confirm_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("fps");
    QTest::addColumn<QString>("refusal");  // empty: accepted
    // Both limits are refused themselves: 10 and 40 fail, 11 and 39 pass.
    QTest::newRow("fps 10") << "a"
                            << "1920"
                            << "1080"
                            << "10"
                            << "视频帧率要求在10 - 40 之间，以保证CG质量！";
    QTest::newRow("fps 40") << "a"
                            << "1920"
                            << "1080"
                            << "40"
                            << "视频帧率要求在10 - 40 之间，以保证CG质量！";
    QTest::newRow("fps 11") << "a"
                            << "1920"
                            << "1080"
                            << "11"
                            << "";
    QTest::newRow("fps 39") << "a"
                            << "1920"
                            << "1080"
                            << "39"
                            << "";
    QTest::newRow("width 0") << "a"
                             << "0"
                             << "1080"
                             << "25"
                             << "请填写正确的分辨率！";
    // Text that is no number is refused with the same message as 0.
    QTest::newRow("width not a number") << "a"
                                        << "wide"
                                        << "1080"
                                        << "25"
                                        << "请填写正确的分辨率！";
    QTest::newRow("1 x 1") << "a"
                           << "1"
                           << "1"
                           << "25"
                           << "";
    // All four fields are wrong here, and the message about the name shows that it is checked
    // first.
    QTest::newRow("empty name first") << ""
                                      << "0"
                                      << "0"
                                      << "0"
                                      << "新建文件名为空，请填写！";
    // The name is not trimmed: two blanks are accepted and come back as two blanks.
    QTest::newRow("blanks are a name") << "  "
                                       << "720"
                                       << "576"
                                       << "25"
                                       << "";
  }
  void confirm() {
    QFETCH(QString, name);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, fps);
    QFETCH(QString, refusal);
    ZnProSetDlg dialog(ZnProSetDlg::ModeNewProject);
    ModalScript script;
    // The row's values are captured by reference, which holds because the step runs inside exec(),
    // before confirm() returns.
    script.then<ZnProSetDlg>([&](ZnProSetDlg* d) {
      d->m_uiCGName->setText(name);
      d->m_widthEdit->setText(width);
      d->m_heightEdit->setText(height);
      d->m_fpsEdit->setText(fps);
      clickLater(d->m_pSure);
    });
    // An accepted row ends exec() with the step above and needs neither this one nor the next.
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
    // After a refusal the dialog stays; the user gives up.
    script.then<ZnProSetDlg>([](ZnProSetDlg* d) { clickLater(d->m_uiCancle); });
    const int result = dialog.exec();
    if (!refusal.isEmpty()) {
      QCOMPARE(result, int(QDialog::Rejected));
      // Index 1 is the second dialog seen, the refusal box. If none came, value() gives an empty
      // string and the comparison fails without reading out of range.
      QCOMPARE(script.seen().value(1), QStringLiteral("ZnMsgDlg: ") + refusal);
      return;
    }
    QCOMPARE(result, int(QDialog::Accepted));
    // m_nMode holds the choice made here, not the mode passed to the constructor.
    QCOMPARE(dialog.m_nMode, int(ZnProSetDlg::ChoiceNew));
    QCOMPARE(dialog.m_strText, name);
    QCOMPARE(dialog.m_size, QSize(width.toInt(), height.toInt()));
    QCOMPARE(dialog.m_nFps, fps.toInt());
  }

  void nameRefusesPathCharacters() {
    ZnProSetDlg dialog(ZnProSetDlg::ModeNewProject);
    dialog.m_uiCGName->clear();
    dialog.m_uiCGName->setFocus();
    // The colon, slash and star are refused while the keys around them go in; the backslash, a
    // single character despite its escape, stays.
    QTest::keyClicks(dialog.m_uiCGName, QStringLiteral("a:b/c*d\\e"));
    QCOMPARE(dialog.m_uiCGName->text(), QStringLiteral("abcd\\e"));
  }

  void modes() {
    // Added before the dialog is built, so that it stands first in the recent list.
    AddRecentFile(QStringLiteral("/nowhere/gone.zn"));
    ZnProSetDlg startUp(ZnProSetDlg::ModeStartUp);
    startUp.show();
    QVERIFY(QTest::qWaitForWindowExposed(&startUp));
    QVERIFY(startUp.m_pTitleBar->isVisible() && startUp.m_uiOpenFile->isVisible());
    QVERIFY(!startUp.m_uiCancle->isVisible());
    QListWidget* recent = startUp.m_uiListLastOpenFile;
    QCOMPARE(recent->item(0)->text(), QStringLiteral("/nowhere/gone.zn"));
    // A missing file is still the user's choice: the opener says it is gone.
    const QPoint row = recent->visualItemRect(recent->item(0)).center();
    // A list view takes its mouse events on the viewport, and visualItemRect() gives the row in
    // that widget's coordinates.
    QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(recent->viewport(), Qt::LeftButton, {}, row);
    QCOMPARE(startUp.result(), int(QDialog::Accepted));
    QCOMPARE(startUp.m_nMode, int(ZnProSetDlg::ChoiceOpen));
    QCOMPARE(startUp.m_strText, QStringLiteral("/nowhere/gone.zn"));

    ZnProSetDlg newProject(ZnProSetDlg::ModeNewProject);
    newProject.show();
    QVERIFY(QTest::qWaitForWindowExposed(&newProject));
    QVERIFY(!newProject.m_pTitleBar->isVisible() && !newProject.m_uiOpenFile->isVisible());
    QVERIFY(newProject.m_uiCancle->isVisible());

    ZnProSetDlg closed(ZnProSetDlg::ModeStartUp);
    ModalScript script;
    // Start-up mode shows no 取消 button, but Escape still rejects the dialog.
    script.then<ZnProSetDlg>([](ZnProSetDlg* d) { QTest::keyClick(d, Qt::Key_Escape); });
    QCOMPARE(closed.exec(), int(QDialog::Rejected));
  }
};

QTEST_MAIN(tst_ZnProSetDlg)
#include "tst_ZnProSetDlg.moc"
