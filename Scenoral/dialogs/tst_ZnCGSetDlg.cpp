/*
 * Drives the settings dialog through its widgets and compares the fields, the dialog's working
 * copy and the global settings. Frame and colours reach the global settings through 应用, while the
 * save path is stored without it. The settings are one shared object, so init() puts known values
 * back before each test function and data row. Modal choosers are answered by a ModalScript, which
 * is filled before the click that opens them.
 */
#include "dialogs/ZnCGSetDlg.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnConfig.h"
#include "testsupport/ModalScript.h"

#include <platform/testsupport/TestAppDir.h>

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

ZnCGEditGlobalSetting* settings() {
  return ZnCGEditGlobalSetting::instance();
}

SafeFrameSetting frame(bool line, int left, int top, double width, const char* colour) {
  SafeFrameSetting f;
  f.isLine = line;
  f.LeftWidth = left;
  f.TopWidth = top;
  f.LineWidth = width;
  f.LineColour = QColor(QLatin1String(colour));
  return f;
}

bool sameFrame(const SafeFrameSetting& a, const SafeFrameSetting& b) {
  // qFuzzyCompare() is relative to the smaller value, which suits the non-zero widths 2, 3 and 5
  // used here; 0 would match nothing but an exact 0.
  return a.isLine == b.isLine && a.LeftWidth == b.LeftWidth && a.TopWidth == b.TopWidth &&
         qFuzzyCompare(a.LineWidth, b.LineWidth) && a.LineColour == b.LineColour;
}

// Typed over the field's text, as a user replaces it.
void typeInto(QLineEdit* edit, const QString& text) {
  // The selection makes the first accepted key replace the old text. Key events pass through a
  // field's input check, while setText() gets past a validator.
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

}  // namespace

// Needed so that addColumn() and QFETCH can carry the struct as test data.
Q_DECLARE_METATYPE(SafeFrameSetting)

