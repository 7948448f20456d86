/*
 * Tests the shadow and outline dialog on a text layer and a timer layer that are bound together.
 * Controls are worked the way a user would, and the checks read the layers, the undo stack and the
 * controls again after undo. Values set directly on the layers test the other direction, in which
 * the dialog refreshes itself and must push nothing. The last test covers only the static colour
 * parser.
 */
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "library/ZnDoubleSlider.h"
#include "library/ZnSlider.h"
#include "panels/wordartWidget.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnUIUtility/ZnComboBox.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

using namespace CanvasFixture;
using ZnCG_NS::CSoureType;

namespace {

// Moves the slider as a drag does, through its positions.
void drag(ZnSlider* slider, const QList<double>& values) {
  // Slider positions are whole numbers scaled by kFactor, so each value is multiplied before it is
  // set.
  for (double value : values)
    slider->slider()->setSliderPosition(int(value * ZnDoubleSlider::kFactor));
}

// A click on a checkable group's title toggles it as a user's does.
void clickGroup(QGroupBox* group) {
  // setChecked() emits toggled() but not clicked(), which the dialog listens to, so clicked() is
  // emitted by hand once the new state is in place.
  group->setChecked(!group->isChecked());
  emit group->clicked(group->isChecked());
}

}  // namespace

class tst_wordartWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(1280, 720));
  }
  void init() {
    page_ = AddPage(QStringLiteral("p"));
    dialog_.reset(new wordartWidget);
    dialog_->setCG(page_);
    a_ = qobject_cast<ZnCGWord*>(
        AddLayer(page_, CSoureType::CSoureType_Text, QRectF(0, 0, 200, 50)));
    b_ = qobject_cast<ZnCGWord*>(
        AddLayer(page_, CSoureType::CSoureType_Timer, QRectF(0, 60, 200, 50)));
    Select(page_, {a_, b_});
    dialog_->setLayers({a_, b_});
  }
  void cleanup() {
    // The dialog is destroyed before the layers it is bound to.
    dialog_.reset();
    ZnCGManager::instance()->removeAll();
  }

  void dragsAreOneStepPerSlider_data() {
    QTest::addColumn<int>("which");  // 0 shadow x, 1 shadow y, 2 outline width
    QTest::newRow("shadow x") << 0;
    QTest::newRow("shadow y") << 1;
    QTest::newRow("outline width") << 2;
  }
  void dragsAreOneStepPerSlider() {
    QFETCH(int, which);
    ZnSlider* sliders[] = {dialog_->shadowXSlider(), dialog_->shadowYSlider(),
                           dialog_->outlineWidthSlider()};
    auto value = [which](ZnCGWord* l) {
      return which == 0 ? l->getShadowX() : which == 1 ? l->getShadowY() : l->getOutLineBord();
    };
    clickGroup(which == 2 ? dialog_->outlineBox() : dialog_->shadowBox());
    // Switching the group on is a step too, so the count is taken after it. The five positions of
    // the drag must then merge into one step, and a single undo goes from 5 back to 0.
    const int before = StackOf(page_)->count();
    drag(sliders[which], {1, 2, 3, 4, 5});
    QCOMPARE(StackOf(page_)->count(), before + 1);
    QCOMPARE(value(a_), 5.0);
    QCOMPARE(value(b_), 5.0);
    StackOf(page_)->undo();
    QCOMPARE(value(a_), 0.0);
    QCOMPARE(value(b_), 0.0);
    QCOMPARE(sliders[which]->value(), 0.0);
  }

  // Turning the outline on first turns the shadow off, and each is a step: the count goes from 1
  // to 3. It therefore takes two undos to get the shadow back.
  void shadowAndOutlineExcludeEachOther() {
    clickGroup(dialog_->shadowBox());
    QCOMPARE(StackOf(page_)->count(), 1);
    QVERIFY(a_->getShadowEnable());
    clickGroup(dialog_->outlineBox());
    QCOMPARE(StackOf(page_)->count(), 3);
    QVERIFY(!a_->getShadowEnable());
    QVERIFY(a_->getOutLinedEnable());
    QVERIFY(!dialog_->shadowBox()->isChecked());
    StackOf(page_)->undo();
    StackOf(page_)->undo();
    QVERIFY(a_->getShadowEnable());
    QVERIFY(!a_->getOutLinedEnable());
  }

  // Type true is the outer outline at index 0, false the inner one at index 1. One undo takes back
  // the type alone and leaves the outline on.
  void innerOutline() {
    clickGroup(dialog_->outlineBox());
    dialog_->outlineTypeBox()->setCurrentIndex(1);
    QVERIFY(!a_->getOutLineType());
    QVERIFY(!b_->getOutLineType());
    StackOf(page_)->undo();
    QVERIFY(a_->getOutLineType());
    QCOMPARE(dialog_->outlineTypeBox()->currentIndex(), 0);
  }

  void mixedLayersShowNeutralValues() {
    a_->setShadowX(2);
    b_->setShadowX(3);
    a_->setShadowEnable(true);
    a_->setOutLineColor(QColor(Qt::blue));
    b_->setOutLineColor(QColor(Qt::green));
    // The shadow offsets 2 and 3 have no common value, so the slider shows 0.
    QCOMPARE(dialog_->shadowXSlider()->value(), 0.0);
    QVERIFY(!dialog_->shadowBox()->isChecked());
    QCOMPARE(dialog_->outlineColor(), QColor(255, 0, 0, 0));
    // The mixed colour is fully transparent, but the style sheet uses its name, which carries no
    // alpha.
    QVERIFY(dialog_->outlineColorButton()->styleSheet().contains(QStringLiteral("#ff0000")));
    // The box is checked only once every bound layer has its shadow on.
    b_->setShadowEnable(true);
    QVERIFY(dialog_->shadowBox()->isChecked());
    QCOMPARE(StackOf(page_)->count(), 0);
  }

  void editorColourReports_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("rgb") << "rgb(255, 0, 0)"
                         << "#ff0000";
    QTest::newRow("name") << "#00ff00"
                          << "#00ff00";
    QTest::newRow("too few parts") << "rgb(1, 2)"
                                   << "";
  }
  void editorColourReports() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    const QColor colour = wordartWidget::reportedColor(text);
    // An invalid QColor still has the name "#000000", so validity is tested first to tell it from
    // black.
    QCOMPARE(colour.isValid() ? colour.name() : QString(), name);
  }

 private:
  ZnCG* page_ = nullptr;
  std::unique_ptr<wordartWidget> dialog_;
  ZnCGWord* a_ = nullptr;
  ZnCGWord* b_ = nullptr;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_wordartWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_wordartWidget.moc"
