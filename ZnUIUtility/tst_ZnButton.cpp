/*
 * Tests the button classes together: their object names, the "type" property that style sheets
 * select on, the menu position and the drawn arrow. The name test builds its values in the data
 * function, where each row creates buttons, and compares them with the row's own tag. The arrow
 * test renders a button into an image and searches its pixels, so it needs no window, whereas the
 * menu test shows a real one.
 */
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include "MenuButton.h"
#include "ZnButton.h"
#include "ZnGrayButton.h"
#include "ZnToolButton.h"
#include "ZnWhiteToolButton.h"
#include "ZnYellowButton.h"

namespace {
// Any clearly visible pixel of the arrow in the right quarter.
bool hasArrowPixel(const QImage& image, int fromX) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = fromX; x < image.width(); ++x) {
      // Nearly opaque and dark: the threshold of 60 leaves out the white background and the
      // caption, whose grey is 166.
      const QRgb c = image.pixel(x, y);
      if (qAlpha(c) > 200 && qGray(c) < 60)
        return true;
    }
  }
  return false;
}

// A white background gives the dark arrow a known contrast. grab() paints the widget without
// showing it.
QImage render(QWidget& w) {
  w.setStyleSheet(QStringLiteral("background: white;"));
  return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}
}  // namespace

class tst_ZnButton : public QObject {
  Q_OBJECT
 private slots:
  void objectNames_data();
  void objectNames();
  void typePropertyOnlyWhenGiven();
  void menuButtonNameAndType();
  void menuOpensBelowTheButton();
  void toolButtonArrowInTheRightQuarter();
};

void tst_ZnButton::objectNames_data() {
  QTest::addColumn<QString>("created");
  QTest::addColumn<QString>("afterReset");
  QTest::addColumn<QString>("className");

  // The lambda is called on the spot; it starts from a different name so that the reset has
  // something to undo.
  QTest::newRow("ZnButton") << ZnButton().objectName() << [] {
    ZnButton b(QStringLiteral("own"));
    b.resetDefaultObjectName();
    return b.QObject::objectName();
  }() << ZnButton().metaObject()->className();
  // Qualified, because the class's static objectName() hides the inherited one and returns a
  // constant whatever the instance is called.
  QTest::newRow("ZnGrayButton") << ZnGrayButton().QObject::objectName() << [] {
    ZnGrayButton b;
    b.setObjectName(QStringLiteral("own"));
    b.resetDefaultObjectName();
    return b.QObject::objectName();
  }() << ZnGrayButton().metaObject()->className();
  QTest::newRow("ZnYellowButton") << ZnYellowButton().QObject::objectName() << [] {
    ZnYellowButton b;
    b.setObjectName(QStringLiteral("own"));
    b.resetDefaultObjectName();
    return b.QObject::objectName();
  }() << ZnYellowButton().metaObject()->className();
  QTest::newRow("ZnToolButton") << ZnToolButton().objectName() << [] {
    ZnToolButton b(QStringLiteral("own"));
    b.resetDefaultObjectName();
    return b.objectName();
  }() << ZnToolButton().metaObject()->className();
  QTest::newRow("ZnWhiteToolButton") << ZnWhiteToolButton().objectName() << [] {
    ZnWhiteToolButton b(QStringLiteral("own"));
    b.resetDefaultObjectName();
    return b.objectName();
  }() << ZnWhiteToolButton().metaObject()->className();
}

void tst_ZnButton::objectNames() {
  QFETCH(QString, created);
  QFETCH(QString, afterReset);
  QFETCH(QString, className);
  // The row tag doubles as the expected object name.
  const QString expected = QString::fromLatin1(QTest::currentDataTag());
  QCOMPARE(created, expected);
  QCOMPARE(afterReset, expected);
  // Gray and yellow have no meta-object of their own.
  const QHash<QString, QString> reported{{"ZnGrayButton", "ZnButton"},
                                         {"ZnYellowButton", "ZnButton"}};
  // Classes not listed in the table are expected to report their own name.
  QCOMPARE(className, reported.value(expected, expected));
}

