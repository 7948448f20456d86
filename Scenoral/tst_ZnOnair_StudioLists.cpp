#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/commands/AddLayerCommand.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "dialogs/ZnMsgDlg.h"
#include "library/ZnCGThumbnailListWidget.h"
#include "library/ZnExhibitionPage.h"
#include "testsupport/EditorConsistency.h"
#include "testsupport/ModalScript.h"
#include "testsupport/RealPointer.h"
#include "timeline/StoryBoardItem.h"
#include "timeline/StoryBoardListWidget.h"
#include "timeline/Storyboard.h"
#include "timeline/ZnCGUi.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

// Everything the window shows agrees with the engine, or the test stops
// here saying what does not, after which step and on what pages.
#define VERIFY_CONSISTENT(step)                                                            \
  do {                                                                                     \
    const QStringList problems_ = EditorConsistency::Check(*window_);                      \
    QVERIFY2(problems_.isEmpty(), qPrintable(QString(step) + ": " + problems_.join("; ") + \
                                             "\n  " + EditorConsistency::Describe()));     \
  } while (0)

namespace {

// Where a drag lets go, relative to a row.
enum class Drop { UpperHalf, LowerHalf, BelowTheRows, OnAnimationLine };

ZnCGManager* registry() {
  return ZnCGManager::instance();
}

QStringList layerNames(ZnCG* page) {
  QStringList names;
  for (ZnCGSubItem* layer : page->GetItemList())
    names << layer->GetLayerName();
  return names;
}

QStringList pageNames() {
  QStringList names;
  for (const CGInfo& info : registry()->GetCGInfoList())
    names << info.cg->GetCGName();
  return names;
}

// Letters for rows: the names the table cases use, in place of real names.
QStringList lettered(const QStringList& names, const QStringList& real) {
  QStringList letters;
  for (const QString& name : names)
    letters << QString(QChar('A' + real.indexOf(name)));
  return letters;
}

}  // namespace

Q_DECLARE_METATYPE(Drop)

class tst_ZnOnair_StudioLists : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void storyboardDrags_data();
  void storyboardDrags();
  void movedLayerAnswersClicksOnTheCanvas();
  void pageListDragOfTheLastPageToTheTop();
  void pageListDrags_data();
  void pageListDrags();
  void deletingEveryPageLeavesNoNumberBehind();
  void randomWalk();

 private:
  ZnCG* newPage();
  ZnCGSubItem* addPicture(const QRectF& rect = QRectF());
  // From the toolbar: 'c' a clock, 't' a text; 'p' a picture, 'a' a picture
  // with an animation.
  void addLayer(QChar kind);
  ZnCG* current() const { return registry()->GetCurCG(); }
  StoryBoardListWidget* storyboardList() const;
  ZnCGThumbnailListWidget* pageList() const;
  QRect layerRow(int row) const;
  QRect pageRow(int row) const;
  // Where a drop on a storyboard row (or below the rows) lands, in the
  // list's viewport.
  QPoint layerDropPoint(int row, Drop drop) const;
  QPoint pageDropPoint(int row, Drop drop) const;

  bool clickLayerRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  bool clickPageRow(int row);
  bool dragLayerRow(int row, const QPoint& drop);
  bool dragPageRow(int row, const QPoint& drop);
  // Rows of the storyboard fully in view.
  QList<int> visibleLayerRows() const;

  // One step of the random walk, described in what.
  bool walkStep(QRandomGenerator& random, QString& what);

  std::unique_ptr<ZnOnair_Studio> window_;
  std::unique_ptr<RealPointer> pointer_;
  QTemporaryDir files_;
};

void tst_ZnOnair_StudioLists::initTestCase() {
  ZnTest::PrepareAppDir();
  qputenv("ZN_DISCOVERY_ADDRESS", "127.0.0.1");
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(320, 180));
  QVERIFY(files_.isValid());
  pointer_ = std::make_unique<RealPointer>();
  QVERIFY(pointer_->isValid());
  // One window for every case: each starts without pages.
  window_ = std::make_unique<ZnOnair_Studio>();
  window_->setGeometry(0, 0, 1900, 1060);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  // As before a new project: no pages, "页面 0 / 0".
  window_->ResetProject();
}

