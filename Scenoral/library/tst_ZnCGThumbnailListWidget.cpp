/*
 * Tests the thumbnail list against the process-wide page registry. Before each test a new list is
 * made and five pages, A to E, are inserted, so the rows arrive through the list's own reaction to
 * the registry. A test then acts on the list with a drop, a delete signal, a mouse press or a key,
 * and checks the rows, the registry order or the dialogs shown. The registry and the edit settings
 * outlive a test, so the pages and the file-changed mark are reset after each one.
 */
#include "library/ZnCGThumbnailListWidget.h"
#include "library/ZnExhibitionPage.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "SDIOutput/DeckLinkDeviceManager.h"
#include "SDIOutput/SDI_CG_Runner.h"
#include "dialogs/ZnMsgDlg.h"
#include "testsupport/ModalScript.h"
#include "timeline/ZnCGUi.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/sdi/VirtualCardConfig.h>
#include <platform/sdi/VirtualCardLog.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

ZnCGManager* registry() {
  return ZnCGManager::instance();
}

// Returns null when the page can't be created, so the QVERIFY in init() stops the test. The undo
// stack is a child of the page and is deleted with it.
ZnCG* insertPage(const QString& name) {
  ZnCG_NS::CG_Common_Info common;
  common.name = name;
  CGInfo info;
  info.cg = ZnCG::createCg(common);
  if (!info.cg)
    return nullptr;
  info.ui = new ZnCGUi(nullptr);
  info.undoStack = new QUndoStack(info.cg);
  registry()->insert(info);
  return info.cg;
}

QStringList registryNames() {
  QStringList names;
  for (const CGInfo& info : registry()->GetCGInfoList())
    names << info.cg->GetCGName();
  return names;
}

// What each row shows: its number and page name.
QStringList rows(const ZnCGThumbnailListWidget& list) {
  QStringList shown;
  for (int i = 0; i < list.count(); ++i) {
    ZnExhibitionPage* item = list.pageItem(i);
    // The number is part of the text so that renumbering shows: once B is removed, C must read "2
    // C", not "3 C".
    shown << item->numberLabel()->text() + " " + item->nameLabel()->text();
  }
  return shown;
}

// The list as the tests make it, so a drop can be handed to it directly as
// the drag machinery does when a row is let go (the main window's list
// tests drag rows with the real pointer).
class DropTarget : public ZnCGThumbnailListWidget {
 public:
  using ZnCGThumbnailListWidget::dropEvent;
};

}  // namespace

