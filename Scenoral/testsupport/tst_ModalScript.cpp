#include "testsupport/ModalScript.h"

#include <QDialog>
#include <QFileDialog>
#include <QtTest>

// Two scripts alive at once, as when a test keeps one from an earlier
// command: each acts only on the dialogs it is given.
class tst_ModalScript : public QObject {
  Q_OBJECT

 private slots:
  void finishedScriptLeavesLaterDialogsAlone();
  void newestWaitingScriptActs();
  void unexpectedDialogIsClosed();
};

namespace {

void acceptLater(QDialog* dialog) {
  QTimer::singleShot(0, dialog, &QDialog::accept);
}

}  // namespace

void tst_ModalScript::finishedScriptLeavesLaterDialogsAlone() {
  ModalScript done;
  done.then<QDialog>(acceptLater);
  QDialog first;
  QCOMPARE(first.exec(), int(QDialog::Accepted));
  QVERIFY(done.finished());

  // Shown while the finished script lives, answered by someone else.
  QDialog later;
  later.open();
  QTest::qWait(100);
  QVERIFY(later.isVisible());
  later.accept();
  QCOMPARE(done.seen(), QStringList{"QDialog"});
}

void tst_ModalScript::newestWaitingScriptActs() {
  ModalScript older;
  older.then<QDialog>(acceptLater);
  older.then<QFileDialog>(acceptLater);  // its command comes later
  QDialog first;
  QCOMPARE(first.exec(), int(QDialog::Accepted));
  QVERIFY(!older.finished());

  ModalScript newer;
  bool shownThroughout = false;
  newer.then<QDialog>([&shownThroughout](QDialog* d) {
    // Long enough for every script to look at the dialog.
    QTest::qWait(100);
    shownThroughout = d->isVisible();
    d->accept();
  });
  QDialog second;
  QCOMPARE(second.exec(), int(QDialog::Accepted));
  QVERIFY(newer.finished());
  QVERIFY(shownThroughout);
  QCOMPARE(older.seen(), QStringList{"QDialog"});
  QCOMPARE(newer.seen(), QStringList{"QDialog"});
}

void tst_ModalScript::unexpectedDialogIsClosed() {
  ModalScript script;
  script.then<QFileDialog>(acceptLater);
  QDialog other;
  QCOMPARE(other.exec(), int(QDialog::Rejected));
  QVERIFY(!script.finished());
  QCOMPARE(script.seen(), QStringList{"unexpected QDialog"});
}

QTEST_MAIN(tst_ModalScript)
#include "tst_ModalScript.moc"
