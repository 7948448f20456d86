/*
 * Drives the subtitle tool from typed or imported lines to the pictures it sends and previews. A
 * fake server on the local machine records what arrives, and an answerer collects the message
 * texts, so a case can tell a sent subtitle from a refused one. Pictures are read back from JSON,
 * either from the message sent or from the dialog's word layer. Each case gets a new server and a
 * dialog with its own page, which must be attached before lines are sent or previewed.
 */
#include "IpOutput/ZnCGTransClass.h"
#include "IpOutput/testsupport/ZnFakeCGServer.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnEasySubtitlesDlg.h"
#include "ZnWidget/ZnPreseeDlg.h"
#include "ZnWidget/ZnSubtitleFile.h"
#include "ZnWidget/ZnSubtitlesSetDlg.h"
#include "canvas/ZnCGPreviewWidget.h"
#include "library/ZnListWidget.h"
#include "testsupport/ModalScript.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/render_system/RenderSystem.h>
#include <ZnCG/testsupport/ImageChecks.h>
#include <platform/testsupport/TestAppDir.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Shared by both global settings, the server's login reply and the expected preview size, which
// have to agree.
const QSize kPageSize(640, 360);
const QString kNothingChosen = QStringLiteral("发送内容为空，请选择发送内容.");

// One connection object serves the whole process, which is why cleanup() has to close it between
// cases.
ZnCGTransClass* link() {
  return ZnCGTransClass::instance();
}

// The subtitle picture anywhere in a page's JSON.
QImage subtitlePicture(const QJsonValue& value) {
  // Searches depth first through arrays and objects and returns the first picture that loads.
  // Values that are neither hold nothing to search and give a null image, as does a tree without a
  // picture.
  if (value.isArray()) {
    for (const QJsonValue& element : value.toArray()) {
      const QImage found = subtitlePicture(element);
      if (!found.isNull())
        return found;
    }
  }
  if (!value.isObject())
    return QImage();
  const QJsonObject object = value.toObject();
  const QJsonValue picture = object.value(QStringLiteral("easy_sub_word_image"));
  // The string carries the PNG bytes one per Latin-1 character, so they are decoded directly. If
  // the key is there but the bytes do not load, the search of this object ends with a null image.
  if (picture.isString())
    return QImage::fromData(picture.toString().toLatin1(), "PNG");
  for (const QJsonValue& member : object) {
    const QImage found = subtitlePicture(member);
    if (!found.isNull())
      return found;
  }
  return QImage();
}

// Reads the layer through the same JSON form as a sent message, so both kinds of picture are found
// in one way.
QImage layerPicture(ZnCGWord* layer) {
  return subtitlePicture(layer->ObjectToJson());
}

QStringList lineTexts(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i)
    texts << list->item(i)->text();
  return texts;
}

}  // namespace

class tst_ZnEasySubtitlesDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void sendsEachLineOfAFileInOrder();
  void refusedFilesAddAndSendNothing_data();
  void refusedFilesAddAndSendNothing();
  void subtitlesThatCannotBeSentAreRefused_data();
  void subtitlesThatCannotBeSentAreRefused();
  void reversedLinesAndEmptyLines();
  void previewRunsUntilItsWindowCloses();
  void previewWidgetPlaysThePrivatePage();
  void attachKeepsTheFirstPageAndDetachHandsItBack();

 private:
  void importFile(const QString& path);
  QString writeFile(const QString& name, const QByteArray& bytes);

  QTemporaryDir files_;
  // Collects the texts of the message boxes, read through Texts(). It lives as long as the test
  // object, so init() clears it.
  ZnMsgDlgAnswerer* answerer_ = nullptr;
  std::unique_ptr<ZnFakeCGServer> server_;
  std::unique_ptr<ZnEasySubtitlesDlg> dialog_;
};

void tst_ZnEasySubtitlesDlg::initTestCase() {
  ZnTest::PrepareAppDir();
  QVERIFY(files_.isValid());
  // The size is set in both settings objects.
  ZnCGGlobalSetting::instance().setCGFileSize(kPageSize);
  ZnCGEditGlobalSetting::instance()->SetCGResolution(kPageSize);
  ZnCGEditGlobalSetting::instance()->SetCGFps(25);
  answerer_ = new ZnMsgDlgAnswerer(this);
}

