/*
 * Drives a real, shown tree of animation rows over three picture layers and checks the layers, the
 * rows and the undo stack against each other. A row stands for a group: one animation in each
 * attached layer, all with the same id. Before each test init builds a page, selects the layers
 * and shows the tree; the test then attaches the layers, adds groups and edits through the row's
 * title or its editor. Edits give the group a new id, so the tests compare ids across layers and
 * with what the tree reports.
 */
#include "core/ZnCGManager.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "dialogs/ZnMsgDlg.h"
#include "effectlibrary/EffectExchangeFile.h"
#include "library/ZnCGLineEditLabel.h"
#include "panels/ZnCartoonSetWidget.h"
#include "panels/ZnCartoonTitle.h"
#include "panels/ZnTreeWidget.h"
#include "testsupport/ModalScript.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/effects/ZnCartoon.h>
#include <platform/testsupport/TestAppDir.h>

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace CanvasFixture;

namespace {

// Ids at one position, in layer order. Each layer must already have an animation at index, because
// the pointer is dereferenced unchecked. A set of size 1 made from the result means the layers
// agree on the id.
QStringList idsOf(const QList<ZnCGSubItem*>& layers, int index) {
  QStringList ids;
  for (ZnCGSubItem* layer : layers)
    ids << layer->GetCartoonList().value(index).cartoon->GetCartoonId();
  return ids;
}

// The animations keep the order of the layers, so the result can be compared directly with the
// list carried by SignalCartoonSelectChanged.
QList<ZnCartoon*> cartoonsAt(const QList<ZnCGSubItem*>& layers, int index) {
  QList<ZnCartoon*> cartoons;
  for (ZnCGSubItem* layer : layers)
    cartoons << layer->GetCartoonList().value(index).cartoon;
  return cartoons;
}

// Counts top-level items that are not hidden. An item may exist without being shown, so
// topLevelItemCount alone would not tell what the user sees.
int visibleRows(ZnTreeWidget* tree) {
  int n = 0;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    n += tree->topLevelItem(i)->isHidden() ? 0 : 1;
  return n;
}

// Types through key events, since setText would not emit textEdited as a user's typing does.
// Return then ends the edit, which is what makes the line edit report it as finished.
void typeAndEnter(QLineEdit* edit, const QString& text) {
  edit->clear();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

// Qt Test calls init and cleanup around each test function, and around each data row, so no test
// sees the page or the tree of another.
class tst_ZnTreeWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void rowEditorChangesAGroupInOneUndoStep_data();
  void rowEditorChangesAGroupInOneUndoStep();
  void focusLossWithoutChangeStillRenewsTheId();
  void addIsRefusedWholeWhenOneLayerIsFull();
  void onlySharedGroupsAreShown();
  void attachingTheSameLayersAgainChangesNothing();
  void expandingSelectsTheGroupInEveryLayer();
  void deleteExpandsTheRowBefore();
  void editedGroupCanBeDeleted();
  void choosingAGroupAppliesItsFirstEffect();
  void storedEffectReachesEveryLayer();
  void editMarkOfACollapsedRowExpandsIt();
  void animationRemovedElsewhereIsLeftAlone();

 private:
  // A group added through the tree to every layer, expanded.
  ZnCartoonSetWidget* addGroup();

  // Not owned here: cleanup has the manager remove the pages, and the next init sets the pointer
  // again.
  ZnCG* page_ = nullptr;
  // The three pictures in the order they were added; tests address single layers by index 0 to 2.
  QList<ZnCGSubItem*> layers_;
  std::unique_ptr<ZnTreeWidget> tree_;
};

void tst_ZnTreeWidget::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(640, 360));
}

// The window has to be exposed before a test starts, because tests click into rows and one asks
// whether the name editor is visible, which is false for any child of a hidden window.
void tst_ZnTreeWidget::init() {
  page_ = AddPage(QStringLiteral("p"));
  QVERIFY(page_);
  layers_.clear();
  for (int i = 0; i < 3; ++i)
    layers_ << AddPicture(page_, QRectF(10 * i, 20, 100, 50));
  Select(page_, layers_);
  tree_ = std::make_unique<ZnTreeWidget>();
  tree_->setIndentation(0);
  tree_->resize(260, 600);
  tree_->setCG(page_);
  tree_->show();
  QVERIFY(QTest::qWaitForWindowExposed(tree_.get()));
}

