/*
 * Checks the text property bar against two real layers, a text and a clock, both used through
 * ZnCGWord. init() only creates the bar and the layers; each test sets up the layers it needs and
 * then binds them with setLayers(), which fills the controls. Edits made through a control must
 * reach the bound layers as a single undo step, while values set directly on a layer must only
 * refresh the bar and leave the stack empty. Layers that disagree on a value have to show a
 * neutral one.
 */
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "panels/propertyWordWidget.h"
#include "panels/testsupport/PanelTyping.h"
#include "testsupport/ModalScript.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnUIUtility/ZnComboBox.h>
#include <platform/testsupport/TestAppDir.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace CanvasFixture;
using ZnCG_NS::CSoureType;

namespace {

using Act = std::function<void(propertyWordWidget&)>;
using ReadLayer = std::function<QString(ZnCGWord*)>;

// Looks an entry up by its label, which is ten times the spacing it sets: "25" stands for 2.5.
// Returns null for a label the menu lacks, and callers trigger the result unchecked.
QAction* spacingAction(propertyWordWidget& bar, const QString& text) {
  for (QAction* action : bar.spacingMenu()->actions()) {
    if (action->text() == text)
      return action;
  }
  return nullptr;
}

// Label of the first checked entry, or an empty string when the layers' spacing matches no entry
// or none is checked.
QString checkedSpacing(propertyWordWidget& bar) {
  for (QAction* action : bar.spacingMenu()->actions()) {
    if (action->isChecked())
      return action->text();
  }
  return QString();
}

}  // namespace

// Both function types travel through the data table, so each has to be registered, outside the
// anonymous namespace, before addColumn() and QFETCH use it.
Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(ReadLayer)

