/*
 * Checks when the alignment bar's buttons are enabled and where each of its six codes moves a
 * layer. Each test makes its own bar and pages, binds the bar with setCG and then selects layers,
 * in that order, because the buttons are refreshed by a selection change and not by the binding.
 */
#include "core/ZnCGManager.h"
#include "alignWidget.h"
#include "testsupport/CanvasFixture.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

using namespace CanvasFixture;

class tst_alignWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(320, 180));
  }
  void cleanup() { ZnCGManager::instance()->removeAll(); }

  void buttonsFollowTheSelection();
  void eachButtonPushesItsCode();
  void pageGoneUnbinds();
};

void tst_alignWidget::buttonsFollowTheSelection() {
  alignWidget bar;
  QCOMPARE(bar.objectName(), QStringLiteral("alignWidget"));
  QCOMPARE(bar.button(1)->objectName(), QStringLiteral("leftAlign"));
  QCOMPARE(bar.button(6)->toolTip(), QStringLiteral("底部对齐"));
  QVERIFY(!bar.button(1)->isEnabled());
  ZnCG* page = AddPage(QStringLiteral("a"));
  ZnCGSubItem* a = AddPicture(page, QRectF(0, 0, 10, 10));
  ZnCGSubItem* b = AddPicture(page, QRectF(50, 50, 10, 10));
  bar.setCG(page);
  // A single layer has nothing to be aligned with, so the buttons stay off until a second one is
  // selected.
  Select(page, {a});
  QVERIFY(!bar.button(3)->isEnabled());
  Select(page, {a, b});
  QVERIFY(bar.button(3)->isEnabled());
  // Another page keeps the state until its selection changes.
  ZnCG* other = AddPage(QStringLiteral("b"));
  bar.setCG(other);
  QVERIFY(bar.button(3)->isEnabled());
  Select(other, {AddPicture(other, QRectF(0, 0, 5, 5))});
  QVERIFY(!bar.button(3)->isEnabled());
}

void tst_alignWidget::eachButtonPushesItsCode() {
  alignWidget bar;
  ZnCG* page = AddPage(QStringLiteral("codes"));
  ZnCGSubItem* reference = AddPicture(page, QRectF(100, 50, 80, 40));
  ZnCGSubItem* other = AddPicture(page, QRectF(10, 120, 20, 20));
  bar.setCG(page);
  Select(page, {reference, other});
  // The first selected layer is the reference, spanning 100 to 180 by 50 to 90, and the 20x20 one
  // moves. Codes 1 to 3 set x to 100, 100 + (80 - 20) / 2 = 130 and 180 - 20 = 160; codes 4 to 6
  // set y to 50, 60 and 70 in the same way. The other coordinate stays.
  const QPointF expected[6] = {QPointF(100, 120), QPointF(130, 120), QPointF(160, 120),
                               QPointF(10, 50),   QPointF(10, 60),   QPointF(10, 70)};
  for (int code = 1; code <= 6; ++code) {
    QTest::mouseClick(bar.button(code), Qt::LeftButton);
    QCOMPARE(other->GetNormalPos(), expected[code - 1]);
    QCOMPARE(StackOf(page)->count(), 1);
    // Puts the layer back at (10, 120), so each code is measured from the same start.
    StackOf(page)->undo();
    QCOMPARE(other->GetNormalPos(), QPointF(10, 120));
    StackOf(page)->clear();
  }
}

void tst_alignWidget::pageGoneUnbinds() {
  alignWidget bar;
  ZnCG* page = AddPage(QStringLiteral("gone"));
  bar.setCG(page);
  Select(page, {AddPicture(page, QRectF(0, 0, 5, 5)), AddPicture(page, QRectF(9, 9, 5, 5))});
  ZnCGManager::instance()->remove(page);
  bar.slotAlign(1);  // nothing bound: nothing happens
  // Removing the page unbinds the bar but does not refresh it, so the buttons keep their last
  // state.
  QVERIFY(bar.button(1)->isEnabled());
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_alignWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_alignWidget.moc"