// The tree goes first, so that it does not outlive the page and layers it is attached to.
void tst_ZnTreeWidget::cleanup() {
  tree_.reset();
  ZnCGManager::instance()->removeAll();
}

// Returns null when the new row is absent or closed. Callers check this themselves, as a QVERIFY
// cannot be used in a function that returns a value.
ZnCartoonSetWidget* tst_ZnTreeWidget::addGroup() {
  tree_->attachModels(layers_);
  tree_->slotCartoonAddClicked();
  // New groups are appended, so the last id belongs to the one just added. Without ids the row is
  // -1, for which value() yields a null title instead of reading out of range.
  const int row = tree_->ids().size() - 1;
  ZnCartoonTitle* title = tree_->titles().value(row);
  return title && title->isExpanded() ? title->editor() : nullptr;
}

void tst_ZnTreeWidget::rowEditorChangesAGroupInOneUndoStep_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<float>("expected");
  QTest::newRow("duration") << "duration"
                            << "5.5" << 5.5f;
  // A typed 0 is not stored as it stands: the layers end up with the smallest permitted duration.
  QTest::newRow("short duration is raised") << "duration"
                                            << "0" << ZnCartoon::kMinDurationS;
  QTest::newRow("delay") << "delay"
                         << "1.25" << 1.25f;
}

// Follows one edit forward, back and forward again. Values, layer ids and the tree's ids have to
// move together at every stage, or the tree would point at a group that no layer has.
void tst_ZnTreeWidget::rowEditorChangesAGroupInOneUndoStep() {
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(float, expected);
  ZnCartoonSetWidget* editor = addGroup();
  QVERIFY(editor);
  const QStringList before = idsOf(layers_, 0);
  QCOMPARE(before.toSet().size(), 1);
  QUndoStack* stack = StackOf(page_);
  // Emptied after the group was added, so that the count of 1 below can come only from the typed
  // edit.
  stack->clear();
  auto read = [&](ZnCartoon* c) {
    return field == "duration" ? c->GetDuration() : c->GetDelayTime();
  };
  // Taken from one layer, but compared with all three after the undo: a freshly added group has
  // equal values everywhere.
  const float was = read(cartoonsAt(layers_, 0).first());

  typeAndEnter(field == "duration" ? editor->durationEdit() : editor->delayEdit(), typed);
  QCOMPARE(stack->count(), 1);
  for (ZnCartoon* c : cartoonsAt(layers_, 0))
    QCOMPARE(read(c), expected);
  const QStringList after = idsOf(layers_, 0);
  QCOMPARE(after.toSet().size(), 1);
  // The edit replaces the id, and does so with one new id for all layers; the tree, its current
  // row and the open editor must all have switched to it.
  QVERIFY(after.first() != before.first());
  QCOMPARE(tree_->ids(), QVector<QString>{after.first()});
  QCOMPARE(tree_->currentId(), after.first());
  QCOMPARE(editor->GetId(), after.first());

  stack->undo();
  for (ZnCartoon* c : cartoonsAt(layers_, 0))
    QCOMPARE(read(c), was);
  QCOMPARE(idsOf(layers_, 0), before);
  QCOMPARE(tree_->ids(), QVector<QString>{before.first()});
  // Redo has to bring back the very ids of the first run, not generate another set.
  stack->redo();
  for (ZnCartoon* c : cartoonsAt(layers_, 0))
    QCOMPARE(read(c), expected);
  QCOMPARE(idsOf(layers_, 0), after);
}

// Enter without typing finishes the edit with the old value. No command is pushed, yet the group
// still gets a new id in every layer.
void tst_ZnTreeWidget::focusLossWithoutChangeStillRenewsTheId() {
  ZnCartoonSetWidget* editor = addGroup();
  QVERIFY(editor);
  StackOf(page_)->clear();
  const QString before = idsOf(layers_, 0).first();
  QSignalSpy updates(editor, &ZnCartoonSetWidget::SignalIdUpdate);
  QTest::keyClick(editor->delayEdit(), Qt::Key_Enter);
  QCOMPARE(StackOf(page_)->count(), 0);
  const QStringList after = idsOf(layers_, 0);
  QCOMPARE(after.toSet().size(), 1);
  QVERIFY(after.first() != before);
  // The signal's first argument is the id being replaced, which is how a listener can find the row
  // to update.
  QCOMPARE(updates.first().at(0).toString(), before);
  QCOMPARE(tree_->ids(), QVector<QString>{after.first()});
  // Repeat: "循环" stores 0, "10" stores 10, in every layer at once.
  editor->repeatBox()->setCurrentIndex(0);
  for (ZnCartoon* c : cartoonsAt(layers_, 0))
    QCOMPARE(c->GetRepeat(), 0);
  editor->repeatBox()->setCurrentIndex(10);
  for (ZnCartoon* c : cartoonsAt(layers_, 0))
    QCOMPARE(c->GetRepeat(), 10);
  // Two commands, one for each repeat choice; the Enter above added none.
  QCOMPARE(StackOf(page_)->count(), 2);
}

