/*
 * Checks by pixels that the login button paints its text to the left of the icon at its right
 * edge. The reference is a plain 90 by 26 push button with the same icon drawn over it.
 */
#include "library/ZnLoginPushButton.h"

#include <QPainter>
#include <QtTest>

namespace {

// The button as a plain push button paints it, with the icon laid at its
// right edge.
QImage plainWithIcon(const QPixmap& icon) {
  QPushButton plain;
  plain.setFixedSize(90, 26);
  QImage image = plain.grab().toImage();
  QPainter painter(&image);
  painter.drawPixmap(90 - icon.width(), 0, icon);
  return image;
}

}  // namespace

class tst_ZnLoginPushButton : public QObject {
  Q_OBJECT

 private slots:
  void drawsTextLeftOfIcon() {
    const QPixmap icon(QStringLiteral(":/ZnOnair_Studio/Resources/cartoon/hide.png"));
    QVERIFY(!icon.isNull());
    ZnLoginPushButton button;
    button.setFixedSize(90, 26);
    const QImage expected = plainWithIcon(icon);
    QCOMPARE(button.grab().toImage(), expected);

    button.setButtonText(QStringLiteral("登录"));
    const QImage withText = button.grab().toImage();
    const int iconLeft = 90 - icon.width();
    // The icon's strip must stay identical once there is text, while the strip to its left must
    // differ.
    QCOMPARE(withText.copy(iconLeft, 0, icon.width(), 26),
             expected.copy(iconLeft, 0, icon.width(), 26));
    QVERIFY(withText.copy(0, 0, iconLeft, 26) != expected.copy(0, 0, iconLeft, 26));
    // setButtonText keeps its text apart from QPushButton's own, which stays empty.
    QCOMPARE(button.text(), QString());
  }
};

QTEST_MAIN(tst_ZnLoginPushButton)
#include "tst_ZnLoginPushButton.moc"
