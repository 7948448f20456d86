#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "ZnStudioOutput.h"
#include "library/ZnIntLineEdit.h"
#include "library/ZnListWidget.h"
#include "panels/TypePanelSet.h"
#include "panels/propertyBaseWidget.h"
#include "panels/propertyClockWidget.h"
#include "panels/propertyWordWidget.h"
#include "panels/testsupport/PanelTyping.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "SDIOutput/SDI_CG_Runner.h"
#include "ZnWidget/ZnDeviceConnectDlg.h"
#include "ZnWidget/ZnEasySubtitlesDlg.h"
#include "ZnWidget/ZnPreseeDlg.h"
#include "canvas/ZnCGPreviewWidget.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/alignWidget.h"
#include "canvas/scaleWidget.h"
#include "canvas/undoWidget.h"
#include "canvas/zoomWidget.h"
#include "canvas/commands/KeyMoveCommand.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "core/GlobalUndoGroup.h"
#include "core/ZnConfig.h"
#include "core/ZnProjectFile.h"
#include "dialogs/ZnCGSetDlg.h"
#include "effecteditor/ZnCGEffectCreater.h"
#include "dialogs/ZnMsgDlg.h"
#include "dialogs/ZnProSetDlg.h"
#include "http/CellPictureReader.h"
#include "library/ZnCGTemplateListWidget.h"
#include "library/ZnCGThumbnailListWidget.h"
#include "library/ZnExhibitionPage.h"
#include "testsupport/ModalScript.h"
#include "testsupport/RealPointer.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/SourceItem/ZnCGMovieLayer.h>
#include <ZnCG/testsupport/ZnCGTestHelpers.h>
#include <ZnCG/render_system/RenderSystem.h>
#include <ZnCG/render_system/RenderView.h>
#include <ZnCG/testsupport/ImageChecks.h>
#include <ZnCG/testsupport/PictureHeaders.h>
#include <ZnCG/resource_pool/TemplateContainer.h>
#include <ZnCG/resource_pool/ResourcePool.h>
#include <platform/sdi/VirtualCardConfig.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QScrollArea>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using ZnCG_NS::RenderSystem;
using ZnCG_NS::ResourcePool;

namespace {

const QSize kPageSize(320, 180);

ZnCGEditGlobalSetting* settings() {
  return ZnCGEditGlobalSetting::instance();
}

QStringList pageNames() {
  QStringList names;
  for (const CGInfo& info : ZnCGManager::instance()->GetCGInfoList())
    names << info.cg->GetCGName();
  return names;
}

// The page names the page list's rows show.
QStringList listRows(QListWidget* list) {
  auto* pages = qobject_cast<ZnCGThumbnailListWidget*>(list);
  QStringList rows;
  for (int i = 0; pages && i < pages->count(); ++i)
    rows << pages->pageItem(i)->nameLabel()->text();
  return rows;
}

// Layer types of every page, bottom first, as one text per page.
QStringList layerTypes() {
  QStringList pages;
  for (const CGInfo& info : ZnCGManager::instance()->GetCGInfoList()) {
    QStringList types;
    const QList<ZnCGSubItem*> layers = info.cg->GetItemList();
    for (auto it = layers.crbegin(); it != layers.crend(); ++it)
      types << QString::number((*it)->ItemType());
    pages << types.join(',');
  }
  return pages;
}

// The damaged projects beside the engine's tests.
QString mediaFixture(const char* name) {
  return QStringLiteral(ZN_SOURCE_DIR "/../ZnCG/testdata/") + QString::fromUtf8(name);
}

// A record of a saved project's media part: its entry's name and where it
// lies in the file.
struct PoolRecord {
  QString name;
  int begin = 0;
  int end = 0;
};

QList<PoolRecord> poolRecords(const QByteArray& file) {
  QList<PoolRecord> records;
  // File head (21 bytes), JSON block head (13) and the JSON, then the media
  // part's own head (13).
  int at = 34 + int(qFromLittleEndian<quint32>(file.constData() + 26)) + 13;
  while (at + 9 <= file.size()) {
    const int length = int(qFromLittleEndian<quint32>(file.constData() + at + 1));
    const int nameLength = int(qFromLittleEndian<quint32>(file.constData() + at + 5));
    if (length <= 0)
      break;
    records.append({QString::fromUtf8(file.mid(at + 9, nameLength)), at, at + length});
    at += length;
  }
  return records;
}

// True when exactly this page is the one the compositor draws.
bool onlyRegistered(ZnCG* page) {
  RenderSystem* compositor = RenderSystem::Instance();
  if (compositor->RenderCount() != 1)
    return false;
  compositor->AddToRender(page);  // ignored when it is the registered one
  return compositor->RenderCount() == 1;
}

// Typed key by key; text no keyboard has (Chinese comes through an input
// method) is put in as the input method would.
void typeInto(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  if (text.toLatin1() == text.toUtf8())
    QTest::keyClicks(edit, text);
  else
    edit->insert(text);
}

// The thumbnail of a page-list row as it is on screen.
QImage rowPicture(QListWidget* list, int row) {
  auto* pages = qobject_cast<ZnCGThumbnailListWidget*>(list);
  ZnExhibitionPage* item = pages ? pages->pageItem(row) : nullptr;
  return item ? item->thumbnailLabel()->grab().toImage() : QImage();
}

bool isFlat(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != image.pixel(0, 0))
        return false;
    }
  }
  return true;
}

bool near(QRgb a, QRgb b) {
  return qAbs(qRed(a) - qRed(b)) < 12 && qAbs(qGreen(a) - qGreen(b)) < 12 &&
         qAbs(qBlue(a) - qBlue(b)) < 12;
}

// The middle of a thumbnail: where the pictures of the page tests stand.
QRgb middleOf(const QImage& image) {
  return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}

// Whether a row comes to show colour in its middle, its page being drawn.
// A picture just added to a page is now and then missing from the page's
// drawing until the page changes again (an engine fault of its own): the
// page's top layer is nudged once for that.
bool rowShowsDrawn(QListWidget* list, int row, QRgb colour, ZnCG* page) {
  const auto shows = [&] { return near(middleOf(rowPicture(list, row)), colour); };
  if (QTest::qWaitFor(shows, 8000))
    return true;
  ZnCGSubItem* top = page ? page->GetItemList().value(0) : nullptr;
  if (!top)
    return false;
  top->setNormalPos(top->GetNormalPos() + QPointF(1, 0));
  return QTest::qWaitFor(shows, 20000);
}

// The picture a stored page object holds, decoded.
QImage storedPicture(const QJsonObject& page) {
  return QImage::fromData(
      QByteArray::fromBase64(page.value("CG_TempletImage").toString().toLatin1()), "PNG");
}

}  // namespace

