/*
 * Tests the list item of a page together with the two outputs it can send to: the network link,
 * played by a fake server, and SDI, played by a virtual card. openPage() puts a page in the
 * registry and the list makes its item. A test then uses the item's button, menu or name editor
 * and checks the page's send state, the item's look and what reached the output. Link, runner,
 * settings and registry are process-wide, so cleanup() puts them back after each test.
 */
#include "IpOutput/ZnCGTransClass.h"
#include "IpOutput/testsupport/ZnFakeCGServer.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "SDIOutput/DeckLinkDeviceManager.h"
#include "SDIOutput/SDI_CG_Runner.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "ZnWidget/ZnLinkSetDlg.h"
#include "library/ZnCGLineEditLabel.h"
#include "library/ZnCGThumbnailListWidget.h"
#include "library/ZnExhibitionPage.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnUIUtility/ZnComboBoxListView.h>
#include <platform/sdi/VirtualCardConfig.h>
#include <platform/testsupport/TestAppDir.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// Used for the pages, the output resolution and the server's login reply, so that all three agree.
const QSize kPageSize(320, 180);
const QString kNoOutput = QStringLiteral("请先连接输出目标!");

ZnCGTransClass* link() {
  return ZnCGTransClass::instance();
}

ZnCGEditGlobalSetting* settings() {
  return ZnCGEditGlobalSetting::instance();
}

// The thumbnail's "type" property tells the send state apart: "normal", "sendPVW" or "sendPGM".
QString look(ZnExhibitionPage* item) {
  return item->thumbnailLabel()->property("type").toString();
}

QString buttonText(ZnExhibitionPage* item) {
  return qobject_cast<QPushButton*>(item->sendButton())->text();
}

// Shows the item's send button as a user gets it: select, then hover.
QPushButton* hoveredButton(ZnExhibitionPage* item) {
  // Selecting must come first, since an item that isn't selected doesn't show its button on Enter.
  // The event is sent by hand, so the real pointer's position doesn't matter.
  item->SetSelected(true);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(item, &enter);
  return qobject_cast<QPushButton*>(item->sendButton());
}

// The entries of the item's context menu as "text:enabled", choosing the
// one named by choice (none when empty).
QStringList runMenu(ZnExhibitionPage* item, const QString& choice) {
  QStringList entries;
  // Queued before the menu is asked for, because the emit below returns only when the menu has
  // closed. The lambda runs inside that wait, so the locals it holds by reference are still alive.
  QTimer::singleShot(0, item, [&] {
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      entries << action->text() + (action->isEnabled() ? ":on" : ":off");
      if (action->text() == choice)
        chosen = action;
    }
    // A choice that matches no entry closes the menu like an empty one, and nothing is triggered.
    if (chosen)
      menu->setActiveAction(chosen), QTest::keyClick(menu, Qt::Key_Return);
    else
      menu->close();
  });
  emit item->customContextMenuRequested(QPoint(5, 5));
  return entries;
}

}  // namespace

class tst_ZnExhibitionPage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void sendsOverTheConnectedLinkAndShowsTheServersState();
  void withoutAnOutputNothingIsSent_data();
  void withoutAnOutputNothingIsSent();
  void sdiOutputSendsAndWithdrawsThePage();
  void menuOffersWhatTheSendStateAllows();
  void newItemOfAPageOnAirShowsNormal();
  void renameGoesThroughTheRegistry_data();
  void renameGoesThroughTheRegistry();
  void sendButtonShowsOnlyOnTheSelectedItem();
  void deleteEntryAsksTheList();

 private:
  ZnCG* openPage(const QString& name);
  ZnExhibitionPage* itemOf(ZnCG* page) const;
  bool connectThroughTheDialog();

  // A child of the test object, made once and cleared before each test.
  ZnMsgDlgAnswerer* answerer_ = nullptr;
  std::unique_ptr<ZnFakeCGServer> server_;
  std::unique_ptr<ZnCGThumbnailListWidget> list_;
};

void tst_ZnExhibitionPage::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(kPageSize);
  settings()->SetCGResolution(kPageSize);
  settings()->SetCGFps(25);
  ZnSdi::VirtualCardConfig card;
  card.cards = QStringList{QStringLiteral("Card A")};
  card.paced = false;
  ZnSdi::VirtualCardConfig::SetOverride(card);
  // Gives the link the real dialog for asking where to connect, which connectThroughTheDialog()
  // then fills in.
  ZnCGTransClass::SetConnectionDialog(&ZnLinkSetDlg::Ask);
  answerer_ = new ZnMsgDlgAnswerer(this);
}