void tst_ZnOnair_StudioLists::cleanupTestCase() {
  window_.reset();
  pointer_.reset();
}

void tst_ZnOnair_StudioLists::init() {
  QCOMPARE(registry()->Count(), 0);
  VERIFY_CONSISTENT("no pages");
}

void tst_ZnOnair_StudioLists::cleanup() {
  registry()->removeAll();
}

ZnCG* tst_ZnOnair_StudioLists::newPage() {
  window_->SlotsNewCG();
  return current();
}

ZnCGSubItem* tst_ZnOnair_StudioLists::addPicture(const QRectF& rect) {
  ZnCG* page = current();
  LayerDescriptor picture;
  picture.type = ZnCG_NS::CSoureType_Image;
  if (!rect.isNull())
    picture.pos = rect.topLeft().toPoint();
  const QSize size = rect.isNull() ? QSize(40, 30) : rect.size().toSize();
  picture.imageFiles << CanvasFixture::PngInfo(size, 0xFF3070C0);
  registry()->GetUndoStack(page)->push(new AddLayerCommand(page, {picture}));
  return page->GetItemList().value(0);
}

void tst_ZnOnair_StudioLists::addLayer(QChar kind) {
  if (kind == 'c')
    window_->slotAddClock();
  else if (kind == 't')
    window_->slotAddWordItem();
  else if (kind == 'a')
    addPicture()->AddCartoon();  // its animation line opens below its row
  else
    addPicture();
}

StoryBoardListWidget* tst_ZnOnair_StudioLists::storyboardList() const {
  return registry()->GetCGUi(current())->getStoryboard()->listWidget();
}

ZnCGThumbnailListWidget* tst_ZnOnair_StudioLists::pageList() const {
  return window_->form().ThumbnailListWidget;
}

QRect tst_ZnOnair_StudioLists::layerRow(int row) const {
  return storyboardList()->visualItemRect(storyboardList()->topLevelItem(row));
}

QRect tst_ZnOnair_StudioLists::pageRow(int row) const {
  return pageList()->visualItemRect(pageList()->item(row));
}

// Grabbed and dropped on the empty right of a row, where no button takes
// the press.
QPoint tst_ZnOnair_StudioLists::layerDropPoint(int row, Drop drop) const {
  const int x = storyboardList()->viewport()->width() - 12;
  if (drop == Drop::BelowTheRows)
    return QPoint(x, layerRow(storyboardList()->topLevelItemCount() - 1).bottom() + 8);
  if (drop == Drop::OnAnimationLine) {
    QTreeWidgetItem* line = storyboardList()->topLevelItem(row)->child(0);
    return QPoint(x, storyboardList()->visualItemRect(line).center().y());
  }
  const QRect r = layerRow(row);
  return QPoint(x, drop == Drop::UpperHalf ? r.top() + 3 : r.bottom() - 3);
}

// A drop more than 67 pixels below the top of a thumbnail goes after it.
QPoint tst_ZnOnair_StudioLists::pageDropPoint(int row, Drop drop) const {
  if (drop == Drop::BelowTheRows)
    return QPoint(30, pageRow(pageList()->count() - 1).bottom() + 20);
  const QRect r = pageRow(row);
  return QPoint(30, r.top() + (drop == Drop::UpperHalf ? 10 : 100));
}

bool tst_ZnOnair_StudioLists::clickLayerRow(int row, Qt::KeyboardModifiers modifiers) {
  const QRect r = layerRow(row);
  return pointer_->click(storyboardList()->viewport(), QPoint(r.right() - 12, r.center().y()),
                         modifiers);
}

bool tst_ZnOnair_StudioLists::clickPageRow(int row) {
  pageList()->scrollToItem(pageList()->item(row));
  return pointer_->click(pageList()->viewport(), pageRow(row).topLeft() + QPoint(30, 60));
}

bool tst_ZnOnair_StudioLists::dragLayerRow(int row, const QPoint& drop) {
  QWidget* viewport = storyboardList()->viewport();
  const QRect r = layerRow(row);
  const QPoint grab(r.right() - 12, r.center().y());
  if (!viewport->rect().contains(grab) || !viewport->rect().contains(drop))
    return false;
  return pointer_->drag(viewport, grab, viewport, drop);
}