void tst_ZnButton::typePropertyOnlyWhenGiven() {
  ZnGrayButton gray(nullptr, QString());
  // An invalid property was never set, which differs from one holding an empty string: the
  // constructor skips an empty type, setType() stores it.
  QVERIFY(!gray.property("type").isValid());
  gray.setType(QString());
  QVERIFY(gray.property("type").isValid());
  QCOMPARE(gray.property("type").toString(), QString());

  ZnYellowButton yellow(nullptr, QStringLiteral("ok"));
  QCOMPARE(yellow.property("type").toString(), QString("ok"));
  yellow.setType(QStringLiteral("cancel"));
  QCOMPARE(yellow.property("type").toString(), QString("cancel"));
  QCOMPARE(ZnGrayButton::objectName(), QString("ZnGrayButton"));
  QCOMPARE(ZnYellowButton::objectName(), QString("ZnYellowButton"));

  ZnButton plain;
  QVERIFY(plain.isFlat());
  QVERIFY(plain.autoFillBackground());
}

void tst_ZnButton::menuButtonNameAndType() {
  // The braces matter: with QString() this line would declare a function.
  MenuButton empty(QString{});
  QVERIFY(empty.QObject::objectName().isEmpty());
  QVERIFY(!empty.property("type").isValid());

  MenuButton named(QStringLiteral("fileMenu"));
  QCOMPARE(named.QObject::objectName(), QString("fileMenu"));
  QCOMPARE(named.property("type").toString(), QString("fileMenu"));
  // The reset changes the name alone; the type keeps the text given at construction.
  named.resetDefaultObjectName();
  QCOMPARE(named.QObject::objectName(), QString("MenuButton"));
  QCOMPARE(named.property("type").toString(), QString("fileMenu"));
  QCOMPARE(MenuButton::objectName(), QString("MenuButton"));
  QCOMPARE(named.getMenu()->parent(), &named);
}

void tst_ZnButton::menuOpensBelowTheButton() {
  MenuButton button(QStringLiteral("m"));
  button.getMenu()->addAction(QStringLiteral("one"));
  button.setGeometry(200, 150, 80, 30);
  button.show();
  QVERIFY(QTest::qWaitForWindowExposed(&button));

  QPoint menuAt;
  bool opened = false;
  // Must be armed before click(), which blocks in the menu's own event loop. The timer fires
  // inside that loop, records the state and closes the menu; without the close, click() would not
  // return.
  QTimer::singleShot(200, [&] {
    opened = button.getMenu()->isVisible();
    menuAt = button.getMenu()->pos();
    button.getMenu()->close();
  });
  button.click();  // returns when the menu closes
  QVERIFY(opened);
  // The menu's top left corner meets the button's bottom left corner, 30 pixels below its top.
  QCOMPARE(menuAt, button.mapToGlobal(QPoint(0, button.height())));
}

void tst_ZnButton::toolButtonArrowInTheRightQuarter() {
  ZnWhiteToolButton button;
  button.resize(100, 30);
  button.setText(QStringLiteral("选择"));
  QVERIFY(button.QToolButton::text().isEmpty());  // Qt's own text stays empty
  QCOMPARE(button.text(), QString("选择"));
  QVERIFY(!button.disabledDownArrow());
  // The button is 100 wide, so the right quarter starts at column 75.
  QVERIFY(hasArrowPixel(render(button), 75));

  button.setDisabledDownArrow();
  QVERIFY(button.disabledDownArrow());
  // With the arrow switched off the dark pixels are gone, which proves that the first hit was the
  // arrow and not the caption.
  QVERIFY(!hasArrowPixel(render(button), 75));
}

QTEST_MAIN(tst_ZnButton)
#include "tst_ZnButton.moc"
