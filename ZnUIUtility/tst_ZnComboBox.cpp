/*
 * Tests two combo boxes whose popup lists use a delegate that paints no focus frame, and the
 * option to refuse keyboard focus. The focus test reaches the box in three ways, each with the
 * option on and off. Focus and popup changes arrive through events, so those tests show a window
 * and retry their checks. The delegate is tested without a window, through a style that records
 * what it is asked to paint.
 */
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QtTest>

#include "NoFocusFrameDelegate.h"
#include "ZnComboBox.h"
#include "ZnComboBoxListView.h"

namespace {
// Remembers the state the item view item was painted with.
class RecordingStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_ItemViewItem)
      painted = option->state;
    QProxyStyle::drawControl(element, option, painter, widget);
  }
  // Mutable because drawControl() is const.
  mutable QStyle::State painted = QStyle::State_None;
};
}  // namespace

class tst_ZnComboBox : public QObject {
  Q_OBJECT
 private slots:
  void itemsLiveInThePopupList();
  void noFocusGivesFocusUp_data();
  void noFocusGivesFocusUp();
  void noFocusStillSelects();
  void delegateDropsOnlyTheFocusState();
};

void tst_ZnComboBox::itemsLiveInThePopupList() {
  ZnComboBox combo;
  QCOMPARE(combo.objectName(), QString("ZnComboBox"));
  auto* list = qobject_cast<QListWidget*>(combo.view());
  QVERIFY(list);
  QCOMPARE(list->parent() != nullptr, true);
  QVERIFY(qobject_cast<NoFocusFrameDelegate*>(list->itemDelegate()));
  combo.addItems({QStringLiteral("一"), QStringLiteral("二")});
  // Items added through the box appear in the list widget, so both work on the same data.
  QCOMPARE(list->count(), 2);
  QCOMPARE(list->item(1)->text(), QString("二"));

  ZnComboBoxListView other;
  // The second class carries the same object name, so a style sheet rule for that name matches
  // both.
  QCOMPARE(other.objectName(), QString("ZnComboBox"));
  QVERIFY(qobject_cast<QListView*>(other.view()));
  QVERIFY(qobject_cast<NoFocusFrameDelegate*>(other.view()->itemDelegate()));
  other.addItem(QStringLiteral("a"));
  QCOMPARE(other.view()->model()->rowCount(), 1);
}

void tst_ZnComboBox::noFocusGivesFocusUp_data() {
  QTest::addColumn<bool>("noFocus");
  QTest::addColumn<QString>("how");
  // Three ways with the option on and off give six rows.
  for (const char* how : {"programmatic", "tab", "mouse"}) {
    QTest::addRow("on, %s", how) << true << how;
    QTest::addRow("off, %s", how) << false << how;
  }
}

void tst_ZnComboBox::noFocusGivesFocusUp() {
  QFETCH(bool, noFocus);
  QFETCH(QString, how);

  QWidget window;
  auto* edit = new QLineEdit(&window);
  auto* combo = new ZnComboBox(&window);
  combo->setGeometry(0, 40, 120, 25);
  combo->addItems({"a", "b"});
  combo->setNoFocus(noFocus);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // A widget gets the keyboard focus only in the active window.
  QApplication::setActiveWindow(&window);
  edit->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), edit);

  if (how == "programmatic") {
    combo->setFocus();
  } else if (how == "tab") {
    // The box was created right after the line edit, so it is next in the tab order.
    QTest::keyClick(edit, Qt::Key_Tab);
  } else {
    QTest::mouseClick(combo, Qt::LeftButton);
    // The click may leave the popup open; close it so that it does not affect the focus check.
    if (QWidget* popup = QApplication::activePopupWidget())
      popup->close();
  }
  if (noFocus) {
    // Retried, since the box may receive the focus first and drop it afterwards.
    QTRY_VERIFY(!combo->hasFocus());
    QVERIFY(!edit->hasFocus());  // nobody takes the focus instead
  } else {
    QTRY_VERIFY(combo->hasFocus());
  }
}

void tst_ZnComboBox::noFocusStillSelects() {
  ZnComboBox combo;
  combo.addItems({"a", "b", "c"});
  combo.setNoFocus(true);
  combo.show();
  QVERIFY(QTest::qWaitForWindowExposed(&combo));
  combo.showPopup();
  QTRY_VERIFY(combo.view()->isVisible());
  // Moves the list's current row; Return then commits it to the box, as a user would do by
  // keyboard.
  combo.view()->setCurrentIndex(combo.model()->index(2, 0));
  QTest::keyClick(combo.view(), Qt::Key_Return);
  QCOMPARE(combo.currentIndex(), 2);
}

void tst_ZnComboBox::delegateDropsOnlyTheFocusState() {
  auto* style = new RecordingStyle;
  // The option below carries no widget, so painting falls back to the application's style; the
  // recorder must therefore be installed there before paint().
  QApplication::setStyle(style);  // the application owns it
  QStandardItemModel model(1, 1);
  model.setItem(0, 0, new QStandardItem(QStringLiteral("x")));
  NoFocusFrameDelegate delegate;
  QImage image(50, 20, QImage::Format_ARGB32);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.rect = image.rect();
  // Four flags go in; the focus flag must be gone from the recorded state and the other three must
  // survive.
  option.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_HasFocus |
                 QStyle::State_MouseOver;
  delegate.paint(&painter, option, model.index(0, 0));
  QVERIFY(!(style->painted & QStyle::State_HasFocus));
  QVERIFY(style->painted & QStyle::State_Selected);
  QVERIFY(style->painted & QStyle::State_MouseOver);
  QVERIFY(style->painted & QStyle::State_Enabled);
}

QTEST_MAIN(tst_ZnComboBox)
#include "tst_ZnComboBox.moc"