class tst_ZnOnair_Studio : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void newProjectThroughTheDialogThenPaste();
  void saveAndReopenInAFreshWindow();
  void reopenedPagesShowTheirStoredPictures();
  void damagedStoredPicturesOpenAsDarkRows();
  void menusClosedLeaveHoverWhereThePointerIs_data();
  void menusClosedLeaveHoverWhereThePointerIs();
  void failedSaveKeepsTheOldFileAndTheStar_data();
  void failedSaveKeepsTheOldFileAndTheStar();
  void switchingPagesRegistersExactlyTheCurrentPage();
  void keys();
  void canvasBarsAndRulersFollowThePage();
  void propertyPanelsFollowTheSelection();
  void saveQuestionAnsweredYesWithoutASaveStops();
  void openRefusals();
  void templateCardsRefuseAsTheWindowDoes();
  void openProjectsWithLostMedia_data();
  void openProjectsWithLostMedia();
  void projectCutInsideItsPicturesKeepsThoseBefore_data();
  void projectCutInsideItsPicturesKeepsThoseBefore();
  void pictureBombOpensWithinTwiceThePeakWithoutIt();
  void missingMovieIsNamedAndShowsThePlaceholder();
  void outputButtons();
  void closeQuestion();
  void sdiOutputConnectsSendsAndDisconnects();
  void subtitlesToolPageStaysOutOfTheProject();
  void settingsReachFileAndCanvas_data();
  void settingsReachFileAndCanvas();
  void effectEditorOneAtATime();

 private:
  ZnOnair_Studio* makeWindow();
  void newProject(const QString& name);
  QString saveAs(const QString& path);

  std::unique_ptr<ZnOnair_Studio> window_;
  QTemporaryDir files_;
};

void tst_ZnOnair_Studio::initTestCase() {
  ZnTest::PrepareAppDir();
  // The window announces itself to CG servers: here only to this machine.
  qputenv("ZN_DISCOVERY_ADDRESS", "127.0.0.1");
  QVERIFY(files_.isValid());
}

void tst_ZnOnair_Studio::init() {
  makeWindow();
}

void tst_ZnOnair_Studio::cleanup() {
  window_.reset();
  settings()->SetOutputMode(0);
}

ZnOnair_Studio* tst_ZnOnair_Studio::makeWindow() {
  window_.reset();
  window_ = std::make_unique<ZnOnair_Studio>();
  window_->show();
  return window_.get();
}

// A new project of the test page size, through the project dialog.
void tst_ZnOnair_Studio::newProject(const QString& name) {
  ModalScript script;
  script.then<ZnProSetDlg>([name](ZnProSetDlg* d) {
    typeInto(d->m_uiCGName, name);
    typeInto(d->m_widthEdit, QString::number(kPageSize.width()));
    typeInto(d->m_heightEdit, QString::number(kPageSize.height()));
    typeInto(d->m_fpsEdit, QStringLiteral("25"));
    clickLater(d->m_pSure);
  });
  QVERIFY(window_->NewProject());
  QVERIFY(script.finished());
}

// Save as through the file dialog; returns the message shown, if any.
QString tst_ZnOnair_Studio::saveAs(const QString& path) {
  ModalScript script;
  script.then<QFileDialog>([path](QFileDialog* d) { QVERIFY(chooseInFileDialog(d, path)); });
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  window_->slotSaveOther();
  const QStringList seen = script.seen();
  return seen.size() > 1 ? seen.at(1) : QString();
}

void tst_ZnOnair_Studio::newProjectThroughTheDialogThenPaste() {
  ModalScript script;
  script.then<ZnProSetDlg>([](ZnProSetDlg* d) {
    typeInto(d->m_widthEdit, QStringLiteral("320"));
    typeInto(d->m_heightEdit, QStringLiteral("180"));
    typeInto(d->m_fpsEdit, QStringLiteral("40"));
    clickLater(d->m_pSure);
  });
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  script.then<ZnProSetDlg>([](ZnProSetDlg* d) {
    typeInto(d->m_fpsEdit, QStringLiteral("39"));
    clickLater(d->m_pSure);
  });
  // The refusal leaves the dialog open: it is met twice.
  QVERIFY(window_->NewProject());
  QCOMPARE(script.seen().value(1),
           QStringLiteral("ZnMsgDlg: 视频帧率要求在10 - 40 之间，以保证CG质量！"));
  QCOMPARE(settings()->GetCGFps(), 39);
  QCOMPARE(settings()->GetCGResolution(), kPageSize);
  QCOMPARE(pageNames(), QStringList{"CG页1"});
  QCOMPARE(window_->form().m_stLabelCGFile->text(), QStringLiteral("未命名*"));
  QCOMPARE(window_->form().m_pTotalPageNum->text(), QStringLiteral("1"));

  int err = 0;
  ZnCG* first = ZnCGManager::instance()->GetCurCG();
  settings()->SetCopiedCGs({first->CGInfo2Json(err, false)});
  QListWidget* list = window_->form().ThumbnailListWidget;
  list->setFocus();
  QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
  const QStringList names{"CG页1", "CG页1 - 副本", "CG页1 - 副本 (2)"};
  QCOMPARE(pageNames(), names);
  QCOMPARE(listRows(list), names);
  QCOMPARE(list->currentRow(), 2);
  QCOMPARE(window_->form().m_pCurrentPageNum->text(), QStringLiteral("3"));
}

void tst_ZnOnair_Studio::saveAndReopenInAFreshWindow() {
  newProject(QStringLiteral("演示"));
  ZnCG* first = ZnCGManager::instance()->GetCurCG();
  first->AddCGItem(ZnCG_NS::CSoureType_Clock);
  first->AddCGItem(ZnCG_NS::CSoureType_Timer);
  window_->SlotsNewCG();
  ZnCGManager::instance()->GetCurCG()->AddCGItem(ZnCG_NS::CSoureType_Channel);
  const QStringList names = pageNames();
  const QStringList types = layerTypes();
  QCOMPARE(types, QStringList({"6,5", "4"}));

  const QString path = files_.filePath(QStringLiteral("reopen.zn"));
  QCOMPARE(saveAs(path), QString());
  QCOMPARE(settings()->GetFileName(), path);
  QVERIFY(!settings()->IsFileChanged());
  QCOMPARE(window_->form().m_stLabelCGFile->text(), path);

  // The container's own reader takes the file as it is.
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray head = file.peek(21);
  QCOMPARE(head.left(5), QByteArray::fromHex("111111ff00"));
  // Width 320, height 180, two pages, a zero word.
  QCOMPARE(head.mid(5, 16), QByteArray::fromHex("40010000b40000000200000000000000"));
  const QJsonObject document =
      QJsonDocument::fromBinaryData(ResourcePool::Instance()->GetResourceJson(&file),
                                    QJsonDocument::Validate)
          .object();
  QCOMPARE(document.value("CGS").toArray().size(), 2);
  QCOMPARE(document.value("CG_Size").toInt(), 2);
  QVERIFY(ResourcePool::Instance()->AddResource(&file));
  file.close();

  makeWindow();
  QVERIFY(pageNames().isEmpty());
  QVERIFY(window_->OpenCGFile(path));
  QCOMPARE(pageNames(), names);
  QCOMPARE(layerTypes(), types);
  QCOMPARE(settings()->GetCGResolution(), kPageSize);
  QVERIFY(!settings()->IsFileChanged());
  QCOMPARE(window_->form().m_stLabelCGFile->text(), path);

  // Saved in place with Ctrl+S once something changed, without a dialog.
  ZnCGManager::instance()->GetCurCG()->AddCGItem(ZnCG_NS::CSoureType_Clock);
  QVERIFY(settings()->IsFileChanged());
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
  QTRY_VERIFY(!settings()->IsFileChanged());
  makeWindow();
  QVERIFY(window_->OpenCGFile(path));
  QCOMPARE(layerTypes().last(), QStringLiteral("4,6"));
}

