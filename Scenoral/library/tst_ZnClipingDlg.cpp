/*
 * Checks that the crop area is a child widget of its owner, not a window, and is filled with one
 * translucent blue.
 */
#include "library/ZnClipingDlg.h"

#include <QtTest>

class tst_ZnClipingDlg : public QObject {
  Q_OBJECT

 private slots:
  void translucentBlueChildOfItsOwner() {
    QWidget owner;
    owner.resize(300, 200);
    auto* crop = new ZnClipingDlg(&owner);
    QVERIFY(!crop->isWindow());
    QCOMPARE(crop->objectName(), QStringLiteral("ZnClipingDlg"));
    QCOMPARE(crop->size(), QSize(496, 362));
    crop->setGeometry(20, 30, 40, 50);
    // Showing the owner is enough, as a child created beforehand appears with it.
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QTRY_VERIFY(crop->isVisible());
    // ARGB32 doesn't premultiply colours, so blue reads as 255 beside an alpha of 100.
    const QImage image = crop->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(40, 50));
    QCOMPARE(QColor::fromRgba(image.pixel(0, 0)), QColor(0, 0, 255, 100));
    QCOMPARE(QColor::fromRgba(image.pixel(39, 49)), QColor(0, 0, 255, 100));
  }
};

QTEST_MAIN(tst_ZnClipingDlg)
#include "tst_ZnClipingDlg.moc"