class tst_propertyWordWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(1280, 720));
  }
  void init() {
    page_ = AddPage(QStringLiteral("p"));
    bar_.reset(new propertyWordWidget);
    bar_->setCG(page_);
    a_ = qobject_cast<ZnCGWord*>(
        AddLayer(page_, CSoureType::CSoureType_Text, QRectF(0, 0, 200, 50)));
    b_ = qobject_cast<ZnCGWord*>(
        AddLayer(page_, CSoureType::CSoureType_Clock, QRectF(0, 60, 200, 50)));
    // Gives both layers the same size, so the size box starts from a common "12" and not from the
    // empty text of mixed layers.
    a_->SetBondSize(12);
    b_->SetBondSize(12);
  }
  void cleanup() {
    // Destroys the bar before the layers it may still be bound to.
    bar_.reset();
    ZnCGManager::instance()->removeAll();
  }

  // Each control is one undo step on every bound layer; undo brings the
  // layers and the control back.
  void controlsChangeTheLayers_data() {
    QTest::addColumn<Act>("act");
    QTest::addColumn<ReadLayer>("read");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Turns a bool into text so that the flag rows can share the QString columns with sizes,
    // colours and spacings. The readers capture it by value because they run after this function
    // has returned.
    auto flag = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
    QTest::newRow("bold") << Act([](propertyWordWidget& w) {
      QTest::mouseClick(w.boldButton(), Qt::LeftButton);
    }) << ReadLayer([flag](ZnCGWord* l) { return flag(l->GetBold()); })
                          << "off"
                          << "on";
    QTest::newRow("italic") << Act([](propertyWordWidget& w) {
      QTest::mouseClick(w.italicButton(), Qt::LeftButton);
    }) << ReadLayer([flag](ZnCGWord* l) { return flag(l->GetItalic()); })
                            << "off"
                            << "on";
    QTest::newRow("underline") << Act([](propertyWordWidget& w) {
      QTest::mouseClick(w.underlineButton(), Qt::LeftButton);
    }) << ReadLayer([flag](ZnCGWord* l) { return flag(l->GetUnderLine()); })
                               << "off"
                               << "on";
    QTest::newRow("size chosen") << Act([](propertyWordWidget& w) {
      w.sizeBox()->setCurrentIndex(w.sizeBox()->findText(QStringLiteral("36")));
    }) << ReadLayer([](ZnCGWord* l) { return QString::number(l->GetBondSize()); })
                                 << "12"
                                 << "36";
    QTest::newRow("size typed") << Act([](propertyWordWidget& w) {
      ZnTest::TypeInto(w.sizeBox()->lineEdit(), QStringLiteral("13"));
    }) << ReadLayer([](ZnCGWord* l) { return QString::number(l->GetBondSize()); })
                                << "12"
                                << "13";
    // The button is asked for by the same number the layers report afterwards, so its id is the
    // alignment value itself.
    QTest::newRow("centre") << Act([](propertyWordWidget& w) {
      QTest::mouseClick(w.alignButton(132), Qt::LeftButton);
    }) << ReadLayer([](ZnCGWord* l) { return QString::number(int(l->GetAlignment())); })
                            << "1"
                            << "132";
    QTest::newRow("vertical") << Act([](propertyWordWidget& w) {
      w.directionAction(1)->trigger();
    }) << ReadLayer([](ZnCGWord* l) { return QString::number(l->GetTextDirection()); })
                              << "0"
                              << "1";
    QTest::newRow("letter spacing 25")
        << Act([](propertyWordWidget& w) { spacingAction(w, QStringLiteral("25"))->trigger(); })
        << ReadLayer([](ZnCGWord* l) { return QString::number(l->GetLetterSpacing()); }) << "0"
        << "2.5";
    QTest::newRow("colour") << Act([](propertyWordWidget& w) {
      // The answer is set up before the click, since the colour dialog opens and closes within it.
      // A failing QVERIFY leaves only this lambda, so the test body still goes on to its own
      // comparisons.
      ModalScript script;
      script.then<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(0x12, 0x34, 0x56));
        d->accept();
      });
      QTest::mouseClick(w.colorButton(), Qt::LeftButton);
      QVERIFY(script.finished());
    }) << ReadLayer([](ZnCGWord* l) { return l->GetColor().name(); })
                            << "#ffffff"
                            << "#123456";
  }
  void controlsChangeTheLayers() {
    QFETCH(Act, act);
    QFETCH(ReadLayer, read);
    QFETCH(QString, before);
    QFETCH(QString, after);
    Select(page_, {a_, b_});
    bar_->setLayers({a_, b_});
    QCOMPARE(read(a_), before);
    act(*bar_);
    // Two layers change but the stack grows by one: a single command has to cover all bound
    // layers, or one undo would restore only some of them.
    QCOMPARE(StackOf(page_)->count(), 1);
    QCOMPARE(read(a_), after);
    QCOMPARE(read(b_), after);
    StackOf(page_)->undo();
    QCOMPARE(read(a_), before);
    QCOMPARE(read(b_), before);
    // These three hold for every row, since no row may leave the bar off the starting state of the
    // layers once its step is undone.
    QCOMPARE(bar_->boldButton()->isChecked(), false);
    QCOMPARE(bar_->sizeBox()->currentText(), QStringLiteral("12"));
    QCOMPARE(bar_->colorName(), QStringLiteral("#ffffff"));
  }

  void sizesBelowOnePointAreRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero") << "0";
    QTest::newRow("word") << "big";
  }
  // Tries a refused size by typing and then by choosing the empty entry. Neither may push a step
  // or touch the 12 points from init().
  void sizesBelowOnePointAreRefused() {
    QFETCH(QString, typed);
    Select(page_, {a_});
    bar_->setLayers({a_});
    ZnTest::TypeInto(bar_->sizeBox()->lineEdit(), typed);
    bar_->sizeBox()->setCurrentIndex(0);  // the empty item
    QCOMPARE(StackOf(page_)->count(), 0);
    QCOMPARE(a_->GetBondSize(), 12);
  }

  // The button moves on to the next entry of the size list, here from 48 to 60, and does nothing
  // at its end.
  void nextSizeButton() {
    Select(page_, {a_});
    a_->SetBondSize(48);
    bar_->setLayers({a_});
    QCOMPARE(bar_->sizeBox()->currentText(), QStringLiteral("48"));
    QTest::mouseClick(bar_->addSizeButton(), Qt::LeftButton);
    QCOMPARE(a_->GetBondSize(), 60);
    bar_->sizeBox()->setCurrentIndex(bar_->sizeBox()->count() - 1);
    // Counted after the last entry is chosen, because that choice may be a step itself; only the
    // click that follows must add none.
    const int steps = StackOf(page_)->count();
    QTest::mouseClick(bar_->addSizeButton(), Qt::LeftButton);
    QCOMPARE(StackOf(page_)->count(), steps);
  }

  // Each property is judged by itself: size, bold, colour and direction differ between the layers
  // and show nothing in common, while the equal spacing of 2.5 still checks its entry.
  void mixedLayersShowNoCommonValue() {
    a_->SetBondSize(12);
    b_->SetBondSize(14);
    a_->SetBold(true);
    a_->SetColor(QColor(Qt::red));
    b_->SetColor(QColor(Qt::green));
    a_->SetTextDirection(ZnCG_NS::TextVertical1);
    a_->SetLetterSpacing(2.5);
    b_->SetLetterSpacing(2.5);
    bar_->setLayers({a_, b_});
    QVERIFY(bar_->sizeBox()->currentText().isEmpty());
    QVERIFY(!bar_->boldButton()->isChecked());
    // Upper case matters, as the comparison is case sensitive: layers that are all white give
    // "#ffffff", mixed ones "#FFFFFF".
    QCOMPARE(bar_->colorName(), QStringLiteral("#FFFFFF"));
    for (int i = 0; i < 3; ++i)
      QVERIFY(!bar_->directionAction(i)->isChecked());
    QCOMPARE(checkedSpacing(*bar_), QStringLiteral("25"));
  }

  // The family box shows the family each layer stores, also one this
  // machine lacks and draws with a substitute; a family that differs
  // between the layers shows nothing, and no other family stands in.
  void familyBoxShowsTheStoredFamily_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("shown");
    // "@": a family of this machine, one of the box's items.
    const QString installed = QStringLiteral("@");
    QTest::newRow("installed") << installed << installed << installed;
    QTest::newRow("not installed") << "宋体"
                                   << "宋体"
                                   << "宋体";
    QTest::newRow("mixed") << installed << "宋体"
                           << "";
  }
  void familyBoxShowsTheStoredFamily() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, shown);
    // The "@" is replaced here and not in the data function, because that one runs before init()
    // has made the bar. An entry from the middle of the list is used, as the box is set to the
    // first one below.
    const QString family = bar_->fontBox()->itemText(bar_->fontBox()->count() / 2);
    for (QString* name : {&first, &second, &shown})
      name->replace(QLatin1Char('@'), family);
    // Puts the box on some family beforehand, so a bar that fails to update it, or leaves it
    // standing for mixed layers, is caught.
    bar_->fontBox()->setCurrentIndex(0);
    a_->SetFontName(first);
    b_->SetFontName(second);
    bar_->setLayers({a_, b_});
    ZnComboBox* box = bar_->fontBox();
    // A family that is not among the items has no index to select, so the box shows it as
    // placeholder text with index -1.
    const QString text = box->currentIndex() >= 0 ? box->currentText() : box->placeholderText();
    QCOMPARE(text, shown);
    // Holds whether or not this machine has the second family: an index is expected exactly when
    // the shown name is one of the items.
    QCOMPARE(box->currentIndex() >= 0, box->findText(shown) >= 0 && !shown.isEmpty());
    QCOMPARE(StackOf(page_)->count(), 0);
  }

  // 3.0 would need an entry "30". Without one no entry may be checked, not even the nearest.
  void letterSpacingWithoutAnEntryChecksNone() {
    a_->SetLetterSpacing(3.0);
    bar_->setLayers({a_});
    QVERIFY(checkedSpacing(*bar_).isEmpty());
  }

  // One data layer among the bound ones is enough to disable the direction button, and binding the
  // text layer alone enables it again.
  void dataLayerKeepsItsDirection() {
    auto* data = qobject_cast<ZnCGWord*>(
        AddLayer(page_, CSoureType::CSoureType_XData, QRectF(0, 0, 200, 50)));
    bar_->setLayers({a_, data});
    QVERIFY(!bar_->directionButton()->isEnabled());
    bar_->setLayers({a_});
    QVERIFY(bar_->directionButton()->isEnabled());
  }

  // Content and edit-state reports refresh the bar; a move does not. A clock
  // reports its changes at once.
  void followsTheLayersReports() {
    bar_->setLayers({b_});
    b_->SetBold(true);
    QVERIFY(bar_->boldButton()->isChecked());
    // Makes the button disagree with the layer, which stays bold, so that a refresh becomes
    // visible: the position report leaves the wrong state standing, the next one corrects it.
    bar_->boldButton()->setChecked(false);
    emit b_->signalDataChanged(ZnCG_NS::CG_Update_Pos);
    QVERIFY(!bar_->boldButton()->isChecked());
    emit b_->signalDataChanged(ZnCG_NS::CG_Update_ShowModel);
    QVERIFY(bar_->boldButton()->isChecked());
    QCOMPARE(StackOf(page_)->count(), 0);
  }

 private:
  ZnCG* page_ = nullptr;
  std::unique_ptr<propertyWordWidget> bar_;
  ZnCGWord* a_ = nullptr;
  ZnCGWord* b_ = nullptr;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_propertyWordWidget test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_propertyWordWidget.moc"