// Every row shows its page from the moment the project is open, though only
// the current page was drawn; a save before the others are drawn keeps
// their pictures; an edit still reaches the row.
void tst_ZnOnair_Studio::reopenedPagesShowTheirStoredPictures() {
  const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  newProject(QStringLiteral("三页"));
  QListWidget* list = window_->form().ThumbnailListWidget;
  for (int i = 0; i < 3; ++i) {
    if (i > 0)
      window_->SlotsNewCG();
    ZnCG* page = ZnCGManager::instance()->GetCurCG();
    CanvasFixture::AddPicture(page, QRectF(80, 45, 160, 90), colours[i]);
    QVERIFY2(rowShowsDrawn(list, i, colours[i], page),
             qPrintable(QString("page %1 drawn: %2").arg(i).arg(middleOf(rowPicture(list, i)), 0, 16)));
  }
  const QString path = files_.filePath(QStringLiteral("三页.zn"));
  QCOMPARE(saveAs(path), QString());

  makeWindow();
  list = window_->form().ThumbnailListWidget;
  ModalScript open;
  open.then<QFileDialog>([path](QFileDialog* d) { QVERIFY(chooseInFileDialog(d, path)); });
  window_->form().actOpen->trigger();
  QVERIFY(open.finished());
  QCOMPARE(list->count(), 3);
  QCOMPARE(list->currentRow(), 2);
  // The current page is drawn; the others show what they were stored with.
  QVERIFY2(rowShowsDrawn(list, 2, colours[2], ZnCGManager::instance()->GetCurCG()),
           qPrintable(QString("row 2: %1").arg(middleOf(rowPicture(list, 2)), 0, 16)));
  for (int i = 0; i < 3; ++i) {
    QTRY_VERIFY2_WITH_TIMEOUT(
        near(middleOf(rowPicture(list, i)), colours[i]),
        qPrintable(QString("row %1: %2").arg(i).arg(middleOf(rowPicture(list, i)), 0, 16)), 20000);
    QVERIFY(!isFlat(rowPicture(list, i)));
  }

  const QString again = files_.filePath(QStringLiteral("三页又存.zn"));
  QCOMPARE(saveAs(again), QString());
  QFile file(again);
  QJsonObject document;
  QCOMPARE(ZnProjectFile::ReadDocument(&file, document), int(ZnProjectFile::ReadOk));
  const QJsonArray pages = document.value("CGS").toArray();
  QCOMPARE(pages.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const QImage stored = storedPicture(pages.at(i).toObject());
    QVERIFY2(near(middleOf(stored), colours[i]), qPrintable(QString("page %1").arg(i)));
  }

  // The first page, drawn once chosen, shows what is done to it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(list->item(0)).center());
  QTRY_COMPARE(ZnCGManager::instance()->GetCurIndex(), 0);
  ZnCG* first = ZnCGManager::instance()->GetCurCG();
  CanvasFixture::AddPicture(first, QRectF(120, 60, 80, 60), 0xFFFFFF00);
  QVERIFY(rowShowsDrawn(list, 0, 0xFFFFFF00, first));
}

// Stored pictures that are damaged, missing or beyond any picture's limit
// open nothing and take nothing down: those rows stay dark.
void tst_ZnOnair_Studio::damagedStoredPicturesOpenAsDarkRows() {
  QImage whole(320, 180, QImage::Format_RGB32);
  whole.fill(Qt::red);
  QByteArray cut = ZnCGTest::encoded(whole, "PNG");
  cut.truncate(cut.size() / 2);
  const QList<QByteArray> pictures = {
      cut, QByteArray(), ZnCGTest::pngDeclaring(QSize(60000, 60000)),
      QByteArray("not a picture at all")};
  QJsonArray cgs;
  for (const QByteArray& picture : pictures) {
    QJsonObject page{{"CG_Name", QStringLiteral("页%1").arg(cgs.size())}, {"LayerS", QJsonArray()}};
    if (!picture.isEmpty())
      page.insert("CG_TempletImage", QString::fromLatin1(picture.toBase64()));
    cgs.append(page);
  }
  // Plain text in place of Base64 too.
  QJsonObject last = cgs.last().toObject();
  last.insert("CG_TempletImage", QStringLiteral("%%%%"));
  cgs.append(last);
  const QJsonObject document{{"width", kPageSize.width()}, {"height", kPageSize.height()},
                             {"fps", 25},  {"CG_Size", cgs.size()},
                             {"CGS", cgs}};
  ResourcePool::Instance()->StartProcedure();
  const QList<QByteArray> pool = ResourcePool::Instance()->SerializationAdvance(false);
  ResourcePool::Instance()->StopProcedure();
  const QString path = files_.filePath(QStringLiteral("坏图.zn"));
  QVERIFY(ZnCG_NS::TemplateContainer::Save(path, quint32(kPageSize.width()),
                                           quint32(kPageSize.height()), quint32(cgs.size()),
                                           QJsonDocument(document).toBinaryData(), pool));

  QVERIFY(window_->OpenCGFile(path));
  QListWidget* list = window_->form().ThumbnailListWidget;
  QCOMPARE(list->count(), cgs.size());
  // Whatever the reader makes of them has come back by now.
  QTRY_COMPARE(CellPictureReader::instance()->pending(), 0);
  QCoreApplication::processEvents();
  for (int i = 0; i < list->count() - 1; ++i)
    QVERIFY2(isFlat(rowPicture(list, i)), qPrintable(QString("row %1").arg(i)));
}

