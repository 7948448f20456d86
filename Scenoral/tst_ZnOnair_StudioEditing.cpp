// The main window as an operator edits in it: rulers, keys and focus, new
// layers, the modified mark, and what goes first when the window goes.
#include "Dump/ZnExceptionHandler.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "ZnStudioOutput.h"
#include "ZnStudioPreview.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/scaleWidget.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "canvas/zoomWidget.h"
#include "dialogs/ZnMsgDlg.h"
#include "effecteditor/ZnCGEffectCreater.h"
#include "ZnWidget/ZnEasySubtitlesDlg.h"
#include "library/ZnCGThumbnailListWidget.h"
#include "library/ZnIntLineEdit.h"
#include "panels/TypePanelSet.h"
#include "panels/ZnTreeWidget.h"
#include "panels/propertyBaseWidget.h"
#include "panels/propertyChannelWidget.h"
#include "panels/propertyClockWidget.h"
#include "panels/propertyImageWidget.h"
#include "panels/propertyMovieWidget.h"
#include "panels/propertyTimerWidget.h"
#include "panels/propertyWordWidget.h"
#include "panels/propertyXDataWidget.h"
#include "panels/testsupport/PanelTyping.h"
#include "panels/testsupport/TextPagesStage.h"
#include "testsupport/ModalScript.h"
#include "timeline/StoryBoardTitle.h"
#include "timeline/Storyboard.h"
#include "timeline/ZnCGUi.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/SourceItem/ZnXData.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/ZnCGItemSelector.h>
#include <ZnCG/effects/ZnCartoon.h>
#include <ZnCG/testsupport/ImageChecks.h>
#include <ZnUIUtility/ZnComboBox.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

ZnCGEditGlobalSetting* settings() {
  return ZnCGEditGlobalSetting::instance();
}

ZnCGManager* registry() {
  return ZnCGManager::instance();
}

// The picture a text layer installed, as its stored form carries it.
QImage installedPicture(ZnCGWord* layer) {
  const QString latin1 = layer->ObjectToJsonImpl().value(QStringLiteral("raw_image")).toString();
  return QImage::fromData(latin1.toLatin1()).convertToFormat(QImage::Format_ARGB32);
}

void zoomTo(ZnOnair_Studio* window, const QString& percent) {
  window->zoomBar()->findChild<QComboBox*>()->setCurrentText(percent);
}

void clickRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(row)).center());
}

// Where the keyboard goes now: the focus widget, else the window.
QWidget* keyTarget(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus : window;
}

}  // namespace

class tst_ZnOnair_StudioEditing : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void rulersKeepTheZoomOnNewAndSwitchedPages();
  void undoKeysReachThePageFromAnywhereButATextField();
  void panelsGiveTheKeysBackToTheCanvas();
  void newTextAndTimerAreCentredAndWhole();
  void typedSizeKeepsTheWholeTextInItsBox_data();
  void typedSizeKeepsTheWholeTextInItsBox();
  void onlyChangesToTheProjectMarkIt();
  void windowGoesDownInItsOrder();

 private:
  void makeWindow();
  ZnCG* newProject(const QSize& size);

  std::unique_ptr<ZnOnair_Studio> window_;
  QTemporaryDir files_;
};

void tst_ZnOnair_StudioEditing::initTestCase() {
  ZnTest::PrepareAppDir({QStringLiteral("zncg.db"), QStringLiteral("hlsl"),
                         QStringLiteral("ZnCGImageEngine")});
  qputenv("ZN_DISCOVERY_ADDRESS", "127.0.0.1");
  QVERIFY(files_.isValid());
}

void tst_ZnOnair_StudioEditing::init() {
  makeWindow();
}

void tst_ZnOnair_StudioEditing::cleanup() {
  window_.reset();
}

