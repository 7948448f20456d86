/*
 * Runs the data source dialog for its four types: 0 blank, 1 workbook, 2 CSV file and 3 RSS
 * address. Real files in a temporary directory feed it, and the tests check which input "确定"
 * accepts, which message a refusal brings and what locator getUrl() composes. For files the
 * locator is the path, "?" and the sheet name. Sheets are listed off the GUI thread, so results
 * that depend on them are awaited with the QTRY macros, which keep events running; plain
 * comparisons stand where the answer must already be there.
 */
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnXDataSetDlg.h"
#include "ZnWidget/testsupport/ModalSteps.h"
#include "requestData/FetchMessage.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>
#include <platform/testsupport/WorkbookTestWriter.h>

#include <ZnComboBoxListView.h>

#include <QFileDialog>
#include <QFileInfo>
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

// Types text key by key; characters without a key of their own (a path's
// Chinese) come as the text of a key press, as an input method gives them.
void typeText(QWidget* field, const QString& text) {
  // Splits at 0x80: ASCII characters go through keyClick(), which takes a Latin-1 char, and the
  // others are sent as a key event that carries their text.
  for (const QChar c : text) {
    if (c.unicode() < 0x80)
      QTest::keyClick(field, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

}  // namespace

class tst_ZnXDataSetDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
    // Every path in these tests lies in this directory, so nothing else can run without it.
    QVERIFY(dir_.isValid());
    ZnTest::WorkbookTestWriter book;
    // Two sheets, so that tests can tell the stored sheet from the first one.
    book.addSheet(QStringLiteral("一月"));
    book.setCell(QStringLiteral("A1"), QStringLiteral("x"));
    book.addSheet(QStringLiteral("二月"));
    book.setCell(QStringLiteral("A1"), QStringLiteral("y"));
    QVERIFY(book.saveXlsx(workbook()));
    QVERIFY(ZnTest::WriteFile(csv(), "a,b\n1,2\n"));
    // The bytes begin like a zip archive, the container of xlsx files, but no archive follows, so
    // the file exists and can be read without being a workbook.
    QVERIFY(ZnTest::WriteFile(damaged(), "PK\x03\x04 not really"));
    // Gives the duplicate name checks a source to collide with.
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
    // The address is empty here too, yet the message is about the name: the name is checked first.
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
    // The second value is the name the dialog was opened with. Keeping it is no duplicate,
    // although a source of that name exists; the next row opens with another name and is refused.
    QTest::newRow("edited source keeps its name") << 0 << "已有"
                                                  << "已有"
                                                  << ""
                                                  << "";
    QTest::newRow("renamed to another source") << 0 << "新"
                                               << "已有"
                                               << "" << QStringLiteral("名称重复！");
    // Twenty is the longest name allowed. The address stays empty, which a blank source accepts.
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
    // An empty message in a row stands for success: the dialog is accepted and no message has
    // appeared.
    if (message.isEmpty()) {
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QVERIFY(messages.Texts().isEmpty());
      return;
    }
    QTRY_COMPARE(messages.Texts(), QStringList{message});
    // Rejected is also the result a QDialog starts with, so it alone would not show that the
    // dialog is still open; being visible does.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }

  void nameTakesTwentyCharacters() {
    ZnXDataSetDlg dialog(0, QString(), QString());
    dialog.show();
    dialog.m_uiXDataName->setFocus();
    // Types one key more than fits; the last one must be dropped.
    QTest::keyClicks(dialog.m_uiXDataName, QString(21, QLatin1Char('a')));
    QCOMPARE(dialog.m_uiXDataName->text(), QString(20, QLatin1Char('a')));
  }

  // What each type shows and the locator it composes.
  void locatorOfEachType() {
    ZnXDataSetDlg blank(0, QString(), QString());
    blank.m_uiXDataName->setText(QStringLiteral("空白"));
    // A blank source has no address, so its name serves as the locator.
    QCOMPARE(blank.getUrl(), QStringLiteral("空白"));
    // isHidden() is asked because the dialog is not shown: isVisible() would be false for every
    // child.
    QVERIFY(blank.m_uiOpenfilePath->isHidden() && blank.m_uiRss->isHidden());

    // An RSS address may hold a "?" of its own; it must come back whole, not be split into path
    // and sheet.
    ZnXDataSetDlg rss(3, QStringLiteral("新闻"), QStringLiteral("http://feeds.test/a?x=1&y"));
    QCOMPARE(rss.getUrl(), QStringLiteral("http://feeds.test/a?x=1&y"));
    QVERIFY(rss.m_uiOpenfilePath->isHidden() && rss.m_uiOpenBtn->isHidden());

    // Without sheets the locator ends in "?".
    ZnXDataSetDlg missing(1, QString(), QString());
    // No file of this name is ever created, so there is no sheet to append.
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
    // The workbook has no sheet "三月", so the first one, "一月", is taken.
    QTest::newRow("sheet gone") << 1 << workbook() << "三月" << QStringList{"一月", "二月"}
                                << "一月";
    // The only sheet of a CSV file is named after the file without its extension.
    QTest::newRow("csv") << 2 << csv() << "名单" << QStringList{"名单"} << "名单";
  }
  void editListsTheStoredSheets() {
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(QString, sheet);
    QFETCH(QStringList, sheets);
    QFETCH(QString, chosen);
    ZnXDataSetDlg dialog(type, QStringLiteral("表"), path + QLatin1Char('?') + sheet);
    // In edit mode the path is fixed: the field is disabled and the button for choosing a file is
    // hidden.
    dialog.setEditMode(true);
    dialog.show();
    QCOMPARE(dialog.m_uiOpenfilePath->text(), path);
    QVERIFY(!dialog.m_uiOpenfilePath->isEnabled());
    QVERIFY(dialog.m_uiOpenBtn->isHidden());
    QCOMPARE(dialog.labelSelectSheet->isVisible(), type == 1);
    QTRY_COMPARE(items(dialog.m_comboBox), sheets);  // listed off the GUI thread
    // Asked only after the wait above, since the box is empty until the listing answers and no
    // sheet could be appended.
    QCOMPARE(dialog.getUrl(), path + QLatin1Char('?') + chosen);
  }

  // The file chooser fills the path and lists the sheets.
  void chosenFileListsItsSheets() {
    ZnXDataSetDlg dialog(1, QString(), QString());
    dialog.show();
    ModalSteps steps;
    // The step is registered before the click because the chooser is modal: click() does not
    // return until it has been closed.
    steps.then<QFileDialog>([this](QFileDialog* chooser) { ChooseFile(chooser, workbook()); });
    dialog.m_uiOpenBtn->click();
    QVERIFY(steps.done());
    QCOMPARE(dialog.m_uiOpenfilePath->text(), workbook());
    QTRY_COMPARE(items(dialog.m_comboBox), (QStringList{"一月", "二月"}));
    dialog.m_uiXDataName->setText(QStringLiteral("月报"));
    QTest::mouseClick(dialog.m_uiSure, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.getName(), QStringLiteral("月报"));
    // No sheet was picked, so the first one listed is used.
    QCOMPARE(dialog.getUrl(), workbook() + QStringLiteral("?一月"));
  }

  // A path typed rather than chosen is listed when the field is left, or at
  // the latest by "确定" (Return confirms too), which waits for the listing.
  void typedPathListsItsSheets_data() {
    QTest::addColumn<int>("type");
    // The expected sheets follow from the file: two in the workbook, and for the CSV file its base
    // name.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("then");  // "tab", "return" or "confirm"
    QTest::addColumn<QStringList>("sheets");
    QTest::newRow("workbook, field left")
        << 1 << workbook() << "tab" << QStringList{"一月", "二月"};
    QTest::newRow("csv, field left") << 2 << csv() << "tab" << QStringList{"名单"};
    QTest::newRow("csv, return") << 2 << csv() << "return" << QStringList{"名单"};
    QTest::newRow("csv, straight to confirm") << 2 << csv() << "confirm" << QStringList{"名单"};
  }
  void typedPathListsItsSheets() {
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(QString, then);
    QFETCH(QStringList, sheets);
    ZnMsgDlgAnswerer messages;
    ZnXDataSetDlg dialog(type, QString(), QString());
    dialog.show();
    dialog.activateWindow();
    // Key presses and focus changes act as they do for a user only in the active window, so the
    // test waits for it before typing.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.m_uiXDataName->setText(QStringLiteral("名单"));
    dialog.m_uiOpenfilePath->setFocus();
    typeText(dialog.m_uiOpenfilePath, path);
    QCOMPARE(dialog.m_uiOpenfilePath->text(), path);
    if (then == QLatin1String("tab")) {
      // Tab takes the focus away, and that alone must start the listing. The dialog has not been
      // confirmed at this point, so it is still unaccepted until the button is clicked.
      QTest::keyClick(dialog.m_uiOpenfilePath, Qt::Key_Tab);
      QTRY_COMPARE(items(dialog.m_comboBox), sheets);
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      QTest::mouseClick(dialog.m_uiSure, Qt::LeftButton);
    } else if (then == QLatin1String("return")) {
      QTest::keyClick(dialog.m_uiOpenfilePath, Qt::Key_Return);
    } else {
      dialog.m_uiSure->click();
    }
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    // Compared without waiting: once the dialog is accepted the sheets must already be there, even
    // if Return or the button came straight after typing.
    QCOMPARE(items(dialog.m_comboBox), sheets);
    QCOMPARE(dialog.getUrl(), path + QLatin1Char('?') + sheets.first());
    QVERIFY(messages.Texts().isEmpty());
  }

  // A file that gives no sheet is refused with the reason; the dialog stays
  // open and a path put right is taken.
  void fileWithoutSheetsIsRefused_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    // This file is never written, unlike the one csv() names.
    const QString missing = dir_.filePath(QStringLiteral("rows.csv"));
    QTest::newRow("missing csv") << 2 << missing
                                 << QString::fromUtf8(kWorkbookUnreadableText).arg("rows.csv");
    // A folder exists but cannot be read as a file, so it gets the same text as a missing one,
    // with the folder's own name filled in.
    QTest::newRow("folder")
        << 1 << dir_.path()
        << QString::fromUtf8(kWorkbookUnreadableText).arg(QFileInfo(dir_.path()).fileName());
    // The file can be opened but its content is no workbook, which has a message of its own.
    QTest::newRow("no workbook") << 1 << damaged()
                                 << QString::fromUtf8(kNotAWorkbookText).arg("坏.xlsx");
  }
  void fileWithoutSheetsIsRefused() {
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(QString, message);
    ZnMsgDlgAnswerer messages;
    ZnXDataSetDlg dialog(type, QString(), QString());
    dialog.show();
    dialog.m_uiXDataName->setText(QStringLiteral("表"));
    dialog.m_uiOpenfilePath->setText(path);
    dialog.m_uiSure->click();
    QTRY_COMPARE(messages.Texts(), QStringList{message});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Refused again without listing anew while the path stays as it is.
    dialog.m_uiSure->click();
    // The second click must bring a second message, not pass silently.
    QTRY_COMPARE(messages.Texts().size(), 2);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // A changed path drops the earlier refusal: the good file is listed and the pending
    // confirmation goes through without a third message.
    dialog.m_uiOpenfilePath->setText(type == 2 ? csv() : workbook());
    dialog.m_uiSure->click();
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(messages.Texts().size(), 2);
  }

  // "确定" before the sheets are listed closes the dialog once they are, with
  // the stored sheet; the dialog closed first is not told.
  void confirmWhileListing() {
    // Passing a stored path to the constructor is enough to start the listing.
    ZnXDataSetDlg dialog(1, QStringLiteral("表"), workbook() + QStringLiteral("?二月"));
    dialog.setEditMode(true);
    dialog.show();
    dialog.m_uiSure->click();  // no event has run: the listing has not answered
    // Checked before any event is processed: the click must neither accept with an empty sheet
    // list nor block until the listing is done.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(items(dialog.m_comboBox).isEmpty());
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.getUrl(), workbook() + QStringLiteral("?二月"));

    // Held by pointer so that it can be destroyed while its listing may still be running. Waiting
    // for the second dialog's sheets keeps events running, which gives a late answer for the first
    // one the chance to arrive.
    auto closed = std::make_unique<ZnXDataSetDlg>(1, QString(), workbook() + QStringLiteral("?一月"));
    closed.reset();
    ZnXDataSetDlg later(1, QString(), workbook() + QStringLiteral("?二月"));
    QTRY_COMPARE(items(later.m_comboBox), (QStringList{"一月", "二月"}));
  }

  void closeAndCancelReject() {
    // A new dialog for each button, since the first click closes the one it is made in. Its
    // disappearance shows that the click worked, as the result is Rejected from the start.
    for (const bool viaClose : {true, false}) {
      ZnXDataSetDlg dialog(0, QString(), QString());
      dialog.show();
      QTest::mouseClick(viaClose ? dialog.m_pClose : dialog.m_uiCancle, Qt::LeftButton);
      QTRY_VERIFY(!dialog.isVisible());
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
  }

 private:
  // These three only compose paths; the files behind them are written in initTestCase().
  QString workbook() const { return dir_.filePath(QStringLiteral("报表.xlsx")); }
  QString csv() const { return dir_.filePath(QStringLiteral("名单.csv")); }
  QString damaged() const { return dir_.filePath(QStringLiteral("坏.xlsx")); }

  // Removes the directory and the files in it when the test object is destroyed, so they last
  // through all tests.
  QTemporaryDir dir_;
};

QTEST_MAIN(tst_ZnXDataSetDlg)
#include "tst_ZnXDataSetDlg.moc"