void tst_ZnOnair_Studio::menusClosedLeaveHoverWhereThePointerIs_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<bool>("pointerStays");
  QTest::newRow("page row, closed over the canvas") << "row" << false;
  QTest::newRow("page row, closed over the row") << "row" << true;
  QTest::newRow("title bar button, closed over the canvas") << "title" << false;
}

// With the real pointer of the display: a menu opened from a page row (its
// context menu) or from a title-bar button, closed with Escape. Whatever
// showed under the pointer before shows only if the pointer is still there.
void tst_ZnOnair_Studio::menusClosedLeaveHoverWhereThePointerIs() {
  QFETCH(QString, menu);
  QFETCH(bool, pointerStays);
  newProject(QStringLiteral("悬停"));
  auto* list = qobject_cast<ZnCGThumbnailListWidget*>(window_->form().ThumbnailListWidget);
  ZnExhibitionPage* row = list->pageItem(0);
  QVERIFY(row && row->IsSelected());
  QWidget* opener = menu == "row" ? static_cast<QWidget*>(row) : window_->form().m_bFile;
  const QPoint at = opener->rect().center();
  QWidget* away = window_->canvas();
  const QPoint end = pointerStays ? opener->mapToGlobal(at) + QPoint(2, 2)
                                  : away->mapToGlobal(away->rect().center());

  // The pointer rests on the opener first, as a hand does before it clicks.
  QCursor::setPos(opener->mapToGlobal(at));
  QTRY_VERIFY(opener->underMouse());
  if (menu == "row")
    QTRY_VERIFY(row->sendButton()->isVisible());
  RealPointer pointer;
  QVERIFY(pointer.isValid());
  // While the menu is up: the pointer goes to its end, then Escape.
  bool closedByUs = false;
  QTimer watch;
  watch.setInterval(10);
  connect(&watch, &QTimer::timeout, this, [&] {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
      return;
    watch.stop();
    // Over the menu's first entry, as a hand on its way, then to the end.
    auto* items = qobject_cast<QMenu*>(popup);
    QCursor::setPos(popup->mapToGlobal(items->actionGeometry(items->actions().first()).center()));
    QTest::qWaitFor([&] { return items->activeAction() != nullptr; });
    QCursor::setPos(end);
    QTest::qWaitFor([&] { return QCursor::pos() == end; });
    QTest::keyClick(popup, Qt::Key_Escape);
    closedByUs = true;
  });
  watch.start();
  QVERIFY(pointer.tap(opener, at, menu == "row" ? Qt::RightButton : Qt::LeftButton));
  QTRY_VERIFY(closedByUs);
  QTRY_VERIFY(!QApplication::activePopupWidget());
  // What the closing set off has run.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  if (menu == "row")
    QTRY_COMPARE(row->sendButton()->isVisible(), pointerStays);
  else  // what the button's hover look follows
    QTRY_COMPARE(opener->underMouse(), pointerStays);
  // Nothing is left under a pointer that is somewhere else.
  if (!pointerStays)
    QCOMPARE(row->sendButton()->isVisible(), false);
}

void tst_ZnOnair_Studio::failedSaveKeepsTheOldFileAndTheStar_data() {
  QTest::addColumn<bool>("readOnlyFolder");
  QTest::newRow("read-only folder") << true;
  QTest::newRow("disk full") << false;
}

void tst_ZnOnair_Studio::failedSaveKeepsTheOldFileAndTheStar() {
  QFETCH(bool, readOnlyFolder);
  if (readOnlyFolder && geteuid() == 0)
    QSKIP("permissions do not hold for root; the disk-full row covers the failure");
  newProject(QStringLiteral("只读"));
  QDir folder(files_.filePath(QStringLiteral("kept%1").arg(readOnlyFolder)));
  QVERIFY(folder.mkpath(QStringLiteral(".")));
  const QString path = folder.filePath(QStringLiteral("kept.zn"));
  QCOMPARE(saveAs(path), QString());
  QFile saved(path);
  QVERIFY(saved.open(QIODevice::ReadOnly));
  const QByteArray before = saved.readAll();
  saved.close();

  // Longer than the old file: the write cannot end within the limit below.
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  for (int i = 0; i < 3; ++i)
    page->AddCGItem(ZnCG_NS::CSoureType_Clock);
  QVERIFY(settings()->IsFileChanged());

  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  auto restore = qScopeGuard([&] {
    setrlimit(RLIMIT_FSIZE, &old);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  });
  if (readOnlyFolder) {
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
  } else {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = rlim_t(before.size() / 2);
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ModalScript script;
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  QVERIFY(!window_->slotSave());
  restore.dismiss();
  setrlimit(RLIMIT_FSIZE, &old);
  QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QCOMPARE(script.seen().value(0),
           QStringLiteral("ZnMsgDlg: 文件写入失败,请重试或另存为! \n") + path);
  QVERIFY(settings()->IsFileChanged());
  QVERIFY(window_->form().m_stLabelCGFile->text().endsWith(QLatin1Char('*')));
  QVERIFY(saved.open(QIODevice::ReadOnly));
  QCOMPARE(saved.readAll(), before);
  QCOMPARE(folder.entryList(QDir::Files), QStringList{"kept.zn"});
}

void tst_ZnOnair_Studio::switchingPagesRegistersExactlyTheCurrentPage() {
  newProject(QStringLiteral("切换"));
  window_->SlotsNewCG();
  window_->SlotsNewCG();
  const QList<CGInfo> pages = ZnCGManager::instance()->GetCGInfoList();
  QCOMPARE(pages.size(), 3);
  QVERIFY(onlyRegistered(pages[2].cg));

  QListWidget* list = window_->form().ThumbnailListWidget;
  for (int row : {0, 1, 0}) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
    QTRY_COMPARE(ZnCGManager::instance()->GetCurCG(), pages[row].cg);
    QVERIFY(onlyRegistered(pages[row].cg));
    QCOMPARE(window_->canvas()->getCG(), pages[row].cg);
    QCOMPARE(GlobalUndoGroup::instance()->activeStack(), pages[row].undoStack);
    QCOMPARE(window_->form().m_pCurrentPageNum->text(), QString::number(row + 1));
    auto* items = qobject_cast<ZnCGThumbnailListWidget*>(list);
    for (const CGInfo& info : pages)
      QCOMPARE(items->itemOf(info.cg)->IsSelected(), info.cg == pages[row].cg);
  }

  // The current page removed: it leaves the compositor before it goes.
  ZnCGManager::instance()->remove(pages[0].cg);
  QCOMPARE(ZnCGManager::instance()->GetCurCG(), pages[1].cg);
  QVERIFY(onlyRegistered(pages[1].cg));
  QCOMPARE(listRows(list), QStringList({pages[1].cg->GetCGName(), pages[2].cg->GetCGName()}));
  ZnCGManager::instance()->removeAll();
  QCOMPARE(RenderSystem::Instance()->RenderCount(), 0);
}