// Adding to several layers is all or nothing: one full layer must keep the other two from
// receiving an animation.
void tst_ZnTreeWidget::addIsRefusedWholeWhenOneLayerIsFull() {
  tree_->attachModels(layers_);
  // Stops one short of the limit, so each layer has exactly one free place left.
  for (int i = 0; i < ZnCGSubItem::kMaxCartoons - 1; ++i)
    tree_->slotCartoonAddClicked();
  QCOMPARE(visibleRows(tree_.get()), ZnCGSubItem::kMaxCartoons - 1);
  // Added directly to the layer, so its id is not shared and no row appears for it.
  QVERIFY(layers_.at(2)->AddCartoon());  // the last layer is full now
  const QVector<QString> ids = tree_->ids();

  // The answer is scripted beforehand because the dialog opens inside slotCartoonAddClicked.
  ModalScript script;
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  tree_->slotCartoonAddClicked();
  QCOMPARE(script.seen().size(), 1);
  QVERIFY2(script.seen().first().startsWith("ZnMsgDlg: 动画数量达到上限"),
           qPrintable(script.seen().first()));
  QVERIFY(script.seen().first().contains(layers_.at(2)->GetLayerName()));
  // The first two layers still had room, so an unchanged size shows that nothing was added before
  // the refusal.
  QCOMPARE(layers_.at(0)->GetCartoonList().size(), ZnCGSubItem::kMaxCartoons - 1);
  QCOMPARE(layers_.at(1)->GetCartoonList().size(), ZnCGSubItem::kMaxCartoons - 1);
  QCOMPARE(tree_->ids(), ids);
  QCOMPARE(visibleRows(tree_.get()), ZnCGSubItem::kMaxCartoons - 1);
}

// Rows come from the ids that all attached layers have in common. With the shared group in both
// layers and one extra animation in the first, one row remains.
void tst_ZnTreeWidget::onlySharedGroupsAreShown() {
  tree_->attachModels(layers_);
  tree_->slotCartoonAddClicked();
  layers_.at(0)->AddCartoon();  // only in the first layer
  const QString shared = tree_->ids().first();
  QSignalSpy selections(tree_.get(), &ZnTreeWidget::SignalCartoonSelectChanged);
  tree_->detachModels();
  tree_->attachModels({layers_.at(0), layers_.at(1)});
  QCOMPARE(tree_->ids(), QVector<QString>{shared});
  QCOMPARE(visibleRows(tree_.get()), 1);

  // This layer's animation has its own id, so the pair has no id in common and no row is shown.
  auto* lone = AddPicture(page_, QRectF(0, 0, 10, 10));
  lone->AddCartoon();
  tree_->attachModels({layers_.at(0), lone});
  QCOMPARE(visibleRows(tree_.get()), 0);
  // Without a common group nothing may stay selected, even though the first layer had a selection
  // from earlier.
  QVERIFY(!layers_.at(0)->SelectedCartoon());
  QVERIFY(!lone->SelectedCartoon());
  QVERIFY(!selections.isEmpty());
  QVERIFY(selections.last().first().value<QList<ZnCartoon*>>().isEmpty());
}

void tst_ZnTreeWidget::attachingTheSameLayersAgainChangesNothing() {
  addGroup();
  // Created after the group was added, so it records only what the repeated attach emits.
  QSignalSpy selections(tree_.get(), &ZnTreeWidget::SignalCartoonSelectChanged);
  tree_->attachModels(layers_);
  QCOMPARE(selections.count(), 0);
  QVERIFY(tree_->titles().first()->isExpanded());
  // Attached afresh with the group selected in every layer, its row opens.
  tree_->detachModels();
  // The text -1 is what currentId returns while no row is current.
  QCOMPARE(tree_->currentId(), QStringLiteral("-1"));
  tree_->attachModels(layers_);
  QVERIFY(tree_->titles().first()->isExpanded());
  QCOMPARE(tree_->currentId(), tree_->ids().first());
}

