/*
 * Checks that the About dialog shows what the shared settings object holds. The tests that compare
 * texts first load a version record into that object, then build the dialog and read its seven
 * labels back as one list. The settings outlive a single test, and Qt Test runs the slots in the
 * order they are declared, so that order matters.
 */
#include "dialogs/ZnCGAboutDlg.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnVersionRecord.h"

#include <platform/testsupport/TestAppDir.h>

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

QStringList values(const ZnCGAboutDlg& d) {
  return {d.m_uiProductName->text(), d.m_uiVersion->text(), d.m_uiCompanyName->text(),
          d.m_uiCompanyAddr->text(), d.m_uiTel->text(),     d.m_uiMail->text(),
          d.m_uiCopyRight->text()};
}

}  // namespace

class tst_ZnCGAboutDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ZnTest::PrepareAppDir(); }

  // Runs first: the settings object has read no other record yet.
  void missingValuesShowEmpty() {
    ZnVersionRecord partial;
    partial.strings = {
        {"ProductName", "Scenoral"}, {"ProductVersion", "2.1"}, {"FileVersion", "2.1.0.7"}};
    ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
    QVERIFY(settings->ReadVersionInfo(partial));
    ZnCGAboutDlg dialog;
    const QStringList shown = values(dialog);
    // The record holds no company name, so index 2 is empty; the version shown is ProductVersion
    // 2.1, not FileVersion 2.1.0.7.
    QCOMPARE(shown.mid(0, 3), (QStringList{"Scenoral", "2.1", ""}));
    QCOMPARE(shown.last(), QString());
    QCOMPARE(shown.mid(3, 3), (QStringList{settings->GetCompanyAddress(), settings->GetTelephone(),
                                           settings->GetEmail()}));
  }

  void showsTheBuiltRecord() {
    ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
    QVERIFY(settings->ReadVersionInfo(ZnVersionRecord::Built()));
    ZnCGAboutDlg dialog;
    QCOMPARE(values(dialog), (QStringList{settings->GetProductName(), settings->GetVersion(),
                                          settings->GetCompanyName(), settings->GetCompanyAddress(),
                                          settings->GetTelephone(), settings->GetEmail(),
                                          settings->GetLegalNotice()}));
    // Without this, two empty versions would also pass the comparison above.
    QVERIFY(!settings->GetVersion().isEmpty());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("关于"));
    QCOMPARE(dialog.label->text(), QStringLiteral("关于"));
    QCOMPARE(dialog.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
  }

  void closeButtonEndsIt() {
    ZnCGAboutDlg dialog;
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.m_pClose, Qt::LeftButton);
    QTRY_VERIFY(!dialog.isVisible());
  }
};

QTEST_MAIN(tst_ZnCGAboutDlg)
#include "tst_ZnCGAboutDlg.moc"
