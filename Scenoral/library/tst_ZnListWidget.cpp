/*
 * Drives a shown list of three rows through its context menu, in-place editing and keys, with a
 * new widget for each test. The menu runs its own loop inside sendEvent, so onPopup has to start
 * its timer beforehand. The timer's callback reads the entries, triggers the chosen one and closes
 * the menu; only then does the test go on to compare entries and rows.
 */
#include "library/ZnListWidget.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Acts on the context menu once it is on screen, from inside its own loop.
void onPopup(std::function<void(QMenu*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  // A tick that finds no visible popup returns and leaves the timer running for the next try.
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible())
      return;
    // Stopped before act runs, so that events handled during act cannot fire it again. deleteLater
    // is needed because this lambda is still running inside the timer's own signal.
    timer->stop();
    timer->deleteLater();
    act(menu);
  });
  timer->start();
}

QStringList texts(const QMenu* menu) {
  QStringList list;
  for (const QAction* a : menu->actions())
    list << a->text();
  return list;
}

QStringList rows(const QListWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i)
    texts << list.item(i)->text();
  return texts;
}

}  // namespace

class tst_ZnListWidget : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    list_ = new ZnListWidget;
    list_->addItems({"one", "two", "three"});
    list_->resize(200, 200);
    list_->show();
    QVERIFY(QTest::qWaitForWindowExposed(list_));
  }
  void cleanup() { delete list_; }

  void contextMenu_data() {
    QTest::addColumn<bool>("onRow");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("below the last row")
        << false << "" << QStringList{"删除", "清空"} << QStringList{"one", "two", "three"};
    QTest::newRow("on a row") << true << "" << QStringList{"修改", "删除", "清空"}
                              << QStringList{"one", "two", "three"};
    QTest::newRow("delete") << true << "删除" << QStringList{"修改", "删除", "清空"}
                            << QStringList{"one", "three"};
    QTest::newRow("clear") << false << "清空" << QStringList{"删除", "清空"} << QStringList{};
  }
  void contextMenu() {
    QFETCH(bool, onRow);
    QFETCH(QString, choice);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, after);
    list_->setCurrentRow(1);
    // Both points are in viewport coordinates, like the event's position. The second lies 5 pixels
    // above the bottom edge, clear of the three rows.
    const QPoint pos = onRow ? list_->visualItemRect(list_->item(1)).center()
                             : QPoint(10, list_->viewport()->height() - 5);
    QStringList seen;
    onPopup([&](QMenu* menu) {
      seen = texts(menu);
      for (QAction* a : menu->actions()) {
        // An empty choice matches no entry, so the menu is only read and closed.
        if (a->text() == choice)
          a->trigger();
      }
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list_->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list_->viewport(), &event);
    QCOMPARE(seen, offered);
    QCOMPARE(rows(*list_), after);
  }

  void changeEditsTheRowInPlace() {
    list_->setCurrentRow(2);
    list_->slotChange();
    QLineEdit* editor = nullptr;
    // The editor is a child of the viewport; it is looked up again until it is there and visible.
    QTRY_VERIFY((editor = list_->viewport()->findChild<QLineEdit*>()) && editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("3"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(list_->item(2)->text(), QStringLiteral("3"));
  }

  void keys() {
    // Without a current row, Delete has nothing to remove.
    list_->setCurrentRow(-1);
    QTest::keyClick(list_, Qt::Key_Delete);
    QCOMPARE(list_->count(), 3);
    list_->setCurrentRow(0);
    // Down does not move the current row here, so the next Delete removes "one" and not "two".
    QTest::keyClick(list_, Qt::Key_Down);
    QCOMPARE(list_->currentRow(), 0);
    QTest::keyClick(list_, Qt::Key_Delete);
    QCOMPARE(rows(*list_), (QStringList{"two", "three"}));
  }

 private:
  ZnListWidget* list_ = nullptr;
};

QTEST_MAIN(tst_ZnListWidget)
#include "tst_ZnListWidget.moc"
