/*
 * Works the main window's own commands that put layers on a page, and checks what they leave
 * behind: the layer list, the undo stack, the dialogs shown, the animation tab and the storyboard
 * lines. A new window and an empty current page are prepared before every test and data row and
 * taken down after it. For commands that open a file dialog, the test first writes the file to a
 * temporary directory and queues the answers in a ModalScript, then triggers the command. The
 * animation tests leave the prepared page alone and have the window make its own pages.
 */
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "panels/ZnCartoonTitle.h"
#include "panels/ZnTreeWidget.h"
#include "dialogs/ZnMsgDlg.h"
#include "psd/testdata/PsdFixtureWriter.h"
#include "testsupport/ModalScript.h"
#include "canvas/ZnCGShowWidget.h"
#include "timeline/StoryBoardItem.h"
#include "timeline/StoryBoardListWidget.h"
#include "timeline/Storyboard.h"
#include "timeline/ZnCGUi.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>
#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/effects/ZnCartoon.h>
#include <ZnCG/testsupport/PictureHeaders.h>
#include <platform/testsupport/TestAppDir.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// Types the file name into the dialog and accepts, as a user would.
void chooseFile(QFileDialog* dialog, const QString& path) {
  // The name field is found by the object name it has in Qt's own file dialog; a native dialog has
  // no such child. The directory is set first, so the bare file name typed afterwards resolves
  // there, and Return accepts it.
  const QFileInfo file(path);
  dialog->setDirectory(file.absolutePath());
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  field->setText(file.fileName());
  QTest::keyClick(field, Qt::Key_Return);
}

// A 6 x 4 document of one red layer at (1, 2).
QByteArray OneLayerDocument() {
  using namespace PsdFixture;
  Layer layer;
  layer.left = 1;
  layer.top = 2;
  layer.right = 3;
  layer.bottom = 4;
  // The rectangle is 3 - 1 = 2 wide and 4 - 2 = 2 high, so each channel holds 4 samples. Channel
  // -1 is opacity and 0 to 2 are red, green and blue: 255, 255, 0, 0 gives opaque red. A change of
  // the rectangle needs the counts changed too.
  layer.channels = {{-1, Fill(4, 255), Raw, {}, -1},
                    {0, Fill(4, 255), Raw, {}, -1},
                    {1, Fill(4, 0), Raw, {}, -1},
                    {2, Fill(4, 0), Raw, {}, -1}};
  Document d;
  d.width = 6;
  d.height = 4;
  d.layerSection = LayerSection(LayerInfo({layer}));
  return d.build();
}

// The storyboard row of a layer of the current page.
StoryBoardItem* rowOf(ZnCGSubItem* layer) {
  // Searches the current page only, so a layer of another page, or of a page without a timeline,
  // gives null.
  for (const CGInfo& info : ZnCGManager::instance()->GetCGInfoList()) {
    if (info.cg != ZnCGManager::instance()->GetCurCG() || !info.ui)
      continue;
    StoryBoardListWidget* list = info.ui->getStoryboard()->listWidget();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      StoryBoardItem* row = list->rowAt(i);
      if (row && row->getSubItem() == layer)
        return row;
    }
  }
  return nullptr;
}

// Whether the row shows its animation line, as the user sees it: the
// button pressed and the line itself in the list.
bool lineShown(ZnCGSubItem* layer) {
  StoryBoardItem* row = rowOf(layer);
  // No row, or a row with no lines below it, counts as not shown. A layer without animations
  // therefore gives false whatever its button says.
  if (!row || !row->getTreeItem() || row->getTreeItem()->childCount() == 0)
    return false;
  QTreeWidget* list = row->getTreeItem()->treeWidget();
  // Qt gives an empty rectangle, of height 0, for an item that is hidden or sits under a collapsed
  // parent. The button alone could be pressed while the list still hides the line, so both must
  // agree.
  const bool inList = list->visualItemRect(row->getTreeItem()->child(0)).height() > 0;
  return row->cartoonButton()->isChecked() && inList;
}

}  // namespace

// QtTest pairs a slot with its rows by the suffix _data, so the two names must change together.
class tst_ZnOnair_StudioLayers : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void toolbarAddsOneLayerPerCommand_data();
  void toolbarAddsOneLayerPerCommand();
  void psdImportThroughTheMenu_data();
  void psdImportThroughTheMenu();
  void addPictureThroughTheMenu_data();
  void addPictureThroughTheMenu();
  void animationTabFollowsTheSelectedLayers();
  void animationLinesOfPastedAndReopenedLayers();

 private:
  QString write(const QString& name, const QByteArray& bytes);

  std::unique_ptr<ZnOnair_Studio> window_;
  // Not owned here: init sets it for each test, and cleanup empties the manager that holds the
  // page, so it means nothing between tests.
  ZnCG* page_ = nullptr;
  QTemporaryDir files_;
};