bool tst_ZnOnair_StudioLists::dragPageRow(int row, const QPoint& drop) {
  QWidget* viewport = pageList()->viewport();
  const QPoint grab = pageRow(row).topLeft() + QPoint(30, 60);
  if (!viewport->rect().contains(grab) || !viewport->rect().contains(drop))
    return false;
  return pointer_->drag(viewport, grab, viewport, drop);
}

QList<int> tst_ZnOnair_StudioLists::visibleLayerRows() const {
  QList<int> rows;
  if (!current())
    return rows;
  for (int i = 0; i < storyboardList()->topLevelItemCount(); ++i) {
    if (storyboardList()->viewport()->rect().contains(layerRow(i)))
      rows << i;
  }
  return rows;
}

void tst_ZnOnair_StudioLists::storyboardDrags_data() {
  QTest::addColumn<QString>("kinds");       // layers added, bottom first
  QTest::addColumn<QList<int>>("dragged");  // rows selected, the first one grabbed
  QTest::addColumn<int>("onRow");
  QTest::addColumn<Drop>("drop");
  QTest::addColumn<QString>("order");  // rows A, B, ... top first before the drag

  // The picture of a page with a picture, a clock and a text, onto the
  // text's upper half: the row it came from stays.
  QTest::newRow("picture onto the text above the clock")
      << "pct" << QList<int>{2} << 0 << Drop::UpperHalf << "CAB";
  const QList<int> bd{1, 3};
  QTest::newRow("bottom onto the top's upper half")
      << "ppppp" << QList<int>{4} << 0 << Drop::UpperHalf << "EABCD";
  QTest::newRow("top onto the bottom's lower half")
      << "ppppp" << QList<int>{0} << 4 << Drop::LowerHalf << "BCDEA";
  QTest::newRow("middle onto the next one's lower half")
      << "ppppp" << QList<int>{2} << 3 << Drop::LowerHalf << "ABDCE";
  QTest::newRow("middle onto the one above's upper half")
      << "ppppp" << QList<int>{2} << 1 << Drop::UpperHalf << "ACBDE";
  QTest::newRow("middle onto the one above's lower half")
      << "ppppp" << QList<int>{2} << 1 << Drop::LowerHalf << "ABCDE";
  QTest::newRow("onto itself") << "ppppp" << QList<int>{2} << 2 << Drop::UpperHalf << "ABCDE";
  QTest::newRow("into the space below the rows")
      << "ppppp" << QList<int>{1} << -1 << Drop::BelowTheRows << "ACDEB";
  QTest::newRow("two onto the bottom's lower half")
      << "ppppp" << bd << 4 << Drop::LowerHalf << "ACEBD";
  QTest::newRow("two onto the top's upper half")
      << "ppppp" << bd << 0 << Drop::UpperHalf << "BDACE";
  QTest::newRow("two onto the upper half of one of them")
      << "ppppp" << bd << 3 << Drop::UpperHalf << "ACBDE";
  QTest::newRow("onto the animation line below a row")
      << "ppapp" << QList<int>{0} << 2 << Drop::OnAnimationLine << "BCADE";
  QTest::newRow("two grabbed by the lower one")
      << "ppppp" << QList<int>{3, 1} << 0 << Drop::UpperHalf << "BDACE";
}