void tst_ZnOnair_StudioEditing::makeWindow() {
  window_.reset();
  window_ = std::make_unique<ZnOnair_Studio>();
  window_->show();
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

ZnCG* tst_ZnOnair_StudioEditing::newProject(const QSize& size) {
  window_->ResetProject();
  window_->SetProjectInfo(ProjectInfo{size, QStringLiteral("编辑"), 25});
  return window_->CreateCGInfo().cg;
}

// At 50 % the rulers count two page pixels a shown pixel, also on a page
// made or chosen afterwards.
void tst_ZnOnair_StudioEditing::rulersKeepTheZoomOnNewAndSwitchedPages() {
  QVERIFY(newProject(QSize(1920, 1080)));
  ZnScenoral::scaleWidget* across = window_->horizontalRuler();
  ZnScenoral::scaleWidget* down = window_->verticalRuler();
  zoomTo(window_.get(), QStringLiteral("50%"));
  QTRY_COMPARE(across->ratio(), 2.0);
  QTRY_COMPARE(down->ratio(), 2.0);

  QTest::mouseClick(window_->form().m_pNewCG, Qt::LeftButton);
  QCOMPARE(registry()->Count(), 2);
  QCoreApplication::processEvents();
  QCOMPARE(across->ratio(), 2.0);
  QCOMPARE(down->ratio(), 2.0);
  QCOMPARE(across->labelAt(1), QStringLiteral("200"));

  clickRow(window_->form().ThumbnailListWidget, 0);
  QTRY_COMPARE(registry()->GetCurIndex(), 0);
  QCoreApplication::processEvents();
  QCOMPARE(across->ratio(), 2.0);
  QCOMPARE(down->labelAt(2), QStringLiteral("400"));

  zoomTo(window_.get(), QStringLiteral("100%"));
  QTRY_COMPARE(across->ratio(), 1.0);
}

void tst_ZnOnair_StudioEditing::undoKeysReachThePageFromAnywhereButATextField() {
  ZnCG* page = newProject(QSize(640, 360));
  ZnCGSubItem* picture = CanvasFixture::AddPicture(page, QRectF(10, 10, 40, 40));
  CanvasFixture::Select(page, {picture});
  QUndoStack* stack = registry()->GetUndoStack(page);
  window_->canvas()->setFocus();
  QTest::keyClick(window_->canvas(), Qt::Key_Right);
  QCOMPARE(picture->GetNormalPos(), QPointF(11, 10));

  // The grey margin beside the page.
  QScrollArea* area = window_->form().scrollArea_2;
  const QPoint margin = area->viewport()->rect().bottomRight() - QPoint(4, 4);
  QVERIFY(!window_->canvas()->rect().contains(
      window_->canvas()->mapFrom(area->viewport(), margin)));
  QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, margin);
  QTest::keyClick(keyTarget(window_.get()), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(picture->GetNormalPos(), QPointF(10, 10));

  // The page list, then the window itself.
  clickRow(window_->form().ThumbnailListWidget, 0);
  QTest::keyClick(keyTarget(window_.get()), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(picture->GetNormalPos(), QPointF(11, 10));
  QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(picture->GetNormalPos(), QPointF(10, 10));
  QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(stack->index(), 0);

  // A field being typed in takes back its own typing.
  QLineEdit* x = window_->commonPanel()->xField();
  QTRY_VERIFY(x->isVisible());
  QTest::mouseClick(x, Qt::LeftButton);
  x->selectAll();
  QTest::keyClicks(x, QStringLiteral("77"));
  QTest::keyClick(x, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(x->text(), QStringLiteral("10"));
  QCOMPARE(stack->index(), 0);
  QCOMPARE(picture->GetNormalPos(), QPointF(10, 10));
}

// A panel done with an edit, or given the focus, hands the keys to the
// canvas: the arrow after X = 100 and Enter moves the layer.
void tst_ZnOnair_StudioEditing::panelsGiveTheKeysBackToTheCanvas() {
  ZnCG* page = newProject(QSize(640, 360));
  ZnCGSubItem* picture = CanvasFixture::AddPicture(page, QRectF(10, 10, 40, 40));
  CanvasFixture::Select(page, {picture});
  QLineEdit* x = window_->commonPanel()->xField();
  QTRY_VERIFY(x->isVisible());
  QTest::mouseClick(x, Qt::LeftButton);
  ZnTest::TypeInto(x, QStringLiteral("100"));
  QCOMPARE(picture->GetNormalPos(), QPointF(100, 10));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->canvas()));
  QTest::keyClick(keyTarget(window_.get()), Qt::Key_Right);
  QCOMPARE(picture->GetNormalPos(), QPointF(101, 10));

  TypePanelSet* types = window_->typePanels();
  const QList<QWidget*> panels{window_->commonPanel(), window_->textStyleBar(), types->timer(),
                               types->clock(),         types->data(),          types->channel()};
  for (QWidget* panel : panels) {
    window_->form().ThumbnailListWidget->setFocus();
    panel->setFocus();
    QVERIFY2(QApplication::focusWidget() == window_->canvas(),
             panel->metaObject()->className());
  }
  // The picture and movie panels keep the focus they are given.
  for (QWidget* panel : QList<QWidget*>{types->image(), types->movie()})
    QVERIFY2(!panel->focusProxy(), panel->metaObject()->className());
}

// The box of a new text holds its two default lines, and text and timer sit
// with their middle on the page's middle.
void tst_ZnOnair_StudioEditing::newTextAndTimerAreCentredAndWhole() {
  const QSize pageSize(1280, 720);
  ZnCG* page = newProject(pageSize);
  QTest::mouseClick(window_->form().m_TextButton, Qt::LeftButton);
  auto* text = qobject_cast<ZnCGWord*>(page->GetItemList().value(0));
  QVERIFY(text);
  QTRY_VERIFY_WITH_TIMEOUT(!installedPicture(text).isNull(), 20000);
  const QImage picture = installedPicture(text);
  QCOMPARE(QSizeF(picture.size()), text->GetNormalSize());
  const QRect ink = ZnCGTest::inkBounds(picture);
  const int em = QFontInfo(text->GetFont()).pixelSize();
  // Two lines of text, with room left at the right and at the bottom.
  QVERIFY2(ink.height() > em * 3 / 2, qPrintable(QStringLiteral("ink %1 in %2 x %3")
                                                     .arg(ink.height())
                                                     .arg(picture.width())
                                                     .arg(picture.height())));
  QVERIFY(ink.right() < picture.width() - 1);
  QVERIFY(ink.bottom() < picture.height() - 1);

  window_->form().actAddCountDown->trigger();
  ZnCGSubItem* timer = page->GetItemList().value(0);
  QCOMPARE(int(timer->ItemType()), int(ZnCG_NS::CSoureType_Timer));
  for (ZnCGSubItem* layer : {static_cast<ZnCGSubItem*>(text), timer}) {
    const QPointF middle = layer->getNormalRect().center();
    QVERIFY2(qAbs(middle.x() - pageSize.width() / 2) <= 1 &&
                 qAbs(middle.y() - pageSize.height() / 2) <= 1,
             qPrintable(layer->GetLayerName()));
    QVERIFY(layer->GetNormalSize().width() > 20);
  }
}

void tst_ZnOnair_StudioEditing::typedSizeKeepsTheWholeTextInItsBox_data() {
  QTest::addColumn<bool>("data");
  QTest::addColumn<QString>("size");
  QTest::addColumn<int>("lines");
  QTest::newRow("text at 60") << false << QStringLiteral("60") << 2;
  QTest::newRow("data at 48") << true << QStringLiteral("48") << 1;
}

// A new layer, its size typed into the style bar and confirmed with Enter:
// the box widens and grows down until the whole text shows, each line
// still a line and all of it on the page, nothing cut at its edges; one
// Ctrl+Z takes back the size and the box.
void tst_ZnOnair_StudioEditing::typedSizeKeepsTheWholeTextInItsBox() {
  QFETCH(bool, data);
  QFETCH(QString, size);
  QFETCH(int, lines);
  ZnCG* page = newProject(QSize(1920, 1080));
  if (data)
    window_->form().actAddXData->trigger();
  else
    QTest::mouseClick(window_->form().m_TextButton, Qt::LeftButton);
  auto* layer = qobject_cast<ZnCGWord*>(page->GetItemList().value(0));
  QVERIFY(layer);
  QCOMPARE(bool(qobject_cast<ZnXData*>(layer)), data);
  QVERIFY(ZnTest::WaitForTextAnswers(page));
  const QRectF box = layer->getNormalRect();
  QCOMPARE(QSizeF(installedPicture(layer).size()), box.size());
  QCOMPARE(ZnCGTest::inkRuns(installedPicture(layer), false), lines);
  QUndoStack* stack = registry()->GetUndoStack(page);
  const int steps = stack->count();

  propertyWordWidget* bar = window_->textStyleBar();
  QTRY_VERIFY(bar->isVisible());
  QCOMPARE(bar->layers(), QList<ZnCGWord*>{layer});
  ZnTest::TypeInto(bar->sizeBox()->lineEdit(), size);
  QCOMPARE(layer->GetBondSize(), size.toInt());
  QCOMPARE(stack->count(), steps + 1);
  QVERIFY(ZnTest::WaitForTextAnswers(page));
  const QImage picture = installedPicture(layer);
  QCOMPARE(QSizeF(picture.size()), layer->GetNormalSize());
  const QRect ink = ZnCGTest::inkBounds(picture);
  const QRectF grown = layer->getNormalRect();
  const QString seen = QStringLiteral("ink (%1,%2 %3x%4) in %5x%6 at %7,%8")
                           .arg(ink.x())
                           .arg(ink.y())
                           .arg(ink.width())
                           .arg(ink.height())
                           .arg(picture.width())
                           .arg(picture.height())
                           .arg(grown.x())
                           .arg(grown.y());
  QVERIFY2(ink.height() > box.height() && ink.width() > box.width(), qPrintable(seen));
  QVERIFY2(ink.bottom() < picture.height() - 1 && ink.right() < picture.width() - 1,
           qPrintable(seen));
  // As wide as the longest line and about as tall as the lines: a line takes
  // less than twice its size in pixels, and past the last glyph of the
  // longest there is less than a quarter of one.
  const double em = size.toInt() * 96.0 / 72.0;
  QCOMPARE(grown.topLeft(), box.topLeft());
  QVERIFY2(picture.width() - 1 - ink.right() < em / 4, qPrintable(seen));
  QVERIFY2(grown.height() < lines * 2 * em, qPrintable(seen));
  QVERIFY2(QRectF(QPointF(0, 0), QSizeF(page->getCGResolution())).contains(grown),
           qPrintable(seen));
  QCOMPARE(ZnCGTest::inkRuns(picture, false), lines);

  window_->canvas()->setFocus();
  QTest::keyClick(window_->canvas(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(stack->count(), steps + 1);
  QCOMPARE(stack->index(), steps);
  QCOMPARE(layer->GetBondSize(), 12);
  QCOMPARE(layer->getNormalRect(), box);
  QVERIFY(ZnTest::WaitForTextAnswers(page));
  QCOMPARE(QSizeF(installedPicture(layer).size()), box.size());
}

// Opening, switching pages, zooming and playing leave the project as it was
// saved; a move of a layer marks it.
void tst_ZnOnair_StudioEditing::onlyChangesToTheProjectMarkIt() {
  ZnCG* first = newProject(QSize(640, 360));
  QTest::mouseClick(window_->form().m_TextButton, Qt::LeftButton);
  ZnCGSubItem* text = first->GetItemList().value(0);
  QVERIFY(text);
  ZnCartoon* fadeIn = text->AddCartoon();
  QVERIFY(fadeIn);
  fadeIn->SetOldCartoonType(CG_EFFECT_FADEIN, QStringLiteral("入场动画"));
  fadeIn->SetDuration(1.0f);
  CanvasFixture::AddPicture(first, QRectF(20, 20, 60, 40));
  window_->form().actAddClock->trigger();
  ZnCG* second = window_->CreateCGInfo().cg;
  window_->form().actAddCountDown->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(!installedPicture(qobject_cast<ZnCGWord*>(text)).isNull(), 20000);
  const QString path = files_.filePath(QStringLiteral("标记.zn"));
  QString error;
  QVERIFY2(window_->SaveCGFile(path, error), qPrintable(error));
  QVERIFY(second);

  makeWindow();
  QVERIFY(window_->OpenCGFile(path));
  const QList<CGInfo> pages = registry()->GetCGInfoList();
  QCOMPARE(pages.size(), 2);
  auto* loadedText = qobject_cast<ZnCGWord*>(pages[0].cg->GetItemList().value(2));
  QVERIFY(loadedText);
  QListWidget* list = window_->form().ThumbnailListWidget;
  clickRow(list, 0);
  QTRY_COMPARE(registry()->GetCurCG(), pages[0].cg);
  zoomTo(window_.get(), QStringLiteral("50%"));
  ZnCGUi* controller = registry()->GetCGUi(pages[0].cg);
  QTest::mouseClick(controller->getStoryboard()->titleWidget()->playButton(), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(pages[0].cg->GetCurTick() > 600, 20000);
  QTest::mouseClick(controller->getStoryboard()->titleWidget()->playButton(), Qt::LeftButton);
  QTRY_VERIFY(!window_->preview()->isRunning());
  clickRow(list, 1);
  QTRY_COMPARE(registry()->GetCurCG(), pages[1].cg);
  zoomTo(window_.get(), QStringLiteral("100%"));
  QTRY_VERIFY_WITH_TIMEOUT(!installedPicture(loadedText).isNull(), 20000);
  // Sent to air and taken off again.
  pages[1].cg->SetSend(ZnCG_NS::SendOnAirSdi);
  pages[1].cg->SetSend(ZnCG_NS::SendNone);
  QCoreApplication::processEvents();
  QVERIFY(!settings()->IsFileChanged());
  QCOMPARE(window_->form().m_stLabelCGFile->text(), path);

  {
    // Nothing to save: quitting asks nothing.
    ModalScript script;
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pCancle); });
    QVERIFY(window_->slotClose());
    QVERIFY(script.seen().isEmpty());
  }
  makeWindow();
  QVERIFY(window_->OpenCGFile(path));
  ZnCG* page = registry()->GetCGInfoList().value(0).cg;
  clickRow(window_->form().ThumbnailListWidget, 0);
  QTRY_COMPARE(registry()->GetCurCG(), page);
  CanvasFixture::Select(page, {page->GetItemList().value(0)});
  window_->canvas()->setFocus();
  QTest::keyClick(window_->canvas(), Qt::Key_Down);
  QVERIFY(settings()->IsFileChanged());
  QVERIFY(window_->form().m_stLabelCGFile->text().endsWith(QLatin1Char('*')));
  // An edit the page reports only by the text's new picture counts by its
  // undo step.
  QVERIFY(window_->SaveCGFile(path, error));
  settings()->SetFileChanged(false);
  CanvasFixture::Select(page, {page->GetItemList().value(2)});
  QTRY_VERIFY(window_->textStyleBar()->isVisible());
  QTest::mouseClick(window_->textStyleBar()->boldButton(), Qt::LeftButton);
  QVERIFY(qobject_cast<ZnCGWord*>(page->GetItemList().value(2))->GetBold());
  QVERIFY(settings()->IsFileChanged());
}

// The animation tree goes first and the effect editor before the pages; the
// window hears nothing once it has begun to go; the subtitles tool goes
// while the crash handler still runs.
void tst_ZnOnair_StudioEditing::windowGoesDownInItsOrder() {
  newProject(QSize(320, 180));
  window_->form().m_uiCartoonManger->click();
  QPointer<ZnCGEffectCreater> effects;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!effects)
      effects = qobject_cast<ZnCGEffectCreater*>(top);
  }
  QVERIFY(effects);
  QPointer<ZnTreeWidget> tree = window_->cartoonTree();
  QLabel* title = window_->form().m_stLabelCGFile;
  QStringList order;
  connect(tree, &QObject::destroyed, this, [&] { order << "tree"; });
  connect(effects, &QObject::destroyed, this, [&] {
    order << "effects";
    // Heard by the window no more: its title stays as it is.
    const QString before = title->text();
    settings()->SetFileChanged(!settings()->IsFileChanged());
    if (title->text() != before)
      order << "title changed";
  });
  connect(registry(), &ZnCGManager::signalCGAbouttoDel, this, [&] { order << "page"; });
  connect(window_->output()->easySubtitles(), &QObject::destroyed, this, [&] {
    order << (ZnExceptionHandler::instance()->isRunning() ? "subtitles" : "subtitles late");
  });
  window_.reset();
  QCOMPARE(order, QStringList({"tree", "effects", "page", "subtitles"}));
}

QTEST_MAIN(tst_ZnOnair_StudioEditing)
#include "tst_ZnOnair_StudioEditing.moc"
