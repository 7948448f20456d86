/*
 * Checks the zoom bar against a real canvas and the undo bar against the active page's undo stack.
 * One canvas and one page serve the whole run, so a test that depends on the zoom sets it first.
 * The canvas is registered with the manager before any bar exists, because zoomWidget connects to
 * it in its constructor.
 */
#include "core/ZnCGManager.h"
#include "ZnCGShowWidget.h"
#include "core/GlobalUndoGroup.h"
#include "commands/KeyMoveCommand.h"
#include "testsupport/CanvasFixture.h"
#include "undoWidget.h"
#include "zoomWidget.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnUIUtility/ZnComboBox.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

using namespace CanvasFixture;

// The zoom bar and the undo bar beside the canvas.
class tst_zoomWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void itemsAndTitle();
  void choosingAnItemZoomsTheCanvas();
  void zoomWithoutAnItemKeepsTheText();
  void undoBarActsOnTheActivePage();

 private:
  ZnCGShowWidget* canvas_ = nullptr;
  ZnCG* page_ = nullptr;
};

void tst_zoomWidget::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(400, 200));
  canvas_ = new ZnCGShowWidget;
  ZnCGManager::instance()->SetShowWidget(canvas_);
  page_ = AddPage(QStringLiteral("zoom"));
  canvas_->setCG(page_);
  // Sizes reach a shown widget at once.
  canvas_->show();
  QVERIFY(QTest::qWaitForWindowExposed(canvas_));
}

void tst_zoomWidget::cleanupTestCase() {
  // The pages go first, while the canvas showing one of them still exists.
  ZnCGManager::instance()->removeAll();
  delete canvas_;
}

void tst_zoomWidget::itemsAndTitle() {
  zoomWidget bar;
  QCOMPARE(bar.objectName(), QStringLiteral("zoomWidget"));
  // From 20 to 150 in steps of 10: 130 / 10 + 1 = 14 items.
  QCOMPARE(bar.comboBox()->count(), 14);
  QCOMPARE(bar.comboBox()->itemText(0), QStringLiteral("20%"));
  QCOMPARE(bar.comboBox()->itemText(13), QStringLiteral("150%"));
  QCOMPARE(bar.findChild<QLabel*>()->text(), QStringLiteral("工作区缩放:"));
}

void tst_zoomWidget::choosingAnItemZoomsTheCanvas() {
  zoomWidget bar;
  canvas_->setRatio(1.0);
  bar.comboBox()->setCurrentText(QStringLiteral("150%"));
  QCOMPARE(canvas_->getRatio(), 1.5);
  // The page of 400x200 at 1.5.
  QCOMPARE(canvas_->size(), QSize(600, 300));
  QCOMPARE(bar.comboBox()->currentText(), QStringLiteral("150%"));
  // A zoom set elsewhere shows where an item has its text.
  canvas_->setRatio(0.5);
  QCOMPARE(bar.comboBox()->currentText(), QStringLiteral("50%"));
}

void tst_zoomWidget::zoomWithoutAnItemKeepsTheText() {
  zoomWidget bar;
  canvas_->setRatio(0.3);
  QCOMPARE(bar.comboBox()->currentText(), QStringLiteral("30%"));
  // No item reads 25%, and a combo box that is not editable ignores such a text. The old 30% stays
  // on show and must not be written back to the canvas.
  canvas_->setRatio(0.25);
  QCOMPARE(bar.comboBox()->currentText(), QStringLiteral("30%"));
  QCOMPARE(canvas_->getRatio(), 0.25);
}

void tst_zoomWidget::undoBarActsOnTheActivePage() {
  undoWidget bar;
  QCOMPARE(bar.undoButton()->objectName(), QStringLiteral("undoWidget_undoButton"));
  QCOMPARE(bar.redoButton()->objectName(), QStringLiteral("undoWidget_redoButton"));
  // Both buttons act on the group's active stack, so this page's stack has to be the active one.
  GlobalUndoGroup::instance()->setActiveStack(StackOf(page_));
  QTest::mouseClick(bar.undoButton(), Qt::LeftButton);  // nothing to undo
  ZnCGSubItem* layer = AddPicture(page_, QRectF(10, 10, 20, 20));
  Select(page_, {layer});
  // Pushing a command runs it at once, which moves the selected layer from (10, 10) to (13, 14)
  // and gives the undo button something to take back.
  StackOf(page_)->push(new KeyMoveCommand(page_, QPoint(3, 4)));
  QTest::mouseClick(bar.undoButton(), Qt::LeftButton);
  QCOMPARE(layer->GetNormalPos(), QPointF(10, 10));
  QTest::mouseClick(bar.redoButton(), Qt::LeftButton);
  QCOMPARE(layer->GetNormalPos(), QPointF(13, 14));
  // Another page active: this page's stack is left alone.
  ZnCG* other = AddPage(QStringLiteral("other"));
  GlobalUndoGroup::instance()->setActiveStack(StackOf(other));
  // The active stack is now the new page's empty one, so the click changes nothing, although this
  // page's own stack could still undo.
  QTest::mouseClick(bar.undoButton(), Qt::LeftButton);
  QCOMPARE(layer->GetNormalPos(), QPointF(13, 14));
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_zoomWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_zoomWidget.moc"