// Rows dragged with the pointer move as one block where the drop points, as
// one undo step; undo and redo go back and forth, every list agreeing.
void tst_ZnOnair_StudioLists::storyboardDrags() {
  QFETCH(QString, kinds);
  QFETCH(QList<int>, dragged);
  QFETCH(int, onRow);
  QFETCH(Drop, drop);
  QFETCH(QString, order);
  ZnCG* page = newPage();
  for (QChar kind : kinds)
    addLayer(kind);
  const QStringList names = layerNames(page);
  QStringList expected;
  for (QChar letter : order)
    expected << names.at(letter.unicode() - 'A');
  QCOMPARE(visibleLayerRows().size(), kinds.size());

  QVERIFY(clickLayerRow(dragged.first()));
  for (int row : dragged.mid(1))
    QVERIFY(clickLayerRow(row, Qt::ControlModifier));
  VERIFY_CONSISTENT("rows selected");
  const int steps = registry()->GetUndoStack(page)->count();

  QVERIFY(dragLayerRow(dragged.first(), layerDropPoint(onRow, drop)));
  QCOMPARE(lettered(layerNames(page), names).join(""), order);
  QCOMPARE(registry()->GetUndoStack(page)->count(), steps + 1);
  VERIFY_CONSISTENT("dropped");

  QTest::keyClick(window_->canvas(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(layerNames(page), names);
  VERIFY_CONSISTENT("undone");
  QTest::keyClick(window_->canvas(), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(layerNames(page), expected);
  VERIFY_CONSISTENT("redone");
}

// Ten pictures side by side; the bottom one dragged up in the storyboard
// is still the one a click on the canvas picks, and its row is selected.
void tst_ZnOnair_StudioLists::movedLayerAnswersClicksOnTheCanvas() {
  ZnCG* page = newPage();
  QList<ZnCGSubItem*> layers;
  for (int i = 0; i < 10; ++i)
    layers << addPicture(QRectF(10 + 30 * i, 60, 24, 24));
  StoryBoardListWidget* list = storyboardList();
  list->scrollToBottom();
  const QList<int> visible = visibleLayerRows();
  QVERIFY(visible.size() >= 2);
  QCOMPARE(visible.last(), 9);
  // Not onto the topmost row in view: the list would scroll up under the
  // pointer.
  const int onRow = visible.at(1);
  QVERIFY(clickLayerRow(9));
  QVERIFY(dragLayerRow(9, layerDropPoint(onRow, Drop::UpperHalf)));
  QCOMPARE(page->GetItemList().at(onRow), layers.first());
  VERIFY_CONSISTENT("bottom layer dragged up");

  // Something else first, so the click has a selection to change.
  QVERIFY(clickLayerRow(9));
  QCOMPARE(page->SelectedLayer(), QList<ZnCGSubItem*>{page->GetItemList().at(9)});
  const QPointF centre = layers.first()->getNormalRect().center() * window_->canvas()->getRatio();
  QVERIFY(pointer_->click(window_->canvas(), centre.toPoint()));
  QCOMPARE(page->SelectedLayer(), QList<ZnCGSubItem*>{layers.first()});
  QVERIFY(storyboardList()->topLevelItem(onRow)->isSelected());
  VERIFY_CONSISTENT("moved layer clicked on the canvas");
}

// Six pages, the last thumbnail dragged to the top: the list, its numbers,
// the counter and the current page name the moved page; a page clicked by
// its label afterwards is the one that takes the edit, in the saved file
// too.
void tst_ZnOnair_StudioLists::pageListDragOfTheLastPageToTheTop() {
  for (int i = 0; i < 6; ++i)
    newPage();
  VERIFY_CONSISTENT("six pages");
  QStringList order = pageNames();
  order.move(5, 0);
  pageList()->scrollToTop();
  QVERIFY(dragPageRow(5, pageDropPoint(0, Drop::UpperHalf)));
  QCOMPARE(pageNames(), order);
  QCOMPARE(current()->GetCGName(), order.first());
  VERIFY_CONSISTENT("last page dragged to the top");

  const QString third = order.at(3);
  int labelled = -1;
  for (int row = 0; row < pageList()->count(); ++row) {
    if (pageList()->pageItem(row)->nameLabel()->text() == third)
      labelled = row;
  }
  QCOMPARE(labelled, 3);
  QVERIFY(clickPageRow(labelled));
  QCOMPARE(current()->GetCGName(), third);
  window_->slotAddClock();
  VERIFY_CONSISTENT("clock added to the clicked page");

  const QString path = files_.filePath(QStringLiteral("moved.zn"));
  QString error;
  QVERIFY2(window_->SaveCGFile(path, error), qPrintable(error));
  QJsonObject document;
  QVERIFY(ZnOnair_Studio::ReadCGFileJson(path, document) >= 0);
  QStringList saved;
  for (const QJsonValue& value : document.value("CGS").toArray()) {
    const QJsonObject stored = value.toObject();
    saved << stored.value("CG_Name").toString() + ":" +
                 QString::number(stored.value("LayerS").toArray().size());
  }
  QStringList expected;
  for (const QString& name : order)
    expected << name + ":" + (name == third ? "1" : "0");
  QCOMPARE(saved, expected);
}

void tst_ZnOnair_StudioLists::pageListDrags_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("onRow");
  QTest::addColumn<Drop>("drop");
  QTest::addColumn<QString>("order");  // pages A to E before the drag

  QTest::newRow("last onto the top") << 4 << 0 << Drop::UpperHalf << "EABCD";
  QTest::newRow("first onto the lower part of the last") << 0 << 4 << Drop::LowerHalf << "BCDEA";
  QTest::newRow("middle onto the lower part of the next") << 2 << 3 << Drop::LowerHalf << "ABDCE";
  QTest::newRow("middle onto the upper part of the one above")
      << 2 << 1 << Drop::UpperHalf << "ACBDE";
  QTest::newRow("middle onto the upper part of the next") << 1 << 2 << Drop::UpperHalf << "ABCDE";
  QTest::newRow("onto itself") << 2 << 2 << Drop::LowerHalf << "ABCDE";
  QTest::newRow("into the space below the rows") << 1 << -1 << Drop::BelowTheRows << "ACDEB";
}

// Pages dragged with the pointer: the registry takes the list's order, the
// moved page stays current; undo and redo (of the current page's layers)
// leave every list in agreement.
void tst_ZnOnair_StudioLists::pageListDrags() {
  QFETCH(int, from);
  QFETCH(int, onRow);
  QFETCH(Drop, drop);
  QFETCH(QString, order);
  for (int i = 0; i < 5; ++i) {
    newPage();
    addPicture();
  }
  const QStringList names = pageNames();
  QVERIFY(clickPageRow(from));
  ZnCG* moved = current();
  QCOMPARE(moved->GetCGName(), names.at(from));

  QSignalSpy registryMoves(registry(), &ZnCGManager::signalCGIndexChanged);
  QVERIFY(dragPageRow(from, pageDropPoint(onRow, drop)));
  QCOMPARE(registryMoves.count(), 1);
  QCOMPARE(lettered(pageNames(), names).join(""), order);
  QCOMPARE(current(), moved);
  VERIFY_CONSISTENT("dropped");

  QTest::keyClick(window_->canvas(), Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(moved->GetItemList().isEmpty());
  VERIFY_CONSISTENT("undone");
  QTest::keyClick(window_->canvas(), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(moved->GetItemList().size(), 1);
  VERIFY_CONSISTENT("redone");
}

// Pages deleted through their items down to none: the counter reads
// "0 / 0", not the number of a page that is gone.
void tst_ZnOnair_StudioLists::deletingEveryPageLeavesNoNumberBehind() {
  newPage();
  newPage();
  while (pageList()->count() > 0) {
    ModalScript script;
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
    pageList()->pageItem(pageList()->count() - 1)->slotDelExhibitionPage();
    QVERIFY(script.finished());
    VERIFY_CONSISTENT(QStringLiteral("deleted down to %1 pages").arg(pageList()->count()));
  }
  QCOMPARE(window_->form().m_pCurrentPageNum->text(), QStringLiteral("0"));
}

// Mixed actions in both lists, on the canvas and on the undo stacks, in an
// order drawn from a seed; everything agrees after each one. The seed is
// printed on failure (ZN_WALK_SEED repeats a walk).
void tst_ZnOnair_StudioLists::randomWalk() {
  const QByteArray given = qgetenv("ZN_WALK_SEED");
  const quint32 seed = given.isEmpty() ? QRandomGenerator::global()->generate() : given.toUInt();
  QRandomGenerator random(seed);
  newPage();
  addPicture();
  QStringList done;
  QElapsedTimer clock;
  clock.start();
  for (int step = 0; step < 200; ++step) {
    QString what;
    const bool acted = walkStep(random, what);
    done << what;
    const QString where = QStringLiteral("seed %1, step %2 (%3)")
                              .arg(seed)
                              .arg(step)
                              .arg(done.mid(qMax(0, done.size() - 6)).join(" | "));
    QVERIFY2(acted, qPrintable(where + ": the pointer did not get through"));
    VERIFY_CONSISTENT(where);
  }
  qInfo("200 steps in %lld ms", clock.elapsed());
}

bool tst_ZnOnair_StudioLists::walkStep(QRandomGenerator& random, QString& what) {
  constexpr int kMaxPages = 5;
  constexpr int kMaxLayers = 5;
  ZnCG* page = current();
  const int layers = page ? page->GetItemList().size() : 0;
  const int pages = pageList()->count();
  auto pick = [&random](int bound) { return int(random.bounded(bound)); };
  auto anyDrop = [&]() { return Drop(pick(3)); };
  // A storyboard row in view, or -1.
  auto anyRow = [&]() {
    const QList<int> rows = visibleLayerRows();
    return rows.isEmpty() ? -1 : rows.at(pick(rows.size()));
  };
  switch (pick(13)) {
    case 0:
      if (!page || layers >= kMaxLayers)
        break;
      what = "add a layer";
      addLayer(QStringLiteral("ctp").at(pick(3)));
      return true;
    case 1: {
      const int row = anyRow();
      if (row < 0)
        break;
      what = QStringLiteral("delete layer row %1").arg(row);
      if (!clickLayerRow(row))
        return false;
      StoryBoardItem* item = storyboardList()->rowAt(row);
      QPushButton* button = item ? item->deleteButton() : nullptr;
      return button && pointer_->click(button, button->rect().center());
    }
    case 2: {
      const int row = anyRow();
      if (row < 0)
        break;
      what = QStringLiteral("copy layer row %1").arg(row);
      if (!clickLayerRow(row))
        return false;
      QTest::keyClick(window_->canvas(), Qt::Key_C, Qt::ControlModifier);
      return true;
    }
    case 3:
      if (!page || layers >= kMaxLayers)
        break;
      what = "paste layers";
      QTest::keyClick(window_->canvas(), Qt::Key_V, Qt::ControlModifier);
      return true;
    case 4:
      if (pages >= kMaxPages)
        break;
      what = "new page";
      newPage();
      return true;
    case 5: {
      if (pages == 0)
        break;
      const int row = pick(pages);
      what = QStringLiteral("delete page row %1").arg(row);
      ModalScript script;
      script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
      pageList()->pageItem(row)->slotDelExhibitionPage();
      return script.finished();
    }
    case 6: {
      if (pages == 0)
        break;
      const int row = pick(pages);
      what = QStringLiteral("copy page row %1").arg(row);
      if (!clickPageRow(row))
        return false;
      QTest::keyClick(pageList(), Qt::Key_C, Qt::ControlModifier);
      return true;
    }
    case 7:
      if (pages >= kMaxPages)
        break;
      what = "paste pages";
      QTest::keyClick(pageList(), Qt::Key_V, Qt::ControlModifier);
      return true;
    case 8: {
      const int first = anyRow();
      if (first < 0)
        break;
      const int second = anyRow();
      const int onRow = anyRow();
      const Drop drop = anyDrop();
      what = QStringLiteral("drag layer rows %1,%2 onto row %3 drop %4")
                 .arg(first)
                 .arg(second)
                 .arg(onRow)
                 .arg(int(drop));
      if (!clickLayerRow(first) || (second != first && !clickLayerRow(second, Qt::ControlModifier)))
        return false;
      const QPoint at = layerDropPoint(onRow, drop);
      // Below the rows only where the list shows space there.
      if (!storyboardList()->viewport()->rect().contains(at))
        return true;
      return dragLayerRow(first, at);
    }
    case 9: {
      if (pages == 0)
        break;
      const int from = pick(pages);
      const int onRow = pick(pages);
      const Drop drop = anyDrop();
      what = QStringLiteral("drag page row %1 onto row %2 drop %3")
                 .arg(from)
                 .arg(onRow)
                 .arg(int(drop));
      pageList()->scrollToTop();
      return dragPageRow(from, pageDropPoint(onRow, drop));
    }
    case 10:
      if (pages == 0)
        break;
      what = "switch page";
      return clickPageRow(pick(pages));
    case 11:
      what = "undo";
      QTest::keyClick(window_->canvas(), Qt::Key_Z, Qt::ControlModifier);
      return true;
    default:
      what = "redo";
      QTest::keyClick(window_->canvas(), Qt::Key_Y, Qt::ControlModifier);
      return true;
  }
  what = "nothing to do";
  return true;
}

QTEST_MAIN(tst_ZnOnair_StudioLists)
#include "tst_ZnOnair_StudioLists.moc"