void tst_ZnExhibitionPage::init() {
  server_ = std::make_unique<ZnFakeCGServer>();
  QVERIFY(server_->Listen());
  // Must be set before a test connects, as the login is answered with it.
  server_->SetLoginReply(ZnFakeCGServer::OkReply(kPageSize.width(), kPageSize.height()));
  answerer_->Clear();
  list_ = std::make_unique<ZnCGThumbnailListWidget>();
  list_->resize(220, 600);
  list_->show();
  // Mode 0 means no output is chosen. A network login changes it to 1, and the SDI test sets 2
  // itself.
  settings()->SetOutputMode(0);
}

void tst_ZnExhibitionPage::cleanup() {
  // The runner and the link let go first, while the pages they may be using are still registered.
  // The list outlives the pages so that it sees them removed, and the server goes last, after the
  // link is closed.
  SDI_CG_Runner::instance()->Stop(SDI_CG_Runner::instance()->GetCurrentCG());
  link()->CloseConnection();
  settings()->SetOutputMode(0);
  ZnCGManager::instance()->removeAll();
  list_.reset();
  server_.reset();
}

ZnCG* tst_ZnExhibitionPage::openPage(const QString& name) {
  ZnCG* page = ZnCG::createCg({1, 25, name});
  // The list already exists, so the insert also creates the item that itemOf() looks up. A null
  // page is returned without being registered.
  if (page)
    ZnCGManager::instance()->insert(CGInfo{page, nullptr, new QUndoStack});
  return page;
}

ZnExhibitionPage* tst_ZnExhibitionPage::itemOf(ZnCG* page) const {
  return list_->itemOf(page);
}

// The user's way: the link asks where to connect, the user fills the
// dialog and the server accepts the login.
bool tst_ZnExhibitionPage::connectThroughTheDialog() {
  bool filled = false;
  // Queued before ToggleConnect(), which keeps control while the dialog is open. The dialog can be
  // filled only from inside that call.
  QTimer::singleShot(0, this, [&] {
    QTRY_VERIFY(qobject_cast<ZnLinkSetDlg*>(QApplication::activeModalWidget()));
    auto* dialog = qobject_cast<ZnLinkSetDlg*>(QApplication::activeModalWidget());
    dialog->comboBox->setEditText(QStringLiteral("127.0.0.1"));
    dialog->m_PortEdit->setText(QString::number(server_->Port()));
    dialog->m_PwdEdit->setText(QStringLiteral("pw"));
    QTest::mouseClick(dialog->m_pConnectButton, Qt::LeftButton);
    filled = true;
  });
  link()->ToggleConnect();
  // If the dialog never came up, filled stays false and the 30 second wait for the login is
  // skipped.
  return filled && QTest::qWaitFor([] { return link()->IsLogin(); }, 30000);
}

void tst_ZnExhibitionPage::sendsOverTheConnectedLinkAndShowsTheServersState() {
  ZnCG* page = openPage(QStringLiteral("片头"));
  QVERIFY(page);
  ZnExhibitionPage* item = itemOf(page);
  QVERIFY(item);
  QVERIFY(connectThroughTheDialog());
  QCOMPARE(settings()->GetOutputMode(), 1);

  QPushButton* button = hoveredButton(item);
  QVERIFY(button->isVisible());
  QCOMPARE(button->text(), QStringLiteral("发布"));
  QTest::mouseClick(button, Qt::LeftButton);
  QTRY_VERIFY(server_->Commands().contains(QStringLiteral("init")));
  // The click only makes a request. Until the server reports a status the look stays normal,
  // though the button already offers to withdraw.
  QCOMPARE(page->GetSend(), ZnCG_NS::SendRequest);
  QCOMPARE(look(item), QStringLiteral("normal"));
  QCOMPARE(buttonText(item), QStringLiteral("取消发布"));

  const QString uuid = page->GetUUID().toString();
  struct Report {
    int status;
    const char* look;
  };
  // Server status 2 gives the "sendPVW" look and status 1 "sendPGM". The last report leaves the
  // page on air for the withdrawal below.
  for (const Report& report : {Report{2, "sendPVW"}, Report{1, "sendPGM"}}) {
    // The server names the page by its UUID, so the report must carry the one this page has.
    server_->Send(
        QJsonObject{{"cmd", "cgstatus"},
                    {"data", QJsonArray{QJsonObject{{"uuid", uuid}, {"status", report.status}}}}});
    QTRY_COMPARE(look(item), QString::fromLatin1(report.look));
  }

  // On air the same button withdraws.
  QTest::mouseClick(button, Qt::LeftButton);
  QTRY_VERIFY(server_->Commands().contains(QStringLiteral("delete")));
  // The look and the button text go back at once, without waiting for another report from the
  // server.
  QCOMPARE(look(item), QStringLiteral("normal"));
  QCOMPARE(buttonText(item), QStringLiteral("发布"));
  QCOMPARE(answerer_->Texts(), QStringList());
}