void tst_ZnOnair_StudioLayers::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(320, 180));
  QVERIFY(files_.isValid());
}

// QtTest calls this before each data row too, so the counts of layers and undo steps start from
// zero every time. The window's commands act on the current page; were page_ not current, the
// tests would look at the wrong one.
void tst_ZnOnair_StudioLayers::init() {
  window_ = std::make_unique<ZnOnair_Studio>();
  window_->show();
  page_ = CanvasFixture::AddPage(QStringLiteral("页"));
  QVERIFY(page_);
  QCOMPARE(ZnCGManager::instance()->GetCurCG(), page_);
}

// The pages go while the window showing them still exists. This runs after a failed check as well,
// and also removes the pages a test made itself.
void tst_ZnOnair_StudioLayers::cleanup() {
  ZnCGManager::instance()->removeAll();
  window_.reset();
}

// Gives an empty string when the file can't be opened or is written short, because QVERIFY can't
// be used in a function that returns a value; callers check for it. Rows reuse one name, and
// opening with WriteOnly drops the earlier content. The file is closed on return, so its bytes are
// flushed before a dialog opens it.
QString tst_ZnOnair_StudioLayers::write(const QString& name, const QByteArray& bytes) {
  const QString path = files_.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    return QString();
  return path;
}

void tst_ZnOnair_StudioLayers::toolbarAddsOneLayerPerCommand_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<int>("type");
  QTest::newRow("text button") << "text" << int(ZnCG_NS::CSoureType_Text);
  QTest::newRow("clock") << "clock" << int(ZnCG_NS::CSoureType_Clock);
  QTest::newRow("timer") << "timer" << int(ZnCG_NS::CSoureType_Timer);
  QTest::newRow("channel") << "channel" << int(ZnCG_NS::CSoureType_Channel);
  QTest::newRow("data") << "data" << int(ZnCG_NS::CSoureType_XData);
}

void tst_ZnOnair_StudioLayers::toolbarAddsOneLayerPerCommand() {
  QFETCH(QString, command);
  QFETCH(int, type);
  const ZnOnair_StudioUi& ui = window_->form();
  // A name not listed here falls through to the data layer, so a misspelt row shows up only as a
  // wrong type below.
  if (command == "text")
    QTest::mouseClick(ui.m_TextButton, Qt::LeftButton);
  else if (command == "clock")
    ui.actAddClock->trigger();
  else if (command == "timer")
    ui.actAddCountDown->trigger();
  else if (command == "channel")
    ui.actAddChannel->trigger();
  else
    ui.actAddXData->trigger();
  const QList<ZnCGSubItem*> layers = page_->GetItemList();
  QCOMPARE(layers.size(), 1);
  QCOMPARE(int(layers[0]->ItemType()), type);
  // Adding a layer must be a single undo step, so the one undo at the end empties the page again.
  QCOMPARE(CanvasFixture::StackOf(page_)->count(), 1);
  if (type == ZnCG_NS::CSoureType_Text)
    QCOMPARE(qobject_cast<ZnCGWord*>(layers[0])->GetWord(),
             QStringLiteral("这是个测试例子！\nZenara带你看世界！~"));
  if (auto* channel = qobject_cast<ZnCGChannel*>(layers[0]))
    QCOMPARE(channel->GetChannelIndex(), 1);
  CanvasFixture::StackOf(page_)->undo();
  QVERIFY(page_->GetItemList().isEmpty());
}

void tst_ZnOnair_StudioLayers::psdImportThroughTheMenu_data() {
  // The number of layers is also the number of undo steps expected, and an empty message means
  // that no message box is awaited.
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("layers");
  QTest::addColumn<QString>("message");
  QTest::newRow("one layer") << OneLayerDocument() << 1 << QString();
  // The signature is right, but these are 21 bytes in all where a PSD header alone takes 26.
  QTest::newRow("damaged") << QByteArray("8BPS and nothing more") << 0
                           << QStringLiteral("PSD文件已损坏");
  // Gigabytes of planes claimed by a header with a few bytes behind it.
  QTest::newRow("composite beyond its data")
      << PsdFixture::ShortStreamComposite(8192, 8192, 3, 8, 3) << 0
      << QStringLiteral("PSD文件已损坏");
}

