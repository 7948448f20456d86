/*
 * Tests the message box by running it modally and acting on it from inside its own event loop.
 * runDialog() queues the action and exec() starts the loop; the action must end the dialog, or
 * exec() does not return. The answer is read from two places, the exit code of exec() and
 * m_nResult, and the second is needed to tell 否 from 取消.
 */
#include "ZnMsgDlg.h"
#include "testsupport/ServerMarkup.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using DialogAction = std::function<void(ZnMsgDlg&)>;
Q_DECLARE_METATYPE(DialogAction)

namespace {

// Runs the dialog modally as callers do; act runs once it is on screen.
int runDialog(ZnMsgDlg& dialog, const DialogAction& act) {
  // Queued before exec() because that call blocks; the zero timer fires inside its loop. With the
  // dialog as context, the timer is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, &dialog, [&dialog, act] {
    QTRY_VERIFY(dialog.isVisible());
    act(dialog);
  });
  return dialog.exec();
}

// The texts of the buttons a user sees, left to right.
QStringList visibleButtons(ZnMsgDlg& dialog) {
  QList<QPushButton*> shown;
  for (QPushButton* b : {dialog.m_pCancle, dialog.m_pNo, dialog.m_pYes}) {
    // True only while the dialog itself is on screen, so this helper has to be called from an
    // action and not after exec().
    if (b->isVisible())
      shown << b;
  }
  std::sort(shown.begin(), shown.end(),
            [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  QStringList texts;
  for (QPushButton* b : shown)
    texts << b->text();
  return texts;
}

}  // namespace

class tst_ZnMsgDlg : public QObject {
  Q_OBJECT

 private slots:
  void buttonSets_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("buttons");
    // Types outside 0 to 2 are taken as the nearer end: -1 shows one button, 5 shows three.
    QTest::newRow("-1 as 0") << -1 << QStringList{"是"};
    QTest::newRow("0") << 0 << QStringList{"是"};
    QTest::newRow("1") << 1 << QStringList{"否", "是"};
    QTest::newRow("2") << 2 << QStringList{"取消", "否", "是"};
    QTest::newRow("5 as 2") << 5 << QStringList{"取消", "否", "是"};
  }
  void buttonSets() {
    QFETCH(int, type);
    QFETCH(QStringList, buttons);
    ZnMsgDlg dialog(QStringLiteral("是否保存"), type);
    QStringList seen;
    runDialog(dialog, [&seen](ZnMsgDlg& d) {
      seen = visibleButtons(d);
      d.m_pYes->click();
    });
    QCOMPARE(seen, buttons);
  }

  void outcomes_data() {
    QTest::addColumn<DialogAction>("act");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("exitCode");
    const int accepted = QDialog::Accepted;
    const int rejected = QDialog::Rejected;
    // The lambda is wrapped because a test data value must have exactly the type of its column.
    QTest::newRow("是") << DialogAction([](ZnMsgDlg& d) {
      QTest::mouseClick(d.m_pYes, Qt::LeftButton);
    }) << 0 << accepted;
    QTest::newRow("否") << DialogAction([](ZnMsgDlg& d) {
      QTest::mouseClick(d.m_pNo, Qt::LeftButton);
    }) << 1 << rejected;
    QTest::newRow("取消") << DialogAction([](ZnMsgDlg& d) {
      QTest::mouseClick(d.m_pCancle, Qt::LeftButton);
    }) << 2 << rejected;
    // Leaving without an answer counts as 取消: the title button, Escape and closing the window all
    // give 2.
    QTest::newRow("title close") << DialogAction([](ZnMsgDlg& d) {
      QTest::mouseClick(d.m_pClose, Qt::LeftButton);
    }) << 2 << rejected;
    QTest::newRow("Escape") << DialogAction([](ZnMsgDlg& d) {
      QTest::keyClick(&d, Qt::Key_Escape);
    }) << 2 << rejected;
    QTest::newRow("window closed") << DialogAction([](ZnMsgDlg& d) { d.close(); }) << 2 << rejected;
  }
  void outcomes() {
    QFETCH(DialogAction, act);
    QFETCH(int, result);
    QFETCH(int, exitCode);
    // Type 2 shows all three buttons, so each row finds the one it clicks.
    ZnMsgDlg dialog(QStringLiteral("是否保存"), 2);
    QCOMPARE(runDialog(dialog, act), exitCode);
    QCOMPARE(dialog.m_nResult, result);
  }

  void textsAndFocus() {
    ZnMsgDlg dialog(QString(), 2);
    QCOMPARE(dialog.m_uiMsg->text(), QString());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("提示"));
    QCOMPARE(dialog.label->text(), QStringLiteral("提示"));
    dialog.setTitle(QStringLiteral("数据源"));
    QCOMPARE(dialog.label->text(), QStringLiteral("数据源"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("提示"));
    // 0 is also the value for 是, so m_nResult tells an answer only once the dialog has ended.
    QCOMPARE(dialog.m_nResult, 0);
    QVERIFY(!dialog.parentWidget());
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    for (QPushButton* b : {dialog.m_pClose, dialog.m_pCancle, dialog.m_pNo})
      QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QVERIFY(dialog.m_pYes->focusPolicy() & Qt::TabFocus);
  }

  // A server's text is drawn as the characters it holds, in the message and
  // in the title: no big red heading, no picture read from the disk.
  void serverMarkupShownAsText() {
    ServerMarkup markup;
    ZnMsgDlg dialog(markup.text(), 0);
    dialog.setTitle(markup.text());
    // Starts as true so that the test fails if the action does not run.
    bool shownAsMarkup = true;
    QString text;
    runDialog(dialog, [&](ZnMsgDlg& d) {
      text = d.m_uiMsg->text();
      shownAsMarkup = ServerMarkup::showsMarkup(&d);
      d.m_pYes->click();
    });
    QCOMPARE(text, markup.text());
    QVERIFY(!shownAsMarkup);
  }
};

QTEST_MAIN(tst_ZnMsgDlg)
#include "tst_ZnMsgDlg.moc"