// The server listens and knows its login reply before a case can connect. No connection is made
// here, so cases that must send nothing can expect Connections() to be 0.
void tst_ZnEasySubtitlesDlg::init() {
  server_ = std::make_unique<ZnFakeCGServer>();
  QVERIFY(server_->Listen());
  server_->SetLoginReply(ZnFakeCGServer::OkReply(kPageSize.width(), kPageSize.height()));
  answerer_->Clear();
  dialog_ = std::make_unique<ZnEasySubtitlesDlg>();
  ZnCG* page = ZnCG::createCg({10001, 25, QStringLiteral("简单字幕")});
  QVERIFY(page);
  // From here on the page is left to the dialog; nothing in cleanup() deletes it separately.
  // attachKeepsTheFirstPageAndDetachHandsItBack shows how it is taken back.
  dialog_->AttachCG(page);
  dialog_->show();
}

// The connection is closed first, then the dialog goes, and the server last, so that the other end
// still exists while the dialog is torn down.
void tst_ZnEasySubtitlesDlg::cleanup() {
  link()->CloseConnection();
  dialog_.reset();
  server_.reset();
}

QString tst_ZnEasySubtitlesDlg::writeFile(const QString& name, const QByteArray& bytes) {
  const QString path = files_.filePath(name);
  QFile file(path);
  // A file that cannot be opened or is written short gives a null path instead of a partial file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    return QString();
  return path;
}

// Through the file dialog, as the user picks the file.
void tst_ZnEasySubtitlesDlg::importFile(const QString& path) {
  // The script has to be set up before the click, because the click does not return until the
  // modal file dialog has closed.
  ModalScript script;
  script.then<QFileDialog>([path](QFileDialog* d) {
    // This is the object name of the name field in Qt's own file dialog. Return in that field
    // accepts the path as typed.
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
  });
  QTest::mouseClick(dialog_->m_pInsertTxtButton, Qt::LeftButton);
  // Fails if the file dialog did not come up, in which case nothing would have been imported.
  QVERIFY(script.finished());
}

void tst_ZnEasySubtitlesDlg::sendsEachLineOfAFileInOrder() {
  link()->Connect(QStringLiteral("127.0.0.1"), QStringLiteral("pw"), server_->Port());
  // The login finishes in the background, so the case waits for it, up to 30 seconds, before it
  // sends.
  QTRY_VERIFY_WITH_TIMEOUT(link()->IsLogin(), 30000);
  QVERIFY(dialog_->isConnected());

  // One, five and three characters: the lengths neither rise nor fall steadily, so the picture
  // widths reveal a wrong order.
  const QStringList lines{QStringLiteral("一"), QStringLiteral("一二三四五"),
                          QStringLiteral("一二三")};
  // Written as GBK with CRLF line ends. The line end after the last line must not add a fourth,
  // empty entry to the list.
  const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(lines.join("\r\n") + "\r\n");
  importFile(writeFile(QStringLiteral("news.txt"), gbk));
  QCOMPARE(lineTexts(dialog_->m_pShowArea), lines);

  QList<int> widths;
  for (int row = 0; row < lines.size(); ++row) {
    dialog_->m_pShowArea->setCurrentRow(row);
    QTest::mouseClick(dialog_->m_pSendButton, Qt::LeftButton);
    // Waiting for exactly row + 1 "init" commands ensures that the last message read below belongs
    // to this row and not to the one before.
    QTRY_COMPARE(server_->Commands().count(QStringLiteral("init")), row + 1);
    const QImage sent = subtitlePicture(server_->Messages().last().message);
    QVERIFY(!sent.isNull());
    widths << sent.width();
  }
  // One, five and three characters: the pictures came in the file's order.
  QVERIFY(widths[0] < widths[2]);
  QVERIFY(widths[2] < widths[1]);
  QCOMPARE(dialog_->page()->GetSend(), ZnCG_NS::SendRequest);

  QTest::mouseClick(dialog_->m_pCancleButton, Qt::LeftButton);
  // Cancelling takes the subtitle off the server again, seen as a "delete" command.
  QTRY_VERIFY(server_->Commands().contains(QStringLiteral("delete")));
  QCOMPARE(answerer_->Texts(), QStringList());
  // The tool's page stays out of the compositor.
  QCOMPARE(ZnCG_NS::RenderSystem::Instance()->RenderCount(), 0);
}