void tst_ZnOnair_StudioLayers::psdImportThroughTheMenu() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, layers);
  QFETCH(QString, message);
  const QString path = write(QStringLiteral("import.psd"), bytes);
  QVERIFY(!path.isEmpty());
  ModalScript script;
  script.then<QFileDialog>([path](QFileDialog* d) {
    QCOMPARE(d->windowTitle(), QStringLiteral("打开Adobe Photoshop格式文件"));
    chooseFile(d, path);
  });
  // With this step queued, the wait for the script covers the message box too, so a file refused
  // without a word fails the test.
  if (!message.isEmpty())
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { d->slotYes(); });
  window_->form().actPsdLayersAsPictures->trigger();
  QTRY_VERIFY(script.finished());
  QCOMPARE(page_->GetItemList().size(), layers);
  // A refused file must leave nothing to undo, not even an empty step.
  QCOMPARE(CanvasFixture::StackOf(page_)->count(), layers);
  // The layer keeps its place from the document: it is neither centred on the page nor moved to
  // its corner.
  if (layers)
    QCOMPARE(page_->GetItemList()[0]->getNormalRect().topLeft().toPoint(), QPoint(1, 2));
  if (!message.isEmpty())
    QVERIFY2(script.seen().join('|').contains(message), qPrintable(script.seen().join('|')));
}

void tst_ZnOnair_StudioLayers::addPictureThroughTheMenu_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("layers");
  QTest::addColumn<QString>("message");
  QTest::newRow("fits") << CanvasFixture::Png(QSize(30, 20), 0xFF00FF00) << 1 << QString();
  // At four bytes a pixel, a picture of this size would take 3.6 GB once decoded.
  QTest::newRow("too large") << ZnCGTest::pngDeclaring(QSize(30000, 30000)) << 0
                             << QStringLiteral("图片过大(30000×30000),未载入");
}

// A picture too large to show is refused with the message a project's open
// gives: no empty layer, no step to undo, the selection kept.
void tst_ZnOnair_StudioLayers::addPictureThroughTheMenu() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, layers);
  QFETCH(QString, message);
  ZnCGSubItem* before = CanvasFixture::AddPicture(page_, QRectF(0, 0, 10, 10));
  // Selected beforehand so that a refusal can be seen to leave the selection as it was.
  CanvasFixture::Select(page_, {before});
  const QString path = write(QStringLiteral("picture.png"), bytes);
  QVERIFY(!path.isEmpty());
  ModalScript script;
  script.then<QFileDialog>([path](QFileDialog* d) { chooseFile(d, path); });
  if (!message.isEmpty())
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  window_->form().actAddPic->trigger();
  QTRY_VERIFY(script.finished());
  const QStringList dialogs = message.isEmpty()
                                  ? QStringList{"QFileDialog"}
                                  : QStringList{"QFileDialog", QStringLiteral("ZnMsgDlg: ") + message};
  // The whole sequence is compared, so an unexpected message box fails the row that fits as well.
  QCOMPARE(script.seen(), dialogs);
  // The picture from the fixture counts as a layer but not as an undo step: a picture that fits
  // gives 2 layers and 1 step, a refused one 1 layer and 0 steps.
  QCOMPARE(page_->GetItemList().size(), 1 + layers);
  QCOMPARE(CanvasFixture::StackOf(page_)->count(), layers);
  if (!layers)
    QCOMPARE(page_->SelectedLayer(), QList<ZnCGSubItem*>{before});
}

// The moc include has to follow the class, as Q_OBJECT stands in a source file. Tests run in the
// order the class declares them, so those defined below this line are run like the others.
QTEST_MAIN(tst_ZnOnair_StudioLayers)
#include "tst_ZnOnair_StudioLayers.moc"