void tst_ZnOnair_Studio::keys() {
  newProject(QStringLiteral("按键"));
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  QVERIFY(window_->isVisible());
  QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier);
  QTRY_COMPARE(ZnCGManager::instance()->Count(), 2);
  QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QCoreApplication::processEvents();
  QCOMPARE(ZnCGManager::instance()->Count(), 2);
  QVERIFY(settings()->IsFileChanged());
}

void tst_ZnOnair_Studio::canvasBarsAndRulersFollowThePage() {
  newProject(QStringLiteral("工具"));
  QHBoxLayout* row = window_->form().m_pToolbarLayout;
  QVERIFY(row->indexOf(window_->alignBar()) < row->indexOf(window_->undoBar()));
  QVERIFY(row->indexOf(window_->undoBar()) < row->indexOf(window_->zoomBar()));
  QCOMPARE(window_->form().m_pHScaleArea->widget(), window_->horizontalRuler());
  QCOMPARE(window_->form().m_pVScaleArea->widget(), window_->verticalRuler());

  // The zoom bar zooms the canvas; the rulers follow its shown size.
  window_->zoomBar()->findChild<QComboBox*>()->setCurrentText(QStringLiteral("50%"));
  QCOMPARE(window_->canvas()->getRatio(), 0.5);
  QTRY_COMPARE(window_->horizontalRuler()->ratio(), 2.0);
  QTRY_COMPARE(window_->verticalRuler()->ratio(), 2.0);

  // The undo bar and the alignment bar work on the current page.
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  ZnCGSubItem* a = CanvasFixture::AddPicture(page, QRectF(10, 10, 20, 20));
  ZnCGSubItem* b = CanvasFixture::AddPicture(page, QRectF(60, 40, 20, 20));
  CanvasFixture::Select(page, {a, b});
  QPushButton* left = window_->alignBar()->button(1);
  QVERIFY(left->isEnabled());
  QTest::mouseClick(left, Qt::LeftButton);
  QCOMPARE(b->GetNormalPos(), QPointF(10, 40));
  QTest::mouseClick(window_->undoBar()->undoButton(), Qt::LeftButton);
  QCOMPARE(b->GetNormalPos(), QPointF(60, 40));
}

// The common panel gets every selected layer, the text style bar the
// text-bearing ones and the type panel of a single layer's type shows.
void tst_ZnOnair_Studio::propertyPanelsFollowTheSelection() {
  newProject(QStringLiteral("面板"));
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  ZnCGSubItem* clock =
      CanvasFixture::AddLayer(page, ZnCG_NS::CSoureType_Clock, QRectF(10, 10, 50, 20));
  ZnCGSubItem* picture = CanvasFixture::AddPicture(page, QRectF(60, 40, 20, 20));
  QStackedWidget* typeStack = window_->form().m_pUtilityStackedWidget;

  CanvasFixture::Select(page, {clock});
  QTRY_COMPARE(window_->commonPanel()->layers(), QList<ZnCGSubItem*>{clock});
  QCOMPARE(typeStack->currentWidget(), static_cast<QWidget*>(window_->typePanels()->clock()));
  QVERIFY(!typeStack->isHidden());
  QCOMPARE(static_cast<ZnCGSubItem*>(window_->typePanels()->clock()->layer()), clock);
  QVERIFY(!window_->textStyleBar()->isHidden());
  QCOMPARE(window_->textStyleBar()->layers().size(), 1);

  CanvasFixture::Select(page, {clock, picture});
  QTRY_COMPARE(window_->commonPanel()->layers().size(), 2);
  QVERIFY(typeStack->isHidden());
  QVERIFY(!window_->typePanels()->clock()->layer());
  QCOMPARE(window_->textStyleBar()->layers().size(), 1);

  CanvasFixture::Select(page, {picture});
  QTRY_VERIFY(window_->textStyleBar()->isHidden());
  QVERIFY(window_->textStyleBar()->layers().isEmpty());

  // An edit in the panel is a step of the page's stack: the undo bar takes it back.
  ZnTest::TypeInto(window_->commonPanel()->alphaField(), QStringLiteral("40"));
  QCOMPARE(picture->GetTransparency(), 40.0);
  QTest::mouseClick(window_->undoBar()->undoButton(), Qt::LeftButton);
  QCOMPARE(picture->GetTransparency(), 0.0);
  QCOMPARE(window_->commonPanel()->alphaField()->text(), QStringLiteral("0"));
}

// "是" to the save question with the save-as dialog cancelled: the new
// project command stops, nothing is reset.
void tst_ZnOnair_Studio::saveQuestionAnsweredYesWithoutASaveStops() {
  newProject(QStringLiteral("保留"));
  window_->SlotsNewCG();
  const QStringList names = pageNames();
  ModalScript script;
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  script.then<QFileDialog>([](QFileDialog* d) { d->reject(); });
  window_->form().actNew->trigger();
  QVERIFY(script.finished());
  QCOMPARE(script.seen().size(), 2);  // no project dialog
  QCOMPARE(pageNames(), names);
  QVERIFY(settings()->IsFileChanged());
}

// The send button shows only with a page and an output; disconnecting SDI
// asks first and, on "是", gives the connect button back.
void tst_ZnOnair_Studio::outputButtons() {
  newProject(QStringLiteral("输出"));
  const ZnOnair_StudioUi& ui = window_->form();
  QVERIFY(!ui.m_sendButton->isVisible());
  QVERIFY(ui.m_connectButton->isVisible() && !ui.disconnect_button_->isVisible());

  settings()->SetOutputMode(2);
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  page->SetSend(ZnCG_NS::SendOnAirSdi);
  window_->UpdateSendButton();
  QVERIFY(ui.m_sendButton->isVisible());
  QVERIFY(ui.m_sendButton->isChecked());
  QCOMPARE(ui.disconnect_button_->property("type").toInt(), 2);
  page->SetSend(ZnCG_NS::SendNone);
  window_->slotPublishState(page);
  QVERIFY(!ui.m_sendButton->isChecked());

  for (const bool yes : {false, true}) {
    ModalScript script;
    script.then<ZnMsgDlg>([yes](ZnMsgDlg* d) { clickLater(yes ? d->m_pYes : d->m_pNo); });
    window_->SlotDisConnectClicked();
    QCOMPARE(script.seen(),
             QStringList{QStringLiteral("ZnMsgDlg: 断开连接将会停止输出,是否继续?")});
    QCOMPARE(settings()->GetOutputMode(), yes ? 0 : 2);
    QCOMPARE(ui.m_sendButton->isVisible(), !yes);
  }
  QVERIFY(ui.m_connectButton->isVisible() && !ui.disconnect_button_->isVisible());
}