void tst_ZnEasySubtitlesDlg::refusedFilesAddAndSendNothing_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("result");
  // The length 16 is given because the bytes contain zeros; without it the array would end at the
  // first one, after 8 bytes.
  QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                          << int(ZnSubtitleFile::NotText);
  // 0x81 cannot start a UTF-8 character, and as a GBK lead byte it cannot be followed by 0x20, so
  // neither encoding fits.
  QTest::newRow("unknown encoding")
      << QByteArray("\x81\x20\xFF\xFF") << int(ZnSubtitleFile::UnknownEncoding);
  // One byte over the limit, the smallest size that is refused.
  QTest::newRow("huge") << QByteArray(int(ZnSubtitleFile::kMaxBytes) + 1, 'a')
                        << int(ZnSubtitleFile::TooLarge);
}

void tst_ZnEasySubtitlesDlg::refusedFilesAddAndSendNothing() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, result);
  // A line already in the list shows that a refused file leaves earlier entries alone as well as
  // adding none.
  dialog_->m_pContent->setPlainText(QStringLiteral("已有"));
  QTest::mouseClick(dialog_->m_pInsert, Qt::LeftButton);
  importFile(writeFile(QStringLiteral("refused.txt"), bytes));
  QTRY_COMPARE(answerer_->Texts(),
               QStringList{ZnSubtitleFile::ErrorText(ZnSubtitleFile::Result(result))});
  QCOMPARE(lineTexts(dialog_->m_pShowArea), QStringList{QStringLiteral("已有")});
  QCOMPARE(server_->Connections(), 0);
}

void tst_ZnEasySubtitlesDlg::subtitlesThatCannotBeSentAreRefused_data() {
  QTest::addColumn<QString>("line");  // empty: nothing selected
  QTest::addColumn<QString>("message");
  QTest::newRow("nothing chosen") << QString() << kNothingChosen;
  // A single line of 1200 wide characters breaks the width limit and not the height limit; the
  // next row does the reverse with 900 short lines.
  QTest::newRow("too wide") << QString(1200, QChar(0x6D4B))
                            << QStringLiteral("选中文字的宽度超出限制,请删减后重试!");
  QTest::newRow("too high") << QStringLiteral("测\n").repeated(900)
                            << QStringLiteral("选中文字的高度超出限制,请删减后重试!");
  // Both limits are broken, yet one message is expected, the one about the width, so the width
  // takes precedence.
  QTest::newRow("too wide and too high")
      << (QString(1200, QChar(0x6D4B)) + QStringLiteral("\n测").repeated(900))
      << QStringLiteral("选中文字的宽度超出限制,请删减后重试!");
}

void tst_ZnEasySubtitlesDlg::subtitlesThatCannotBeSentAreRefused() {
  QFETCH(QString, line);
  QFETCH(QString, message);
  // With an empty line nothing is inserted, so the list stays empty and no row is current.
  if (!line.isEmpty()) {
    dialog_->m_pContent->setPlainText(line);
    QTest::mouseClick(dialog_->m_pInsert, Qt::LeftButton);
    dialog_->m_pShowArea->setCurrentRow(0);
  }
  // Kept for comparison: a refused subtitle must not have replaced the picture in the layer.
  const QImage before = layerPicture(dialog_->wordLayer());
  // Sending and previewing must refuse alike. The texts are cleared for each button, so exactly
  // one message per click is required.
  for (QPushButton* button : {dialog_->m_pSendButton, dialog_->m_pPreSee}) {
    answerer_->Clear();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(answerer_->Texts(), QStringList{message});
  }
  QVERIFY(!dialog_->isPreviewing());
  QCOMPARE(layerPicture(dialog_->wordLayer()), before);
  QCOMPARE(server_->Connections(), 0);
}

