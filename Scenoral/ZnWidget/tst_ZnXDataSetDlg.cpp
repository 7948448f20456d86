#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnXDataSetDlg.h"
#include "ZnWidget/testsupport/ModalSteps.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>
#include <platform/testsupport/WorkbookTestWriter.h>

#include <ZnComboBoxListView.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QStringList items(const QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i)
    texts << box->itemText(i);
  return texts;
}

}  // namespace

class tst_ZnXDataSetDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    QVERIFY(dir_.isValid());
    ZnTest::WorkbookTestWriter book;
    book.addSheet(QStringLiteral("一月"));
    book.setCell(QStringLiteral("A1"), QStringLiteral("x"));
    book.addSheet(QStringLiteral("二月"));
    book.setCell(QStringLiteral("A1"), QStringLiteral("y"));
    QVERIFY(book.saveXlsx(workbook()));
    QVERIFY(ZnTest::WriteFile(csv(), "a,b\n1,2\n"));
    ZnTest::AddSource(QStringLiteral("已有"), QStringLiteral("已有"), XDataBlank);
  }

  // The checks of "确定", in their order; the dialog stays open on each.
  void confirmChecks_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    const QString rssRefused = QStringLiteral("请填写正确的rss源地址！");
    QTest::newRow("no name") << 3 << ""
                             << ""
                             << "" << QStringLiteral("请输入数据源名称！");
    QTest::newRow("workbook without path") << 1 << ""
                                           << "表"
                                           << "" << QStringLiteral("地址不能为空，请填写！");
    QTest::newRow("csv without path") << 2 << ""
                                      << "表"
                                      << "" << QStringLiteral("地址不能为空，请填写！");
    QTest::newRow("rss empty") << 3 << ""
                               << "表"
                               << "" << rssRefused;
    QTest::newRow("rss ftp") << 3 << ""
                             << "表"
                             << "ftp://feeds.test/a" << rssRefused;
    QTest::newRow("rss upper case") << 3 << ""
                                    << "表"
                                    << "HTTP://feeds.test/a" << rssRefused;
    QTest::newRow("rss with words before") << 3 << ""
                                           << "表"
                                           << "see http://feeds.test/a"
                                           << "";
    QTest::newRow("name of another source") << 0 << ""
                                            << "已有"
                                            << "" << QStringLiteral("名称重复！");
    QTest::newRow("edited source keeps its name") << 0 << "已有"
                                                  << "已有"
                                                  << ""
                                                  << "";
    QTest::newRow("renamed to another source") << 0 << "新"
                                               << "已有"
                                               << "" << QStringLiteral("名称重复！");
    QTest::newRow("twenty characters") << 0 << "" << QString(20, QChar(0x540D)) << ""
                                       << "";
  }
  void confirmChecks() {
    QFETCH(int, type);
    QFETCH(QString, opening);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, message);
    ZnMsgDlgAnswerer messages;
    ZnXDataSetDlg dialog(type, opening, QString());
    dialog.show();
    dialog.m_uiXDataName->setText(name);
    (type == 3 ? dialog.m_uiRss : dialog.m_uiOpenfilePath)->setText(address);
    QTest::mouseClick(dialog.m_uiSure, Qt::LeftButton);
    if (message.isEmpty()) {
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QVERIFY(messages.Texts().isEmpty());
      return;
    }
    QTRY_COMPARE(messages.Texts(), QStringList{message});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }

  void nameTakesTwentyCharacters() {
    ZnXDataSetDlg dialog(0, QString(), QString());
    dialog.show();
    dialog.m_uiXDataName->setFocus();
    QTest::keyClicks(dialog.m_uiXDataName, QString(21, QLatin1Char('a')));
    QCOMPARE(dialog.m_uiXDataName->text(), QString(20, QLatin1Char('a')));
  }

  // What each type shows and the locator it composes.
  void locatorOfEachType() {
    ZnXDataSetDlg blank(0, QString(), QString());
    blank.m_uiXDataName->setText(QStringLiteral("空白"));
    QCOMPARE(blank.getUrl(), QStringLiteral("空白"));
    QVERIFY(blank.m_uiOpenfilePath->isHidden() && blank.m_uiRss->isHidden());

    ZnXDataSetDlg rss(3, QStringLiteral("新闻"), QStringLiteral("http://feeds.test/a?x=1&y"));
    QCOMPARE(rss.getUrl(), QStringLiteral("http://feeds.test/a?x=1&y"));
    QVERIFY(rss.m_uiOpenfilePath->isHidden() && rss.m_uiOpenBtn->isHidden());

    // Without sheets the locator ends in "?".
    ZnXDataSetDlg missing(1, QString(), QString());
    missing.m_uiOpenfilePath->setText(dir_.filePath(QStringLiteral("none.xlsx")));
    QCOMPARE(missing.getUrl(), dir_.filePath(QStringLiteral("none.xlsx")) + QLatin1Char('?'));
  }

  // Editing lists the stored file's sheets and keeps the stored one; a sheet
  // that is gone leaves the first. A CSV file's one sheet is kept as well.
  void editListsTheStoredSheets_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("stored sheet") << 1 << workbook() << "二月" << QStringList{"一月", "二月"}
                                  << "二月";
    QTest::newRow("sheet gone") << 1 << workbook() << "三月" << QStringList{"一月", "二月"}
                                << "一月";
    QTest::newRow("csv") << 2 << csv() << "名单" << QStringList{"名单"} << "名单";
  }
  void editListsTheStoredSheets() {
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(QString, sheet);
    QFETCH(QStringList, sheets);
    QFETCH(QString, chosen);
    ZnXDataSetDlg dialog(type, QStringLiteral("表"), path + QLatin1Char('?') + sheet);
    dialog.setEditMode(true);
    dialog.show();
    QCOMPARE(dialog.m_uiOpenfilePath->text(), path);
    QVERIFY(!dialog.m_uiOpenfilePath->isEnabled());
    QVERIFY(dialog.m_uiOpenBtn->isHidden());
    QCOMPARE(dialog.labelSelectSheet->isVisible(), type == 1);
    QTRY_COMPARE(items(dialog.m_comboBox), sheets);  // listed off the GUI thread
    QCOMPARE(dialog.getUrl(), path + QLatin1Char('?') + chosen);
  }

  // The file chooser fills the path and lists the sheets.
  void chosenFileListsItsSheets() {
    ZnXDataSetDlg dialog(1, QString(), QString());
    dialog.show();
    ModalSteps steps;
    steps.then<QFileDialog>([this](QFileDialog* chooser) { ChooseFile(chooser, workbook()); });
    dialog.m_uiOpenBtn->click();
    QVERIFY(steps.done());
    QCOMPARE(dialog.m_uiOpenfilePath->text(), workbook());
    QTRY_COMPARE(items(dialog.m_comboBox), (QStringList{"一月", "二月"}));
    dialog.m_uiXDataName->setText(QStringLiteral("月报"));
    QTest::mouseClick(dialog.m_uiSure, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.getName(), QStringLiteral("月报"));
    QCOMPARE(dialog.getUrl(), workbook() + QStringLiteral("?一月"));
  }

  // "确定" before the sheets are listed closes the dialog once they are, with
  // the stored sheet; the dialog closed first is not told.
  void confirmWhileListing() {
    ZnXDataSetDlg dialog(1, QStringLiteral("表"), workbook() + QStringLiteral("?二月"));
    dialog.setEditMode(true);
    dialog.show();
    dialog.m_uiSure->click();  // no event has run: the listing has not answered
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(items(dialog.m_comboBox).isEmpty());
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.getUrl(), workbook() + QStringLiteral("?二月"));

    auto closed = std::make_unique<ZnXDataSetDlg>(1, QString(), workbook() + QStringLiteral("?一月"));
    closed.reset();
    ZnXDataSetDlg later(1, QString(), workbook() + QStringLiteral("?二月"));
    QTRY_COMPARE(items(later.m_comboBox), (QStringList{"一月", "二月"}));
  }

  void closeAndCancelReject() {
    for (const bool viaClose : {true, false}) {
      ZnXDataSetDlg dialog(0, QString(), QString());
      dialog.show();
      QTest::mouseClick(viaClose ? dialog.m_pClose : dialog.m_uiCancle, Qt::LeftButton);
      QTRY_VERIFY(!dialog.isVisible());
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
  }

 private:
  QString workbook() const { return dir_.filePath(QStringLiteral("报表.xlsx")); }
  QString csv() const { return dir_.filePath(QStringLiteral("名单.csv")); }

  QTemporaryDir dir_;
};

QTEST_MAIN(tst_ZnXDataSetDlg)
#include "tst_ZnXDataSetDlg.moc"