class tst_ZnCGSetDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(home_.isValid());
    // Set before any dialog exists, so that the files sought in repairRegistersProjectFiles()
    // appear below home_ and not in the user's own data directory.
    qputenv("XDG_DATA_HOME", (home_.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
  }
  void init() {
    // Each value differs from the defaults expected in restoreDefaults() (true, 10, 10, 2, red,
    // black), so a reset that reaches the settings too early shows up.
    settings()->SetSafeFrame(frame(false, 30, 40, 5, "#00ff00"));
    settings()->SetBackColour(QColor(Qt::blue));
  }

  void opensOnGlobalSettingsWithTheSettings() {
    ZnCGSetDlg dialog;
    QCOMPARE(dialog.tabWidget->currentIndex(), 1);
    QCOMPARE(dialog.tabWidget->tabText(1), QStringLiteral("全局设置"));
    QCOMPARE(dialog.m_LineWidthEdit->text(), QStringLiteral("5"));
    QCOMPARE(dialog.m_nLeftEdit->text(), QStringLiteral("30"));
    QCOMPARE(dialog.m_nTopEdit->text(), QStringLiteral("40"));
    QVERIFY(!dialog.groupBox->isChecked());
    QCOMPARE(dialog.m_pbBackColourButton->styleSheet(),
             QStringLiteral("background-color: #0000ff;"));
    QCOMPARE(dialog.m_pbLineColourButton->styleSheet(),
             QStringLiteral("background-color: #00ff00;"));
    QCOMPARE(dialog.m_uiSavePath->text(), ReadSavePath());
  }

  void restoreDefaults_data() {
    QTest::addColumn<bool>("apply");
    QTest::addColumn<SafeFrameSetting>("frameAfter");
    QTest::addColumn<QColor>("backAfter");
    QTest::newRow("then 取消") << false << frame(false, 30, 40, 5, "#00ff00") << QColor(Qt::blue);
    QTest::newRow("then 应用") << true << frame(true, 10, 10, 2, "#ff0000") << QColor(Qt::black);
  }
  void restoreDefaults() {
    QFETCH(bool, apply);
    QFETCH(SafeFrameSetting, frameAfter);
    QFETCH(QColor, backAfter);
    ZnCGSetDlg dialog;
    dialog.open();
    QTest::mouseClick(dialog.m_pReset, Qt::LeftButton);
    QCOMPARE(dialog.m_nLeftEdit->text(), QStringLiteral("10"));
    // The reset has turned the field from 30 to 10, but the stored frame keeps 30 until 应用 is
    // clicked.
    QVERIFY(sameFrame(settings()->GetSafeFrame(), frame(false, 30, 40, 5, "#00ff00")));
    QTest::mouseClick(apply ? dialog.m_uiSure : dialog.m_uiCancel, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(apply ? QDialog::Accepted : QDialog::Rejected));
    QVERIFY(sameFrame(settings()->GetSafeFrame(), frameAfter));
    QCOMPARE(settings()->GetBackColour(), backAfter);
  }

  void numberFieldsTakeDigitsOnly() {
    {
      ZnCGSetDlg dialog;
      // The fields are those of the safe frame's box, usable while it is shown.
      dialog.groupBox->setChecked(true);
      dialog.m_LineWidthEdit->setText(QStringLiteral("3"));
      // With the cursor at the end the dot is refused and the 5 accepted, so 3 becomes 35 and not
      // 3.5.
      dialog.m_LineWidthEdit->end(false);
      QTest::keyClicks(dialog.m_LineWidthEdit, QStringLiteral(".5"));
      QCOMPARE(dialog.m_LineWidthEdit->text(), QStringLiteral("35"));
      typeInto(dialog.m_LineWidthEdit, QStringLiteral("3"));
      typeInto(dialog.m_nLeftEdit, QStringLiteral("12"));
      QTest::keyClicks(dialog.m_nLeftEdit, QStringLiteral("-a+"));
      QCOMPARE(dialog.m_nLeftEdit->text(), QStringLiteral("12"));
      // An empty field is applied as 0, hence the top distance of 0 expected below.
      dialog.m_nTopEdit->clear();
      dialog.open();
      QTest::mouseClick(dialog.m_uiSure, Qt::LeftButton);
    }
    QVERIFY(sameFrame(settings()->GetSafeFrame(), frame(true, 12, 0, 3.0, "#00ff00")));
    ZnCGSetDlg again;
    // The width is stored as the double 3.0 and must come back without a decimal point, as the
    // field takes digits.
    QCOMPARE(again.m_LineWidthEdit->text(), QStringLiteral("3"));
  }

  void colourChooser_data() {
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen") << true;
    QTest::newRow("chooser cancelled") << false;
  }
  void colourChooser() {
    QFETCH(bool, choose);
    // Replaces the blue from init(): with an invalid colour the button shows a picture instead of
    // a plain colour.
    settings()->SetBackColour(QColor());
    ZnCGSetDlg dialog;
    // Not modal: the script acts on the colour chooser only.
    dialog.show();
    QCOMPARE(dialog.m_pbBackColourButton->styleSheet(),
             QStringLiteral("background-image:url(:/ZnOnair_Studio/Resources/backgroud.png)"));
    // The line colour is chosen inside the shown safe frame's box.
    dialog.groupBox->setChecked(true);
    for (QPushButton* button : {dialog.m_pbBackColourButton, dialog.m_pbLineColourButton}) {
      // Each button gets a fresh script, which must be waiting before the click because the
      // chooser is answered while the click is still being handled.
      ModalScript script;
      script.then<QColorDialog>([choose](QColorDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("选择颜色"));
        d->setCurrentColor(QColor(0x12, 0x34, 0x56));
        choose ? d->accept() : d->reject();
      });
      QTest::mouseClick(button, Qt::LeftButton);
      QVERIFY2(script.finished(), qPrintable(script.seen().join(',')));
    }
    QCOMPARE(dialog.workingBackground(), choose ? QColor(0x12, 0x34, 0x56) : QColor());
    QCOMPARE(dialog.workingSafeFrame().LineColour,
             choose ? QColor(0x12, 0x34, 0x56) : QColor(Qt::green));
    QCOMPARE(dialog.m_pbBackColourButton->styleSheet().startsWith("background-color: #123456"),
             choose);
    // Nothing reaches the settings before 应用.
    QCOMPARE(settings()->GetBackColour(), QColor());
  }

  void savePathStoredWhateverCloses() {
    {
      ZnCGSetDlg dialog;
      dialog.show();
      typeInto(dialog.m_uiSavePath, QStringLiteral("/srv/cg"));
      QTest::keyClick(dialog.m_uiSavePath, Qt::Key_Return);
      QTest::mouseClick(dialog.m_uiCancel, Qt::LeftButton);
    }
    // 取消 rejected the dialog, yet the typed path has been stored.
    QCOMPARE(ReadSavePath(), QStringLiteral("/srv/cg"));

    ZnCGSetDlg dialog;
    dialog.open();
    const QString chosen = home_.path();
    ModalScript script;
    script.then<QFileDialog>([chosen](QFileDialog* d) {
      QCOMPARE(d->windowTitle(), QStringLiteral("请选择保存CG文件路径"));
      QVERIFY(chooseInFileDialog(d, chosen));
    });
    QTest::mouseClick(dialog.m_uiChooseAddr, Qt::LeftButton);
    QVERIFY(script.finished());
    QCOMPARE(dialog.m_uiSavePath->text(), chosen);
    // This dialog is still open, so a chosen folder is stored before any button closes it.
    QCOMPARE(ReadSavePath(), chosen);
  }

  void repairRegistersProjectFiles() {
    ZnCGSetDlg dialog;
    QTest::mouseClick(dialog.m_pRepair, Qt::LeftButton);
    QFile entry(home_.path() + "/data/applications/zncg_auto_file.desktop");
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The quotes keep a program path with spaces together as one argument; %f is where the desktop
    // puts the opened file.
    QVERIFY(text.contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\" %f"));
    QVERIFY(text.contains("MimeType=application/x-zncg-project;"));
    QVERIFY(QFile::exists(home_.path() + "/data/mime/packages/zncg_auto_file.xml"));
  }

 private:
  // The directory is deleted along with this member, so it lives as long as the test object and
  // the environment paths into it stay valid for all tests.
  QTemporaryDir home_;
};

QTEST_MAIN(tst_ZnCGSetDlg)
#include "tst_ZnCGSetDlg.moc"