void tst_ZnEasySubtitlesDlg::reversedLinesAndEmptyLines() {
  // Two lines chosen; the first holds two text lines.
  dialog_->m_pContent->setPlainText(QStringLiteral("ab\ncd"));
  QTest::mouseClick(dialog_->m_pInsert, Qt::LeftButton);
  // Inserting empties the box, which is why the second click below inserts an empty line.
  QVERIFY(dialog_->m_pContent->toPlainText().isEmpty());
  QTest::mouseClick(dialog_->m_pInsert, Qt::LeftButton);  // empty box: an empty line
  QCOMPARE(lineTexts(dialog_->m_pShowArea), QStringList({"ab\ncd", ""}));

  dialog_->m_pShowArea->setCurrentRow(1);
  QVERIFY(dialog_->PrepareSubtitle());
  const QImage empty = layerPicture(dialog_->wordLayer());

  dialog_->m_pShowArea->setCurrentRow(0);
  QVERIFY(dialog_->PrepareSubtitle());
  const QImage forward = layerPicture(dialog_->wordLayer());
  // The empty line: a space wide and one text line high, half of two lines.
  QVERIFY(empty.width() > 0);
  QVERIFY(empty.width() < forward.width());
  // Equal line heights make the two-line picture exactly twice as high as the empty line's, so an
  // empty subtitle still takes up one full line.
  QCOMPARE(forward.height(), 2 * empty.height());
  // Reversal works within each text line and keeps the order of the lines: "ab" over "cd" becomes
  // "ba" over "dc", not "dc" over "ba".
  dialog_->settingsDialog()->m_uiReverse->setChecked(true);
  QVERIFY(dialog_->PrepareSubtitle());
  const QImage reversed = layerPicture(dialog_->wordLayer());
  QCOMPARE(reversed.size(), forward.size());
  QVERIFY(reversed != forward);
  // "ba" over "dc" is what the settings' own rendering of that text gives.
  QVERIFY(dialog_->RenderSubtitleImage(QStringLiteral("ba\ndc")));
  // The reverse box is still checked here, yet "ba\ndc" is drawn as given. The reversal therefore
  // belongs to PrepareSubtitle and not to RenderSubtitleImage.
  QCOMPARE(layerPicture(dialog_->wordLayer()), reversed);
}

void tst_ZnEasySubtitlesDlg::previewRunsUntilItsWindowCloses() {
  dialog_->m_pContent->setPlainText(QStringLiteral("预览字幕"));
  QTest::mouseClick(dialog_->m_pInsert, Qt::LeftButton);
  dialog_->m_pShowArea->setCurrentRow(0);
  ZnPreseeDlg* window = dialog_->preseeDialog();
  QSignalSpy closed(window, &ZnPreseeDlg::signalPreseeClose);
  // The second round shows that a closed preview can be started again, and it closes with Escape
  // where the first used the button.
  for (int round = 0; round < 2; ++round) {
    QTest::mouseClick(dialog_->m_pPreSee, Qt::LeftButton);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(dialog_->isPreviewing());
    // The window adds 2 pixels to the width and 40 to the height around the page: 642 x 400 for
    // 640 x 360.
    QCOMPARE(window->size(), QSize(kPageSize.width() + 2, kPageSize.height() + 40));
    QCOMPARE(window->GetPreseeWidget()->size(), kPageSize);
    // The tick moves off 0 once the page is really playing, not merely shown.
    QTRY_VERIFY(dialog_->page()->GetCurTick() > 0);
    if (round == 0)
      QTest::mouseClick(window->m_pClose, Qt::LeftButton);
    else
      QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!window->isVisible());
    // The spy lives through both rounds, so each way of closing must add exactly one signal.
    QCOMPARE(closed.size(), round + 1);
    QVERIFY(!dialog_->isPreviewing());
  }
  QCOMPARE(ZnCG_NS::RenderSystem::Instance()->RenderCount(), 0);
}

