/*
 * Sends mouse presses to a ZnTitle and expects only left ones to flip its shown state and emit
 * signalPressed carrying the new state.
 */
#include "ZnTitle.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

class tst_ZnTitle : public QObject {
  Q_OBJECT

 private slots:
  void leftPressToggles();
};

void tst_ZnTitle::leftPressToggles() {
  ZnTitle title;
  title.SetText(QStringLiteral("位置设置"));
  QSignalSpy pressed(&title, &ZnTitle::signalPressed);
  QTest::mousePress(&title, Qt::RightButton);
  QTest::mousePress(&title, Qt::MiddleButton);
  QCOMPARE(pressed.size(), 0);
  QVERIFY(title.isShown());
  QTest::mousePress(&title, Qt::LeftButton);
  QTest::mousePress(&title, Qt::LeftButton);
  QCOMPARE(pressed.size(), 2);
  // The title starts shown, so the first left press reports false and the second true, which
  // leaves it shown again.
  QCOMPARE(pressed.at(0).at(0).toBool(), false);
  QCOMPARE(pressed.at(1).at(0).toBool(), true);
  QVERIFY(title.isShown());
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_ZnTitle test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnTitle.moc"