class tst_ZnCGThumbnailListWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(64, 36));
  }
  void init() {
    list_ = std::make_unique<DropTarget>();
    list_->resize(200, 900);
    for (const QString& name : {"A", "B", "C", "D", "E"})
      QVERIFY(insertPage(name));
    list_->show();
    QVERIFY(QTest::qWaitForWindowExposed(list_.get()));
    // Drop and press positions are computed from row rectangles, so a test may start only when the
    // last row has been laid out.
    QTRY_VERIFY(list_->visualItemRect(list_->item(4)).isValid());
  }
  void cleanup() {
    // The pages go while the list is still alive, so it also has to cope with its rows being taken
    // away.
    registry()->removeAll();
    list_.reset();
    // A mark left over from an earlier test would satisfy the IsFileChanged() check in
    // dropReordersTheRegistry() without any drop.
    ZnCGEditGlobalSetting::instance()->SetFileChanged(false);
  }

  void rowsFollowTheRegistry() {
    QCOMPARE(rows(*list_), (QStringList{"1 A", "2 B", "3 C", "4 D", "5 E"}));
    registry()->remove(registry()->GetCGInfoList().at(1).cg);
    QCOMPARE(rows(*list_), (QStringList{"1 A", "2 C", "3 D", "4 E"}));
    registry()->GetCGInfoList().at(0).cg->SetCGName(QStringLiteral("A2"));
    // The removal above must show at once. The rename is polled for, so its row may be updated
    // later from the event loop.
    QTRY_COMPARE(rows(*list_).first(), QStringLiteral("1 A2"));
  }

  void dropReordersTheRegistry_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("onRow");
    QTest::addColumn<int>("below");  // pixels below the top of that row
    QTest::addColumn<QStringList>("order");
    // B is let go 68 pixels into D's row and lands after D, giving A C D B E. In the next case D
    // is let go 67 pixels into B's row and lands before B, giving A D B C E.
    QTest::newRow("after row 3") << 1 << 3 << 68 << QStringList{"A", "C", "D", "B", "E"};
    QTest::newRow("onto row 1") << 3 << 1 << 67 << QStringList{"A", "D", "B", "C", "E"};
    // Dropping a row on itself keeps the order, yet the test still expects one index signal and
    // the file-changed mark.
    QTest::newRow("own place") << 2 << 2 << 10 << QStringList{"A", "B", "C", "D", "E"};
    // 1000 pixels below the top of E's row is past all rows, so A goes to the end.
    QTest::newRow("below the last row") << 0 << 4 << 1000 << QStringList{"B", "C", "D", "E", "A"};
  }
  void dropReordersTheRegistry() {
    QFETCH(int, source);
    QFETCH(int, onRow);
    QFETCH(int, below);
    QFETCH(QStringList, order);
    list_->setCurrentRow(source);
    // The spy starts after the row is selected, so it counts only what the drop causes.
    QSignalSpy moved(registry(), &ZnCGManager::signalCGIndexChanged);
    drop(list_->visualItemRect(list_->item(onRow)).top() + below);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(registryNames(), order);
    QStringList shown;
    for (int i = 0; i < order.size(); ++i)
      shown << QString::number(i + 1) + " " + order.at(i);
    // The registry must have the new order as soon as the drop returns, while the rows may catch
    // up later. Their numbers run from 1 in the new order.
    QTRY_COMPARE(rows(*list_), shown);
    QVERIFY(ZnCGEditGlobalSetting::instance()->IsFileChanged());
  }

  void dropWithoutSelectionDoesNothing() {
    list_->clearSelection();
    QSignalSpy moved(registry(), &ZnCGManager::signalCGIndexChanged);
    // The height itself would be a valid place to drop. With nothing selected, though, the index
    // list behind the mime data is empty, so there is no row to move.
    drop(list_->visualItemRect(list_->item(3)).top() + 80);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(registryNames(), (QStringList{"A", "B", "C", "D", "E"}));
  }

  void deleteAsksBySendState_data() {
    QTest::addColumn<int>("sendState");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::newRow("not sent, yes") << 0 << true << "确定删除该CG页吗?";
    QTest::newRow("not sent, no") << 0 << false << "确定删除该CG页吗?";
    // State 2 asks with a warning that the IP output will not stop, and state 4 with one that
    // deleting stops the SDI/HDMI output.
    QTest::newRow("on the IP output") << 2 << true << "该CG正在IP输出,确定删除吗(IP输出不会停止)?";
    QTest::newRow("on SDI") << 4 << true << "该CG正在SDI/HDMI输出,删除会停止输出,确定继续吗?";
  }
  void deleteAsksBySendState() {
    QFETCH(int, sendState);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    ZnCG* page = registry()->GetCGInfoList().at(2).cg;
    // Only the state is set here and nothing is really sent, which is enough to choose the
    // question.
    page->SetSend(ZnCG_NS::SendType(sendState));
    ModalScript script;
    // The answer has to be queued before the signal is emitted, because the question is asked and
    // answered inside that emit.
    script.then<ZnMsgDlg>([yes](ZnMsgDlg* d) { clickLater(yes ? d->m_pYes : d->m_pNo); });
    emit list_->pageItem(2)->signalDelExhibitionPage(2);
    QVERIFY(script.finished());
    QCOMPARE(script.seen(), QStringList{"ZnMsgDlg: " + question});
    const QStringList left =
        yes ? QStringList{"A", "B", "D", "E"} : QStringList{"A", "B", "C", "D", "E"};
    QCOMPARE(registryNames(), left);
    QCOMPARE(list_->count(), left.size());
  }

  // The page really on the SDI output: it goes off air while it still
  // exists, then the output is switched off.
  void deletingThePageOnSdiTakesItOffAirFirst() {
    ZnSdi::VirtualCardConfig card;
    card.cards = QStringList{"Card A"};
    // The override must be in place before SelectDevice(0), so that device 0 is the virtual "Card
    // A".
    ZnSdi::VirtualCardConfig::SetOverride(card);
    QVERIFY(DeckLinkDeviceManager::instance()->SelectDevice(0));
    SDI_CG_Runner* sdi = SDI_CG_Runner::instance();
    ZnCG* page = registry()->GetCGInfoList().at(2).cg;
    sdi->Start(page);
    QCOMPARE(sdi->GetCurrentCG(), page);
    QStringList events;
    // Context object for both connections. It is declared after events, so it is destroyed first
    // and no lambda can run once events is gone.
    QObject scope;
    connect(page, &ZnCG::signalDataChanged, &scope, [&events, page](int level) {
      if (level & ZnCG_NS::CG_Update_SendStatus)
        events << QStringLiteral("send %1").arg(int(page->GetSend()));
    });
    // destroyed() comes from the QObject destructor, when the page part is already gone, so this
    // lambda must not touch the page.
    connect(page, &QObject::destroyed, &scope, [&events] { events << QStringLiteral("gone"); });
    ModalScript script;
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { clickLater(d->m_pYes); });
    emit list_->pageItem(2)->signalDelExhibitionPage(2);
    QVERIFY(script.finished());
    // Withdrawing the page has to be signalled while it can still be read. The exact list also
    // rules out a second status change.
    QCOMPARE(events, (QStringList{"send 0", "gone"}));
    QCOMPARE(sdi->GetCurrentCG(), nullptr);
    QVERIFY(!sdi->isRunning());
    const QStringList calls = ZnSdi::VirtualCardLog::instance().Calls();
    // value() gives an empty string for an empty log instead of asserting, so the comparison fails
    // cleanly.
    QCOMPARE(calls.value(calls.size() - 1), QStringLiteral("DisableVideoOutput() -> 0"));
    QCOMPARE(registryNames(), (QStringList{"A", "B", "D", "E"}));
  }

  void edgePressesAreLeftToTheWindow_data() {
    QTest::addColumn<int>("placedAt");  // the list's x in its parent
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("selects");
    QTest::newRow("middle") << 0 << 100 << true;
    // The list is 200 wide, so 197 is three pixels short of its right edge.
    QTest::newRow("right edge") << 0 << 197 << false;
    QTest::newRow("left edge") << 0 << 3 << false;
    // x counts from the list's own left edge, not the window's. With the list at 12, a press at 17
    // is still left to the window and one at 18 selects.
    QTest::newRow("left edge of a list placed 12 in") << 12 << 17 << false;
    QTest::newRow("past it") << 12 << 18 << true;
  }
  void edgePressesAreLeftToTheWindow() {
    QFETCH(int, placedAt);
    QFETCH(int, x);
    QFETCH(bool, selects);
    QWidget window;
    list_->setParent(&window);
    list_->move(placedAt, 0);
    // setParent() hides a widget, so the list needs its own show() before the window's.
    list_->show();
    // Declared after window, so it runs first, also when a check returns early. Otherwise the
    // window would delete the list as its child and list_ would delete it again.
    auto giveBack = qScopeGuard([this] { list_->setParent(nullptr); });
    window.resize(list_->width() + placedAt, list_->height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list_->setCurrentRow(0);
    // Mouse events go to the viewport, which the frame may shift, so x is mapped from the list.
    // The row rectangle is already in viewport coordinates.
    const QPoint at = list_->viewport()->mapFrom(list_.get(), QPoint(x, 0)) +
                      QPoint(0, list_->visualItemRect(list_->item(1)).center().y());
    QTest::mousePress(list_->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(list_->currentRow(), selects ? 1 : 0);
  }

  void keys() {
    list_->setCurrentRow(1);
    QSignalSpy paste(list_.get(), &ZnCGThumbnailListWidget::pastCg);
    ZnCGEditGlobalSetting::instance()->SetCopiedCGs({});
    // Copying stores the current page, B, in the edit settings. Ctrl+V only emits pastCg and
    // leaves the pasting to whoever listens.
    QTest::keyClick(list_.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ZnCGEditGlobalSetting::instance()->GetCopiedCGs().size(), 1);
    QCOMPARE(ZnCGEditGlobalSetting::instance()->GetCopiedCGs().first().value("CG_Name").toString(),
             QStringLiteral("B"));
    QTest::keyClick(list_.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(paste.count(), 1);
    QTest::keyClick(list_.get(), Qt::Key_Down);
    QTest::keyClick(list_.get(), Qt::Key_Up);
    QCOMPARE(list_->currentRow(), 1);
  }

 private:
  // A drop at that height, as the list receives it at the end of a drag.
  void drop(int y) {
    const QPoint at(list_->viewport()->width() / 2, y);
    // mimeData() hands ownership to the caller and the event only borrows it, so mime must outlive
    // event.
    std::unique_ptr<QMimeData> mime(
        list_->model()->mimeData(list_->selectionModel()->selectedIndexes()));
    QDropEvent event(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    // dropEvent() is reached through DropTarget, which makes it public. The cast holds because
    // init() creates a DropTarget.
    static_cast<DropTarget*>(list_.get())->dropEvent(&event);
  }

  std::unique_ptr<ZnCGThumbnailListWidget> list_;
};

QTEST_MAIN(tst_ZnCGThumbnailListWidget)
#include "tst_ZnCGThumbnailListWidget.moc"