// The preview widget shows the tool's page as the timer plays it: a slow
// horizontal flight along y 180 from x 150 towards x 550.
void tst_ZnEasySubtitlesDlg::previewWidgetPlaysThePrivatePage() {
  dialog_->m_pContent->setPlainText(QStringLiteral("Flight"));
  QTest::mouseClick(dialog_->m_pInsert, Qt::LeftButton);
  dialog_->m_pShowArea->setCurrentRow(0);
  ZnSubtitlesSetDlg* settings = dialog_->settingsDialog();
  // The effect and its positions are entered before the preview button is clicked, so that the
  // page starts with them.
  settings->m_fxBox->setCurrentIndex(settings->m_fxBox->findText(QStringLiteral("水平飞行")));
  settings->m_pXPoslineEdit->setText(QStringLiteral("550"));
  settings->m_pYPoslineEdit->setText(QStringLiteral("180"));
  settings->m_uiStartXPoslineEdit->setText(QStringLiteral("150"));
  settings->m_uiDur->setText(QStringLiteral("60"));

  ZnCGPreviewWidget* preview = dialog_->previewWidget();
  ZnPreseeDlg* window = dialog_->preseeDialog();
  QVERIFY(window->isAncestorOf(preview));
  QTest::mouseClick(dialog_->m_pPreSee, Qt::LeftButton);
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCOMPARE(preview->previewSize(), kPageSize);
  // The first frames may be empty, so the case waits until something is drawn before it measures a
  // position.
  QTRY_VERIFY(!ZnCGTest::inkBounds(preview->grabComposed()).isEmpty());
  const QRect first = ZnCGTest::inkBounds(preview->grabComposed());
  QVERIFY2(first.top() < 180 && first.bottom() > 180, "the subtitle flies along its end y");
  // The flight ends at x 550, so a centre left of 500 shows that the subtitle has not jumped
  // straight to its end.
  QVERIFY2(first.center().x() < 500, "the flight starts near its start x");
  // Compared with the first grab rather than a fixed x, since how far the subtitle gets depends on
  // timing.
  QTRY_VERIFY(ZnCGTest::inkBounds(preview->grabComposed()).left() > first.left());

  QTest::mouseClick(window->m_pClose, Qt::LeftButton);
  QTRY_VERIFY(!window->isVisible());
  QVERIFY(!dialog_->isPreviewing());
  // The widget lets go of the page's output; the page never was the compositor's.
  QVERIFY(preview->grabComposed().isNull());
  QCOMPARE(ZnCG_NS::RenderSystem::Instance()->RenderCount(), 0);
}

void tst_ZnEasySubtitlesDlg::attachKeepsTheFirstPageAndDetachHandsItBack() {
  ZnCG* first = dialog_->page();
  // Owned by the test, because the dialog already has a page and does not take this one.
  std::unique_ptr<ZnCG> second(ZnCG::createCg({10001, 25, QStringLiteral("简单字幕")}));
  dialog_->AttachCG(second.get());
  QCOMPARE(dialog_->page(), first);
  // Attaching gave the page a single layer, the word layer that the pictures are drawn into.
  QCOMPARE(first->GetItemList().size(), 1);
  QCOMPARE(dialog_->wordLayer(), first->GetItemList().first());
  QCOMPARE(dialog_->wordLayer()->GetLayerName(), QStringLiteral("easysubtitle_word_layer"));
  QVERIFY(dialog_->settingsDialog());

  // Detaching hands ownership to the caller, so the page is put into a unique_ptr at once.
  std::unique_ptr<ZnCG> back(dialog_->DetachCG());
  QCOMPARE(back.get(), first);
  QVERIFY(!dialog_->HasCG());
  // The settings dialog goes with the page, and a second detach has nothing to return and gives
  // null. Code that holds the settings pointer must not use it past a detach.
  QVERIFY(!dialog_->settingsDialog());
  QCOMPARE(dialog_->DetachCG(), nullptr);
}

QTEST_MAIN(tst_ZnEasySubtitlesDlg)
#include "tst_ZnEasySubtitlesDlg.moc"