// One row is open at a time. The group added last starts open, and clicking the first title closes
// it and moves the selection in every layer to position 0.
void tst_ZnTreeWidget::expandingSelectsTheGroupInEveryLayer() {
  tree_->attachModels(layers_);
  tree_->slotCartoonAddClicked();
  tree_->slotCartoonAddClicked();
  QSignalSpy selections(tree_.get(), &ZnTreeWidget::SignalCartoonSelectChanged);
  ZnCartoonTitle* first = tree_->titles().at(0);
  ZnCartoonTitle* second = tree_->titles().at(1);
  QVERIFY(second->isExpanded());
  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(5, 5));
  QVERIFY(first->isExpanded());
  QVERIFY(!second->isExpanded());
  QVERIFY(first->treeItem()->isExpanded());
  for (int j = 0; j < layers_.size(); ++j)
    QCOMPARE(layers_.at(j)->SelectedCartoon(), layers_.at(j)->GetCartoonList().at(0).cartoon);
  QCOMPARE(selections.last().first().value<QList<ZnCartoon*>>(), cartoonsAt(layers_, 0));
  // A second click on the open title closes it, which also clears the selection in the layers and
  // reports an empty list.
  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(5, 5));
  QVERIFY(!first->isExpanded());
  for (ZnCGSubItem* layer : layers_)
    QVERIFY(!layer->SelectedCartoon());
  QVERIFY(selections.last().first().value<QList<ZnCartoon*>>().isEmpty());
}

// Deleting acts on the open row, here the second group. The remaining row opens by itself, so the
// next delete needs no click in between.
void tst_ZnTreeWidget::deleteExpandsTheRowBefore() {
  tree_->attachModels(layers_);
  tree_->slotCartoonAddClicked();
  tree_->slotCartoonAddClicked();
  const QString first = tree_->ids().first();
  tree_->slotCartoonDelClicked();
  QCOMPARE(tree_->ids(), QVector<QString>{first});
  QVERIFY(tree_->titles().first()->isExpanded());
  for (ZnCGSubItem* layer : layers_)
    QCOMPARE(layer->GetCartoonList().size(), 1);
  tree_->slotCartoonDelClicked();
  QVERIFY(tree_->ids().isEmpty());
  QCOMPARE(visibleRows(tree_.get()), 0);
  for (ZnCGSubItem* layer : layers_)
    QVERIFY(layer->GetCartoonList().isEmpty());
}

// The duration edit renews the id, so the delete works only if the tree looks the group up under
// its new id.
void tst_ZnTreeWidget::editedGroupCanBeDeleted() {
  ZnCartoonSetWidget* editor = addGroup();
  QVERIFY(editor);
  typeAndEnter(editor->durationEdit(), "2");
  tree_->slotCartoonDelClicked();
  QVERIFY(tree_->ids().isEmpty());
  for (ZnCGSubItem* layer : layers_)
    QVERIFY(layer->GetCartoonList().isEmpty());
}

// Choosing a group is itself an edit: it applies that group's first effect to all layers under a
// new shared id. Choosing an effect renews the id once more.
void tst_ZnTreeWidget::choosingAGroupAppliesItsFirstEffect() {
  ZnCartoonSetWidget* editor = addGroup();
  QVERIFY(editor);
  const QString before = idsOf(layers_, 0).first();
  editor->groupBox()->setCurrentText("出场动画");
  for (ZnCartoon* c : cartoonsAt(layers_, 0)) {
    QCOMPARE(c->GetEffectName(), QStringLiteral("静止"));
    QCOMPARE(c->GetCartoonGroup(), QStringLiteral("出场动画"));
  }
  const QString afterExit = idsOf(layers_, 0).first();
  QVERIFY(afterExit != before);
  QCOMPARE(idsOf(layers_, 0).toSet().size(), 1);
  editor->effectBox()->setCurrentText("向左飞出");
  for (ZnCartoon* c : cartoonsAt(layers_, 0))
    QCOMPARE(c->GetEffectName(), QStringLiteral("向左飞出"));
  const QString afterFly = idsOf(layers_, 0).first();
  QVERIFY(afterFly != afterExit);
  // No custom effect stored: nothing changes.
  editor->groupBox()->setCurrentText("自定义动画");
  QCOMPARE(idsOf(layers_, 0).first(), afterFly);
  QCOMPARE(cartoonsAt(layers_, 0).first()->GetEffectName(), QStringLiteral("向左飞出"));
}