void tst_ZnExhibitionPage::withoutAnOutputNothingIsSent_data() {
  QTest::addColumn<QString>("how");
  // "button" stands for the send button. Any other value is taken as the text of the menu entry to
  // choose.
  QTest::newRow("send button") << "button";
  QTest::newRow("menu") << "发布";
}

void tst_ZnExhibitionPage::withoutAnOutputNothingIsSent() {
  QFETCH(QString, how);
  ZnCG* page = openPage(QStringLiteral("片头"));
  ZnExhibitionPage* item = itemOf(page);
  QVERIFY(item);
  if (how == "button")
    QTest::mouseClick(hoveredButton(item), Qt::LeftButton);
  else
    runMenu(item, how);
  // Exactly one message is expected, asking the user to connect an output first.
  QTRY_COMPARE(answerer_->Texts(), QStringList{kNoOutput});
  // The refusal must leave no trace: no send state, no page on the SDI runner and no connection to
  // the server.
  QCOMPARE(page->GetSend(), ZnCG_NS::SendNone);
  QVERIFY(!SDI_CG_Runner::instance()->GetCurrentCG());
  QCOMPARE(server_->Connections(), 0);
}

void tst_ZnExhibitionPage::sdiOutputSendsAndWithdrawsThePage() {
  // The card has to be selected before the page is sent, or there is no device to send it to.
  QVERIFY(DeckLinkDeviceManager::instance()->SelectDevice(0));
  settings()->SetOutputMode(2);
  ZnCG* page = openPage(QStringLiteral("字幕"));
  ZnExhibitionPage* item = itemOf(page);
  QVERIFY(item);
  QTest::mouseClick(hoveredButton(item), Qt::LeftButton);
  // Send type 4 stands for SDI output. No server report is involved, and the item goes straight to
  // "sendPGM".
  QTRY_COMPARE(page->GetSend(), ZnCG_NS::SendType(4));
  QTRY_COMPARE(look(item), QStringLiteral("sendPGM"));
  QCOMPARE(SDI_CG_Runner::instance()->GetCurrentCG(), page);

  // Withdrawing through the menu must have the same effect as the button: state, look and runner
  // are all cleared.
  runMenu(item, QStringLiteral("取消发布"));
  QTRY_COMPARE(page->GetSend(), ZnCG_NS::SendNone);
  QCOMPARE(look(item), QStringLiteral("normal"));
  QVERIFY(!SDI_CG_Runner::instance()->GetCurrentCG());
}

void tst_ZnExhibitionPage::menuOffersWhatTheSendStateAllows() {
  ZnCG* page = openPage(QStringLiteral("片头"));
  ZnExhibitionPage* item = itemOf(page);
  QVERIFY(item);
  // Rename, copy and delete stay enabled whether or not the page is sent.
  const QStringList always{"重命名:on", "复制:on", "删除:on"};
  QCOMPARE(runMenu(item, QString()),
           QStringList({"发布:on", "重新发布:off", "取消发布:off"}) + always);
  // Any entry that depends on the state flips: publish goes off, while publish again and withdraw
  // come on.
  page->SetSend(ZnCG_NS::SendType(2));
  QCOMPARE(runMenu(item, QString()),
           QStringList({"发布:off", "重新发布:on", "取消发布:on"}) + always);

  // Copy puts the page as the one copied page.
  settings()->SetCopiedCGs({});
  runMenu(item, QStringLiteral("复制"));
  QTRY_COMPARE(settings()->GetCopiedCGs().size(), 1);

  // Without a page no menu opens.
  ZnExhibitionPage unbound;
  bool opened = false;
  // If a menu did open, this would run while it was up and see the popup. Otherwise it runs in the
  // qWait() below and finds none.
  QTimer::singleShot(0, this, [&] { opened = QApplication::activePopupWidget() != nullptr; });
  emit unbound.customContextMenuRequested(QPoint(1, 1));
  QTest::qWait(0);
  QVERIFY(!opened);
}