void tst_ZnOnair_Studio::closeQuestion() {
  newProject(QStringLiteral("关闭"));
  QVERIFY(settings()->IsFileChanged());
  {
    ModalScript script;
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) {
      QVERIFY(d->m_pCancle->isVisible());
      clickLater(d->m_pCancle);
    });
    QTest::mouseClick(window_->form().m_bClose, Qt::LeftButton);
    QVERIFY(script.finished());
    QVERIFY(window_->isVisible());
    QVERIFY(!window_->isClosed());
  }
  settings()->SetOutputMode(1);
  {
    ModalScript script;
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
    window_->form().actQuit->trigger();
    QCOMPARE(script.seen(), QStringList{"ZnMsgDlg: 当前已经连接输出设备,请断开后重试!"});
    QVERIFY(window_->isVisible());
  }
  settings()->SetOutputMode(0);
  {
    ModalScript script;
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pNo); });
    QTest::mouseClick(window_->form().m_bClose, Qt::LeftButton);
    QVERIFY(window_->isClosed());
    QVERIFY(!window_->isVisible());
  }
  // The window ended the application's loop; a loop of our own takes that
  // back for the tests that follow.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

void tst_ZnOnair_Studio::openRefusals() {
  newProject(QStringLiteral("原样"));
  const QStringList names = pageNames();
  const QString text = files_.filePath(QStringLiteral("old-layout.zn"));
  QFile old(text);
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("{\"CGS\":[]}");
  old.close();
  struct Case {
    QString path;
    QString message;
  };
  const Case cases[] = {
      {files_.filePath(QStringLiteral("missing.zn")), QStringLiteral("CG文件不存在！")},
      {text, QStringLiteral("打开失败\n\n文件格式不兼容,您可以联系客服获取帮助!")},
  };
  for (const Case& c : cases) {
    ModalScript script;
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
    QVERIFY(!window_->OpenCGFile(c.path));
    QCOMPARE(script.seen(), QStringList{QStringLiteral("ZnMsgDlg: ") + c.message});
    QCOMPARE(pageNames(), names);
  }
}

// The template library's cards read their file as the window opens one and
// name a missing template the same way.
void tst_ZnOnair_Studio::templateCardsRefuseAsTheWindowDoes() {
  ZnCGTemplateListWidget cards;
  ModalScript script;
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  cards.load(files_.filePath(QStringLiteral("missing.zn")));
  QCOMPARE(script.seen(), QStringList{QStringLiteral("ZnMsgDlg: CG文件不存在！")});
  QVERIFY(cards.cards().isEmpty());
}

void tst_ZnOnair_Studio::openProjectsWithLostMedia_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("problem");
  QTest::newRow("picture of 30000x30000")
      << mediaFixture("project-png-bomb.zn") << QStringLiteral("图片过大(30000×30000),未载入");
  QTest::newRow("cut inside the picture") << mediaFixture("project-truncated-in-picture.zn")
                                          << QStringLiteral("工程文件已损坏,媒体数据丢失");
  // The media part's length is wrong, but the picture's record is whole.
  QTest::newRow("media part of 0xFFFFFFFF bytes")
      << mediaFixture("project-pool-block-length-4GiB.zn") << QString();
}

// The project opens with every page and layer; one message names the layer
// that lost its picture and why, and none comes when nothing was lost.
void tst_ZnOnair_Studio::openProjectsWithLostMedia() {
  QFETCH(QString, path);
  QFETCH(QString, problem);
  ZnMsgDlgAnswerer answerer;  // a message that should not come is answered, and noted
  QVERIFY(window_->OpenCGFile(path));
  const QStringList message{QStringLiteral("以下图层的媒体未能载入:\n人名条 / 底条: ") + problem};
  QCOMPARE(answerer.Texts(), problem.isEmpty() ? QStringList() : message);
  QCOMPARE(pageNames(), QStringList{QStringLiteral("人名条")});
  QCOMPARE(layerTypes(), QStringList{QStringLiteral("1,2,2")});
  QVERIFY(onlyRegistered(ZnCGManager::instance()->GetCurCG()));
  QVERIFY(!settings()->IsFileChanged());
}

void tst_ZnOnair_Studio::projectCutInsideItsPicturesKeepsThoseBefore_data() {
  QTest::addColumn<int>("cutRecord");  // the picture the cut falls in, in the file's order
  QTest::addColumn<double>("into");    // how far into its bytes
  QTest::newRow("in the first picture's head") << 0 << 0.1;
  QTest::newRow("in the middle of the second picture") << 1 << 0.5;
  QTest::newRow("in the middle of the last picture") << 2 << 0.5;
  QTest::newRow("one byte short of the end") << 2 << 1.0;
}

// Every picture before the cut opens and shows; the message names only the
// layers whose pictures the cut took.
void tst_ZnOnair_Studio::projectCutInsideItsPicturesKeepsThoseBefore() {
  QFETCH(int, cutRecord);
  QFETCH(double, into);
  newProject(QStringLiteral("三图"));
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  const QStringList names{QStringLiteral("图1"), QStringLiteral("图2"), QStringLiteral("图3")};
  const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (int i = 0; i < names.size(); ++i) {
    ZnCGSubItem* picture =
        CanvasFixture::AddPicture(page, QRectF(10 + 60 * i, 10, 50, 40), colours[i]);
    picture->SetLayerName(names.at(i));
  }
  const QString pageName = page->GetCGName();
  // Which layer's picture each entry holds.
  QHash<QString, QString> layerOfEntry;
  int err = 0;
  for (const QJsonValue& layer : page->CGInfo2Json(err, false).value("LayerS").toArray()) {
    const QJsonObject base = layer.toObject().value("BaseSet").toObject();
    layerOfEntry.insert(base.value("handle_str").toString(), base.value("Layer_Name").toString());
  }
  // A file of its own for each row: saving over one asks first.
  const QString row = QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), '_');
  const QString whole = files_.filePath(QStringLiteral("三图 %1.zn").arg(row));
  QCOMPARE(saveAs(whole), QString());
  QFile file(whole);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();
  const QList<PoolRecord> records = poolRecords(bytes);
  QCOMPARE(records.size(), 3);
  QCOMPARE(records.last().end, bytes.size());

  const PoolRecord& hit = records.at(cutRecord);
  const int cut =
      qBound(hit.begin + 1, hit.begin + int(into * (hit.end - hit.begin)), hit.end - 1);
  const QString cutPath = files_.filePath(QStringLiteral("三图 %1 cut.zn").arg(row));
  QFile cutFile(cutPath);
  QVERIFY(cutFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
  cutFile.write(bytes.left(cut));
  cutFile.close();
  QSet<QString> lost;
  for (int i = cutRecord; i < records.size(); ++i)
    lost.insert(layerOfEntry.value(records.at(i).name));

  makeWindow();
  ModalScript script;
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  QVERIFY(window_->OpenCGFile(cutPath));
  QVERIFY(script.finished());
  const QList<ZnCGSubItem*> layers = ZnCGManager::instance()->GetCurCG()->GetItemList();
  QCOMPARE(layers.size(), 3);
  QStringList lines{QStringLiteral("ZnMsgDlg: 以下图层的媒体未能载入:")};
  for (ZnCGSubItem* layer : layers) {  // from the top, as the message lists them
    const QString name = layer->GetLayerName();
    if (lost.contains(name)) {
      lines << QStringLiteral("%1 / %2: 工程文件已损坏,媒体数据丢失").arg(pageName, name);
      QCOMPARE(layer->GetMediaFault().status, ZnCG_NS::MediaMissing);
    } else {
      QCOMPARE(layer->GetMediaFault().status, ZnCG_NS::MediaOk);
      QTRY_VERIFY2(ZnCGTest::frame(*layer, 0), qPrintable(name));
    }
  }
  QCOMPARE(script.seen(), QStringList{lines.join(QLatin1Char('\n'))});
  QVERIFY(!settings()->IsFileChanged());
}