void tst_ZnOnair_StudioLayers::animationTabFollowsTheSelectedLayers() {
  using CanvasFixture::AddPicture;
  using CanvasFixture::Select;
  const ZnOnair_StudioUi& ui = window_->form();
  ZnTreeWidget* tree = window_->cartoonTree();
  QVERIFY(tree);
  QCOMPARE(tree->parentWidget(), ui.m_uiCartoonTreeArea);
  // A page the window made follows its selection.
  window_->SlotsNewCG();
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  QVERIFY(page && page != page_);
  ZnCGSubItem* a = AddPicture(page, QRectF(0, 0, 40, 40));
  ZnCGSubItem* b = AddPicture(page, QRectF(50, 0, 40, 40));
  Select(page, {a, b});
  // One click gives each selected layer an animation of its own, but under a shared id, which is
  // why the tree lists one entry for two layers.
  ui.m_uiAddCartoon->click();
  QCOMPARE(a->GetCartoonList().size(), 1);
  QCOMPARE(b->GetCartoonList().size(), 1);
  const QString id = a->GetCartoonList().first().cartoon->GetCartoonId();
  QCOMPARE(b->GetCartoonList().first().cartoon->GetCartoonId(), id);
  QCOMPARE(tree->ids(), QVector<QString>{id});
  QCOMPARE(a->SelectedCartoon(), a->GetCartoonList().first().cartoon);

  // One layer alone: its own animation shows, and delete takes it away
  // from that layer only.
  QVERIFY(b->AddCartoon());
  Select(page, {b});
  QCOMPARE(tree->ids().size(), 2);
  // b now has the shared animation and one more. The title at index 1 is opened before delete is
  // pressed; b must drop from 2 to 1 while a stays at 1.
  tree->titles().at(1)->setExpand(true, true);
  ui.m_uiDelCartoon->click();
  QCOMPARE(b->GetCartoonList().size(), 1);
  QCOMPARE(a->GetCartoonList().size(), 1);

  // Another page shows nothing of these layers.
  window_->SlotsNewCG();
  QVERIFY(ZnCGManager::instance()->GetCurCG() != page);
  QVERIFY(tree->ids().isEmpty());
}

// A pasted layer shows its animation line as its source did; a reopened
// layer, whose stored form does not say, shows it when it has animations.
void tst_ZnOnair_StudioLayers::animationLinesOfPastedAndReopenedLayers() {
  using CanvasFixture::AddPicture;
  using CanvasFixture::Select;
  const ZnOnair_StudioUi& ui = window_->form();
  // A page the window made, whose storyboard is on screen.
  window_->SlotsNewCG();
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  ZnCGSubItem* open = AddPicture(page, QRectF(0, 0, 40, 40));
  ZnCGSubItem* closed = AddPicture(page, QRectF(50, 0, 40, 40));
  ZnCGSubItem* plain = AddPicture(page, QRectF(100, 0, 40, 40));
  Select(page, {open, closed});
  ui.m_uiAddCartoon->click();
  QVERIFY(lineShown(open));
  QVERIFY(lineShown(closed));
  // Closes the line by its button and leaves the animation in place, so this layer differs from
  // plain, which has none to show.
  QTest::mouseClick(rowOf(closed)->cartoonButton(), Qt::LeftButton);
  QVERIFY(!lineShown(closed));
  QVERIFY(!lineShown(plain));

  Select(page, {open, closed, plain});
  window_->canvas()->slotCopyLayer();
  window_->canvas()->slotPasteLayer();
  // The copies stand on top in their sources' order.
  const auto linesShown = [page] {
    QList<bool> shown;
    for (ZnCGSubItem* layer : page->GetItemList())
      shown << lineShown(layer);
    return shown;
  };
  // The list runs from the top layer down, so the order is plain, closed, open for the copies and
  // the same again for the sources. Only open shows its line, which puts true at indexes 2 and 5.
  const QList<bool> expected{false, false, true, false, false, true};
  QCOMPARE(page->GetItemList().mid(3), (QList<ZnCGSubItem*>{plain, closed, open}));
  QCOMPARE(linesShown(), expected);
  // Undone and done again, they keep it.
  CanvasFixture::StackOf(page)->undo();
  // The redone paste must bring back the state of the lines along with the layers.
  CanvasFixture::StackOf(page)->redo();
  QCOMPARE(linesShown(), expected);

  const QString path = files_.filePath(QStringLiteral("动画行.zn"));
  // No project was set up in this test, so the size and frame rate are given by hand before
  // saving.
  ZnCGEditGlobalSetting::instance()->SetCGResolution(QSize(320, 180));
  ZnCGEditGlobalSetting::instance()->SetCGFps(25);
  QString error;
  QVERIFY2(window_->SaveCGFile(path, error), qPrintable(error));
  QVERIFY(window_->OpenCGFile(path));
  const QList<ZnCGSubItem*> reopened = ZnCGManager::instance()->GetCurCG()->GetItemList();
  QCOMPARE(reopened.size(), 6);
  // Here the closed layers come back open: from the top the result is false, true, true, false,
  // true, true, unlike the list compared before saving.
  for (ZnCGSubItem* layer : reopened)
    QCOMPARE(lineShown(layer), !layer->GetCartoonList().isEmpty());
}