void tst_ZnExhibitionPage::newItemOfAPageOnAirShowsNormal() {
  ZnCG* page = ZnCG::createCg({1, 25, QStringLiteral("片头")});
  QVERIFY(page);
  // Set before the page is registered, so no item exists yet to hear of the change.
  page->SetSend(ZnCG_NS::SendType(2));
  ZnCGManager::instance()->insert(CGInfo{page, nullptr, new QUndoStack});
  ZnExhibitionPage* item = itemOf(page);
  QVERIFY(item);
  QCOMPARE(look(item), QStringLiteral("normal"));
  QCOMPARE(buttonText(item), QStringLiteral("发布"));
  QCOMPARE(item->nameLabel()->text(), QStringLiteral("片头"));

  // From here the item exists and follows each change, so state 4 shows at once in its look and
  // button.
  page->SetSend(ZnCG_NS::SendType(4));
  QCOMPARE(look(item), QStringLiteral("sendPGM"));
  QCOMPARE(buttonText(item), QStringLiteral("取消发布"));
}

void tst_ZnExhibitionPage::renameGoesThroughTheRegistry_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("new name") << "天气"
                            << "天气";
  // An empty expectation is a marker here: the exact name is left open and only its form is
  // checked.
  QTest::newRow("taken name is made unique") << "字幕"
                                             << "";
  QTest::newRow("empty") << ""
                         << "片头";
  QTest::newRow("same") << "片头"
                        << "片头";
}

void tst_ZnExhibitionPage::renameGoesThroughTheRegistry() {
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  ZnCG* page = openPage(QStringLiteral("片头"));
  // Holds the name 字幕, so that renaming the first page to it meets a conflict.
  QVERIFY(openPage(QStringLiteral("字幕")));
  ZnExhibitionPage* item = itemOf(page);
  QTest::mouseDClick(item, Qt::LeftButton);
  QLineEdit* editor = item->nameEditLabel()->editor();
  QTRY_VERIFY(editor->isVisible());
  editor->setText(typed);
  QTest::keyClick(editor, Qt::Key_Return);
  // The unique name must start with the typed 字幕 but differ from it, whatever is added to it.
  if (shown.isEmpty()) {
    QVERIFY(page->GetCGName().startsWith(QStringLiteral("字幕")));
    QVERIFY(page->GetCGName() != QStringLiteral("字幕"));
  } else {
    QCOMPARE(page->GetCGName(), shown);
  }
  // The label must show the name the page ended up with, which can differ from what was typed.
  QCOMPARE(item->nameLabel()->text(), page->GetCGName());
}

void tst_ZnExhibitionPage::sendButtonShowsOnlyOnTheSelectedItem() {
  ZnExhibitionPage* item = itemOf(openPage(QStringLiteral("片头")));
  QWidget* button = item->sendButton();
  QEvent enter(QEvent::Enter);
  // Hovering alone must not show the button while the item isn't selected.
  QApplication::sendEvent(item, &enter);
  QVERIFY(!button->isVisible());
  item->SetSelected(true);
  // Enter is sent again after selecting, because the earlier one came while the item was not
  // selected.
  QApplication::sendEvent(item, &enter);
  QVERIFY(button->isVisible());
  // The graphics effect goes with the selection and not with the hover, so it is gone again after
  // deselecting.
  QVERIFY(item->graphicsEffect());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(item, &leave);
  QVERIFY(!button->isVisible());
  item->SetSelected(false);
  QApplication::sendEvent(item, &enter);
  QVERIFY(!button->isVisible());
  QVERIFY(!item->graphicsEffect());
}

void tst_ZnExhibitionPage::deleteEntryAsksTheList() {
  ZnCG* page = openPage(QStringLiteral("片头"));
  ZnExhibitionPage* item = itemOf(page);
  QSignalSpy asked(item, &ZnExhibitionPage::signalDelExhibitionPage);
  // Answers every question with no, so the page must still be listed at the end.
  answerer_->SetPolicy([](const QString&) { return false; });
  runMenu(item, QStringLiteral("删除"));
  QTRY_COMPARE(asked.size(), 1);
  // The item only passes on the index of its page. The question to the user and the deletion are
  // the list's part.
  QCOMPARE(asked.first().first().toInt(), page->GetCGIndex());
  QTRY_COMPARE(answerer_->Texts(), QStringList{QStringLiteral("确定删除该CG页吗?")});
  QCOMPARE(list_->count(), 1);
}

QTEST_MAIN(tst_ZnExhibitionPage)
#include "tst_ZnExhibitionPage.moc"