// A stored effect becomes the first entry of the custom group, so choosing the group is enough to
// apply it to all three layers.
void tst_ZnTreeWidget::storedEffectReachesEveryLayer() {
  const QJsonObject effect{
      {"id", "{stored-one}"},
      {"name", "我的"},
      {"group", "自定义动画"},
      {"move", QJsonArray{QJsonObject{
                   {"percent", 1.0}, {"move_type", "move_direct"}, {"move_e_pos_x", 40.0}}}}};
  // The id, name and group are passed beside the encoded effect and have to match the values
  // inside it.
  QVERIFY(ZnCGGlobalSetting::instance().AddEffectToDB("{stored-one}", "我的", "自定义动画",
                                                      EffectExchangeFile::Encode(effect)));
  ZnCartoonSetWidget* editor = addGroup();
  QVERIFY(editor);
  editor->groupBox()->setCurrentText("自定义动画");
  QCOMPARE(editor->effectBox()->currentText(), QStringLiteral("我的"));
  for (ZnCartoon* c : cartoonsAt(layers_, 0)) {
    QCOMPARE(c->GetOldCartoonType(), E_CG_EFFECT(CG_EFFECT_KEYFRAME));
    QCOMPARE(c->GetEffectName(), QStringLiteral("我的"));
  }
  QCOMPARE(idsOf(layers_, 0).toSet().size(), 1);
  // The effect lives in the global settings, which cleanup does not reset, so it is deleted here.
  QVERIFY(ZnCGGlobalSetting::instance().DelEffectbyId("{stored-one}"));
}

void tst_ZnTreeWidget::editMarkOfACollapsedRowExpandsIt() {
  tree_->attachModels(layers_);
  tree_->slotCartoonAddClicked();
  ZnCartoonTitle* title = tree_->titles().first();
  QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(5, 5));  // collapse
  QVERIFY(!title->isExpanded());
  // geometry() is in the parent's coordinates, so its centre can be used as a click position on
  // the title.
  const QPoint mark = title->editLabel()->geometry().center();
  QTest::mouseClick(title, Qt::LeftButton, {}, mark);
  QVERIFY(title->isExpanded());
  // On a closed row the mark only opens the row. It takes a second click, with the row open, to
  // start editing the name.
  QVERIFY(!title->nameLabel()->editor()->isVisible());
  QTest::mouseClick(title, Qt::LeftButton, {}, mark);
  QVERIFY(title->isExpanded());
  QTRY_VERIFY(title->nameLabel()->editor()->isVisible());
  // A name typed there renames the group in every layer under a new id.
  const QString before = idsOf(layers_, 0).first();
  title->nameLabel()->editor()->setText("新名字");
  // setText does not finish an edit, so the slot is called directly.
  title->nameLabel()->slotEditFinished();
  for (ZnCartoon* c : cartoonsAt(layers_, 0))
    QCOMPARE(c->GetCartoonName(), QStringLiteral("新名字"));
  QVERIFY(idsOf(layers_, 0).first() != before);
}

// An animation can vanish without the tree being involved. The open editor has to drop it from its
// group and go on editing the other two.
void tst_ZnTreeWidget::animationRemovedElsewhereIsLeftAlone() {
  ZnCartoonSetWidget* editor = addGroup();
  QVERIFY(editor);
  // The timeline deletes the second layer's animation of the group.
  layers_.at(1)->DelCartoon(nullptr);
  QVERIFY(layers_.at(1)->GetCartoonList().isEmpty());
  QCOMPARE(editor->group().size(), 2);
  typeAndEnter(editor->durationEdit(), "4");
  for (ZnCGSubItem* layer : {layers_.at(0), layers_.at(2)})
    QCOMPARE(layer->GetCartoonList().first().cartoon->GetDuration(), 4.0f);
  // Compared one by one because idsOf would dereference a missing animation in the emptied middle
  // layer.
  QCOMPARE(layers_.at(0)->GetCartoonList().first().cartoon->GetCartoonId(),
           layers_.at(2)->GetCartoonList().first().cartoon->GetCartoonId());
}

// Supplies main with a QApplication, which widgets need. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_ZnTreeWidget)
#include "tst_ZnTreeWidget.moc"