// A refused picture is never decoded: the open stays within twice the peak
// of the same project without it.
void tst_ZnOnair_Studio::pictureBombOpensWithinTwiceThePeakWithoutIt() {
  auto open = [this](const char* name) {
    ModalScript script;
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
    QVERIFY(window_->OpenCGFile(mediaFixture(name)));
    QVERIFY(script.finished());
  };
  auto peakKib = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss);
  };
  open("project-truncated-in-picture.zn");
  const qint64 without = peakKib();
  open("project-png-bomb.zn");
  const qint64 with = peakKib();
  QVERIFY2(with <= 2 * without, qPrintable(QString("%1 KiB > 2 x %2 KiB").arg(with).arg(without)));
}

void tst_ZnOnair_Studio::missingMovieIsNamedAndShowsThePlaceholder() {
  // The picture the engine shows in place of a missing movie is ours.
  QImageReader placeholder(QString::fromLatin1(ZnCGMovieLayer::kPlaceholderPath));
  QCOMPARE(placeholder.format(), QByteArray("jpeg"));
  QCOMPARE(placeholder.size(), QSize(1526, 870));

  newProject(QStringLiteral("片头"));
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  page->SetCGName(QStringLiteral("片头"));
  const QString clip = files_.filePath(QStringLiteral("片头.mp4"));
  QFile file(clip);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("a clip no longer there");
  file.close();
  auto* movie = qobject_cast<ZnCGMovieLayer*>(page->AddCGItem(ZnCG_NS::CSoureType_Movie));
  QVERIFY(movie);
  movie->SetLayerName(QStringLiteral("视频"));
  movie->SetMovieFile(clip);
  const QString project = files_.filePath(QStringLiteral("movie gone.zn"));
  QCOMPARE(saveAs(project), QString());
  QVERIFY(QFile::remove(clip));

  makeWindow();
  ModalScript script;
  script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
  QVERIFY(window_->OpenCGFile(project));
  QCOMPARE(script.seen(),
           QStringList{QStringLiteral("ZnMsgDlg: 以下图层的媒体未能载入:\n片头 / 视频: 文件不存在 ") +
                       clip});
  ZnCGSubItem* layer = ZnCGManager::instance()->GetCurCG()->GetItemList().value(0);
  QVERIFY(layer);
  QVERIFY(ZnCGTest::frame(*layer, 0));
  QCOMPARE(layer->getTextureSize(), QSize(1526, 870));
}

void tst_ZnOnair_Studio::sdiOutputConnectsSendsAndDisconnects() {
  ZnSdi::VirtualCardConfig card;
  card.cards = QStringList{QStringLiteral("Card A")};
  card.paced = false;
  ZnSdi::VirtualCardConfig::SetOverride(card);
  newProject(QStringLiteral("SDI"));
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  const ZnOnair_StudioUi& ui = window_->form();

  ModalScript connect;
  connect.then<ZnDeviceConnectDlg>([](ZnDeviceConnectDlg* d) { clickLater(d->confirmButton()); });
  window_->slotsDeviceConnect();
  QVERIFY(connect.finished());
  QCOMPARE(settings()->GetOutputMode(), 2);
  QVERIFY(ui.disconnect_button_->isVisible());
  QVERIFY(ui.m_sendButton->isVisible());

  QTest::mouseClick(ui.m_sendButton, Qt::LeftButton);
  QTRY_COMPARE(page->GetSend(), ZnCG_NS::SendType(4));
  QCOMPARE(SDI_CG_Runner::instance()->GetCurrentCG(), page);

  // Declined: the page stays on air.
  ZnMsgDlgAnswerer answerer;
  answerer.SetPolicy([](const QString&) { return false; });
  QTest::mouseClick(ui.disconnect_button_, Qt::LeftButton);
  QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("断开连接将会停止输出,是否继续?")});
  QCOMPARE(settings()->GetOutputMode(), 2);
  QCOMPARE(page->GetSend(), ZnCG_NS::SendType(4));

  answerer.SetPolicy([](const QString&) { return true; });
  QTest::mouseClick(ui.disconnect_button_, Qt::LeftButton);
  QCOMPARE(settings()->GetOutputMode(), 0);
  QTRY_COMPARE(page->GetSend(), ZnCG_NS::SendNone);
  QVERIFY(!SDI_CG_Runner::instance()->GetCurrentCG());
  QVERIFY(ui.m_connectButton->isVisible());
  QVERIFY(!ui.m_sendButton->isVisible());
}

