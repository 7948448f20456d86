#include "dialogs/ZnTextEdit.h"
#include "dialogs/ZnTextEdit2.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

class tst_ZnTextEdit : public QObject {
  Q_OBJECT

 private slots:
  void endings_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("确认") << "sure" << int(QDialog::Accepted);
    QTest::newRow("close button") << "close" << int(QDialog::Rejected);
    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
  }
  void endings() {
    QFETCH(QString, how);
    QFETCH(int, result);
    ZnTextEdit dialog(QStringLiteral("old"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ZnTextEdit"));
    QCOMPARE(dialog.label->text(), QStringLiteral("编辑"));
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.textEdit->selectAll();
    QTest::keyClicks(dialog.textEdit, QStringLiteral("new"));
    if (how == "sure")
      QTest::mouseClick(dialog.m_uiSure, Qt::LeftButton);
    else if (how == "close")
      QTest::mouseClick(dialog.m_pClose, Qt::LeftButton);
    else
      QTest::keyClick(&dialog, Qt::Key_Escape);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    QCOMPARE(dialog.text(), QStringLiteral("new"));
  }

  // A cell that holds markup is shown and given back as that very text:
  // nothing is drawn bold, and confirming loses none of it.
  void markupStaysText() {
    const QString cell = QStringLiteral("<b>bold</b> and <img src=\"x.png\">");
    ZnTextEdit dialog(cell);
    QCOMPARE(dialog.textEdit->toPlainText(), cell);
    QVERIFY(!dialog.textEdit->toHtml().contains(QStringLiteral("font-weight:600")));
    dialog.open();
    QTest::mouseClick(dialog.m_uiSure, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.text(), cell);
  }

  void emptyTextCanBeConfirmed() {
    ZnTextEdit dialog{QString()};
    dialog.open();
    QTest::mouseClick(dialog.m_uiSure, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.text(), QString());
  }

  void focusOutReportedOnlyWhenFocusMoves() {
    QWidget window;
    auto* box = new ZnTextEdit2(&window);
    auto* other = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    window.show();
    // Qt's own idea of the active window: other tests' windows on the shared
    // display may take the X focus at any time, so no event runs from here on.
    QApplication::setActiveWindow(&window);
    box->setFocus();
    QVERIFY(box->hasFocus());
    QSignalSpy spy(box, &ZnTextEdit2::signalFocusOut);

    // A popup over the box: the box stays the application's focus widget.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(box, &popup);
    QCOMPARE(spy.count(), 0);

    other->setFocus();
    QVERIFY(other->hasFocus());
    QCOMPARE(spy.count(), 1);
  }
};

QTEST_MAIN(tst_ZnTextEdit)
#include "tst_ZnTextEdit.moc"
