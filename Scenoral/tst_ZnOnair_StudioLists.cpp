#include "ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/commands/AddLayerCommand.h"
#include "canvas/commands/GlobalUndoGroup.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "library/ZnCGThumbnailListWidget.h"
#include "library/ZnExhibitionPage.h"
#include "testsupport/EditorConsistency.h"
#include "testsupport/RealPointer.h"
#include "timeline/StoryBoardItem.h"
#include "timeline/StoryBoardListWidget.h"
#include "timeline/Storyboard.h"
#include "timeline/ZnCGUi.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QLabel>
#include <QUndoStack>
#include <QtTest>

#include <memory>

// Everything the window shows agrees with the engine, or the test stops
// here saying what does not and where.
#define VERIFY_CONSISTENT(step)                                                              \
  do {                                                                                       \
    const QStringList problems_ = EditorConsistency::Check(*window_);                        \
    QVERIFY2(problems_.isEmpty(), qPrintable(QString(step) + ": " + problems_.join("; ") + \
                                             "\n  " + EditorConsistency::Describe()));       \
  } while (0)

namespace {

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

}  // namespace

class tst_ZnOnair_StudioLists : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void storyboardDragOfTheBottomRowKeepsEveryRow();
  void pageListDragOfTheLastPageToTheTop();

 private:
  ZnCG* newPage();
  ZnCGSubItem* addPicture();
  StoryBoardListWidget* storyboardList() const;
  ZnCGThumbnailListWidget* pageList() const;
  // Drags storyboard row from onto row to (its upper or lower half).
  bool dragLayerRow(int from, int to, bool lowerHalf);
  bool dragPageRow(int from, int to, bool lowerHalf);

  std::unique_ptr<ZnOnair_Studio> window_;
  std::unique_ptr<RealPointer> pointer_;
};

void tst_ZnOnair_StudioLists::initTestCase() {
  ZnTest::PrepareAppDir();
  qputenv("ZN_DISCOVERY_ADDRESS", "127.0.0.1");
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(320, 180));
}

void tst_ZnOnair_StudioLists::init() {
  pointer_ = std::make_unique<RealPointer>();
  QVERIFY(pointer_->isValid());
  window_ = std::make_unique<ZnOnair_Studio>();
  window_->setGeometry(0, 0, 1900, 1060);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void tst_ZnOnair_StudioLists::cleanup() {
  registry()->removeAll();
  window_.reset();
  pointer_.reset();
}

ZnCG* tst_ZnOnair_StudioLists::newPage() {
  window_->SlotsNewCG();
  return registry()->GetCurCG();
}

ZnCGSubItem* tst_ZnOnair_StudioLists::addPicture() {
  ZnCG* page = registry()->GetCurCG();
  LayerDescriptor picture;
  picture.type = ZnCG_NS::CSoureType_Image;
  picture.imageFiles << CanvasFixture::PngInfo(QSize(40, 30), 0xFF3070C0);
  registry()->GetUndoStack(page)->push(new AddLayerCommand(page, {picture}));
  return page->GetItemList().value(0);
}

StoryBoardListWidget* tst_ZnOnair_StudioLists::storyboardList() const {
  return registry()->GetCGUi(registry()->GetCurCG())->getStoryboard()->listWidget();
}

ZnCGThumbnailListWidget* tst_ZnOnair_StudioLists::pageList() const {
  return window_->form().ThumbnailListWidget;
}

bool tst_ZnOnair_StudioLists::dragLayerRow(int from, int to, bool lowerHalf) {
  StoryBoardListWidget* list = storyboardList();
  const QRect source = list->visualItemRect(list->topLevelItem(from));
  const QRect target = list->visualItemRect(list->topLevelItem(to));
  // Grabbed on the empty right of the row, where no button takes the press.
  const QPoint grab(source.right() - 12, source.center().y());
  const QPoint drop(target.right() - 12, lowerHalf ? target.bottom() - 3 : target.top() + 3);
  return pointer_->drag(list->viewport(), grab, list->viewport(), drop);
}

bool tst_ZnOnair_StudioLists::dragPageRow(int from, int to, bool lowerHalf) {
  ZnCGThumbnailListWidget* list = pageList();
  list->scrollToTop();
  const QRect source = list->visualItemRect(list->item(from));
  const QRect target = list->visualItemRect(list->item(to));
  const QPoint grab(source.left() + 30, source.center().y());
  const QPoint drop(target.left() + 30, lowerHalf ? target.bottom() - 3 : target.top() + 3);
  if (!list->viewport()->rect().contains(grab) || !list->viewport()->rect().contains(drop))
    return false;
  return pointer_->drag(list->viewport(), grab, list->viewport(), drop);
}

// A picture, a clock and a text; the picture's row dragged onto the upper
// half of the text's: every row stays, in the page's order, through undo
// and redo.
void tst_ZnOnair_StudioLists::storyboardDragOfTheBottomRowKeepsEveryRow() {
  ZnCG* page = newPage();
  addPicture();
  window_->slotAddClock();
  window_->slotAddWordItem();
  const QStringList before{"文字_3", "时钟_2", "图片_1"};
  QCOMPARE(layerNames(page), before);
  VERIFY_CONSISTENT("three layers");

  QVERIFY(pointer_->click(storyboardList()->viewport(),
                          storyboardList()->visualItemRect(storyboardList()->topLevelItem(2))
                              .center()));
  VERIFY_CONSISTENT("bottom row clicked");
  QVERIFY(dragLayerRow(2, 0, false));
  const QStringList after{"图片_1", "文字_3", "时钟_2"};
  QCOMPARE(layerNames(page), after);
  VERIFY_CONSISTENT("dragged to the top");

  GlobalUndoGroup::instance()->undo();
  QCOMPARE(layerNames(page), before);
  VERIFY_CONSISTENT("undone");
  GlobalUndoGroup::instance()->redo();
  QCOMPARE(layerNames(page), after);
  VERIFY_CONSISTENT("redone");
}

// Six pages, the last thumbnail dragged to the top: the list, the numbers,
// the counter and the current page all name the moved page.
void tst_ZnOnair_StudioLists::pageListDragOfTheLastPageToTheTop() {
  for (int i = 0; i < 6; ++i)
    newPage();
  VERIFY_CONSISTENT("six pages");
  QStringList order = pageNames();
  order.move(5, 0);
  QVERIFY(dragPageRow(5, 0, false));
  QCOMPARE(pageNames(), order);
  VERIFY_CONSISTENT("last page dragged to the top");
}

QTEST_MAIN(tst_ZnOnair_StudioLists)
#include "tst_ZnOnair_StudioLists.moc"