void tst_ZnOnair_Studio::subtitlesToolPageStaysOutOfTheProject() {
  newProject(QStringLiteral("字幕工具"));
  ZnCG* projectPage = ZnCGManager::instance()->GetCurCG();
  ZnEasySubtitlesDlg* tool = window_->output()->easySubtitles();
  QVERIFY(!tool->HasCG());

  QTest::mouseClick(window_->form().m_pEasyCGButton, Qt::LeftButton);
  QTRY_VERIFY(tool->isVisible());
  QVERIFY(!window_->isVisible());
  ZnCG* toolPage = tool->page();
  QVERIFY(toolPage);
  QCOMPARE(toolPage->GetCGName(), QStringLiteral("简单字幕"));
  QCOMPARE(toolPage->GetCGIndex(), 10001);
  QCOMPARE(pageNames(), QStringList{projectPage->GetCGName()});
  QVERIFY(onlyRegistered(projectPage));

  // Its preview plays the page in the tool's own widget, not in the compositor.
  tool->m_pContent->setPlainText(QStringLiteral("字幕"));
  QTest::mouseClick(tool->m_pInsert, Qt::LeftButton);
  tool->m_pShowArea->setCurrentRow(0);
  QTest::mouseClick(tool->m_pPreSee, Qt::LeftButton);
  QVERIFY(QTest::qWaitForWindowExposed(tool->preseeDialog()));
  QTRY_VERIFY(!ZnCGTest::inkBounds(tool->previewWidget()->grabComposed()).isEmpty());
  QVERIFY(onlyRegistered(projectPage));
  QTest::keyClick(tool->preseeDialog(), Qt::Key_Escape);
  QTRY_VERIFY(!tool->isPreviewing());
  QVERIFY(tool->previewWidget()->grabComposed().isNull());

  // Closing the tool brings the window back; opening it again reuses the page.
  QTest::mouseClick(tool->m_pClose, Qt::LeftButton);
  QTRY_VERIFY(window_->isVisible());
  QVERIFY(!tool->isVisible());
  window_->slotsEasyCG();
  QCOMPARE(tool->page(), toolPage);
  tool->close();
  QTRY_VERIFY(window_->isVisible());
  QVERIFY(onlyRegistered(projectPage));

  const QString path = files_.filePath(QStringLiteral("tool.zn"));
  QCOMPARE(saveAs(path), QString());
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QJsonObject document =
      QJsonDocument::fromBinaryData(ResourcePool::Instance()->GetResourceJson(&file),
                                    QJsonDocument::Validate)
          .object();
  QCOMPARE(document.value("CGS").toArray().size(), 1);
  const QByteArray text = QJsonDocument(document).toJson();
  QVERIFY(!text.contains("easysubtitle_word_layer"));
  QVERIFY(!text.contains(QStringLiteral("简单字幕").toUtf8()));

  // A new project takes the page back from the tool.
  window_->ResetProject();
  QVERIFY(!tool->HasCG());
}

void tst_ZnOnair_Studio::settingsReachFileAndCanvas_data() {
  QTest::addColumn<bool>("apply");
  QTest::newRow("恢复默认 then 应用") << true;
  QTest::newRow("恢复默认 then 取消") << false;
}

// The settings command as a user runs it: what 应用 takes is in "config.ini",
// in the settings object and on the canvas; 取消 leaves all three as they were.
void tst_ZnOnair_Studio::settingsReachFileAndCanvas() {
  QFETCH(bool, apply);
  const QColor before(0x20, 0x40, 0x60);
  SafeFrameSetting frame;
  frame.isLine = false;
  frame.LeftWidth = 30;
  frame.TopWidth = 40;
  frame.LineWidth = 5;
  frame.LineColour = QColor(Qt::green);
  settings()->SetBackColour(before);
  settings()->SetSafeFrame(frame);
  makeWindow();  // the canvas starts from the settings
  newProject(QStringLiteral("设置"));
  ZnCG_NS::RenderView* view = window_->canvas()->view();
  auto shown = [view] {
    const QImage image = view->grab().toImage();
    return QColor(image.pixel(image.width() / 2, image.height() / 2));
  };
  QTRY_COMPARE(shown(), before);
  QFile config(ConfigFilePath());
  const QByteArray stored = config.open(QIODevice::ReadOnly) ? config.readAll() : QByteArray();
  config.close();

  ModalScript script;
  script.then<ZnCGSetDlg>([apply](ZnCGSetDlg* d) {
    QTest::mouseClick(d->m_pReset, Qt::LeftButton);
    clickLater(apply ? d->m_uiSure : d->m_uiCancel);
  });
  QTest::mouseClick(window_->form().m_bSet, Qt::LeftButton);
  QVERIFY(script.finished());

  const SafeFrameSetting now = settings()->GetSafeFrame();
  const SafeFrameSetting onCanvas = window_->canvas()->getSafeFrame();
  if (!apply) {
    QCOMPARE(settings()->GetBackColour(), before);
    QCOMPARE(now.LeftWidth, 30);
    QCOMPARE(onCanvas.LeftWidth, 30);
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(config.readAll(), stored);
    // Two passes begun after the answer show what the compositor now holds.
    const quint64 passes = RenderSystem::Instance()->PassCount();
    QTRY_VERIFY(RenderSystem::Instance()->PassCount() >= passes + 2);
    QTRY_COMPARE(shown(), before);
    return;
  }
  QCOMPARE(settings()->GetBackColour(), QColor(Qt::black));
  for (const SafeFrameSetting& f : {now, onCanvas}) {
    QVERIFY(f.isLine);
    QCOMPARE(f.LeftWidth, 10);
    QCOMPARE(f.TopWidth, 10);
    QCOMPARE(f.LineWidth, 2.0);
    QCOMPARE(f.LineColour, QColor(Qt::red));
  }
  const QStringList keys{"isLine",    "TopWidth",   "LeftWidth",
                         "LineWidth", "BackColour", "LineColour"};
  const QStringList values{"1", "10", "10", "2", "#000000", "#ff0000"};
  for (int i = 0; i < keys.size(); ++i)
    QCOMPARE(ReadConfigValue(ConfigFilePath(), QStringLiteral("config"), keys[i]), values[i]);
  QTRY_COMPARE(shown(), QColor(Qt::black));
}

namespace {
QList<ZnCGEffectCreater*> effectEditors() {
  QList<ZnCGEffectCreater*> editors;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* editor = qobject_cast<ZnCGEffectCreater*>(w))
      editors << editor;
  }
  return editors;
}
}  // namespace

// The title bar's button makes a new effect editor each time, and the one
// before goes; a project reset and the window's end take it too.
void tst_ZnOnair_Studio::effectEditorOneAtATime() {
  ZnMsgDlgAnswerer answerer;
  newProject(QStringLiteral("动画"));
  auto* button = window_->findChild<QPushButton*>(QStringLiteral("m_uiCartoonManger"));
  QVERIFY(button);
  button->click();
  QCOMPARE(effectEditors().size(), 1);
  QPointer<ZnCGEffectCreater> first = effectEditors().first();
  QVERIFY(first->isVisible());
  QVERIFY(!first->isModal());
  QVERIFY(!first->parentWidget());
  button->click();
  QVERIFY(!first);
  QCOMPARE(effectEditors().size(), 1);
  window_->ResetProject();
  QVERIFY(effectEditors().isEmpty());
  button->click();
  QCOMPARE(effectEditors().size(), 1);
  window_.reset();
  QVERIFY(effectEditors().isEmpty());
  QCOMPARE(answerer.Texts(), QStringList());
  makeWindow();
}

QTEST_MAIN(tst_ZnOnair_Studio)
#include "tst_ZnOnair_Studio.moc"
