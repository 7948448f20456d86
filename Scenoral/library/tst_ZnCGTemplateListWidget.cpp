/*
 * Tests the area that shows a template's pages as cards: loading, selecting by click with Ctrl or
 * Shift, and files that cannot be read. One template of seven pages is written once and then only
 * read, so tests build their own area and load it afresh. The reader that turns a file into a
 * document is set for the whole class before the first load. Selections are compared by page name,
 * in page order.
 */
#include "ZnOnair_Studio.h"
#include "library/ZnCGTemplateListWidget.h"
#include "library/ZnCGTemplatePage.h"
#include "library/testsupport/TemplateFixture.h"
#include "testsupport/ModalScript.h"

#include "dialogs/ZnMsgDlg.h"

#include <ZnLabel.h>
#include <platform/testsupport/TestAppDir.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList names(const std::vector<QVariant>& pages) {
  QStringList list;
  for (const QVariant& page : pages)
    list << page.toMap().value("CG_Name").toString();
  return list;
}

QStringList checkedNames(const ZnCGTemplateListWidget& area) {
  return names(area.selectedCgs());
}

void click(ZnCGTemplateListWidget& area, int card, Qt::KeyboardModifiers held = Qt::NoModifier) {
  // The area learns of Ctrl and Shift from their key presses.
  if (held & Qt::ControlModifier)
    QTest::keyPress(&area, Qt::Key_Control, Qt::ControlModifier);
  if (held & Qt::ShiftModifier)
    QTest::keyPress(&area, Qt::Key_Shift, Qt::ShiftModifier);
  QTest::mouseClick(area.cards().at(card), Qt::LeftButton, held);
  // Releasing the key matters as much as pressing it: the area would otherwise treat the next
  // plain click as one with Ctrl held.
  if (held & Qt::ControlModifier)
    QTest::keyRelease(&area, Qt::Key_Control, Qt::NoModifier);
  if (held & Qt::ShiftModifier)
    QTest::keyRelease(&area, Qt::Key_Shift, Qt::NoModifier);
}

}  // namespace

class tst_ZnCGTemplateListWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir({});
    QVERIFY(dir_.isValid());
    // The main window's reader, which says why a file cannot be opened.
    ZnCGTemplateListWidget::setDocumentReader([](const QString& path, QJsonObject& document) {
      return ZnOnair_Studio::ReadCGFileJson(path, document);
    });
    QList<TemplateFixture::Page> pages;
    for (const QString& name : {"p1", "p2", "p3", "p4", "p5", "p6"})
      pages << TemplateFixture::Page{name, QColor(Qt::blue)};
    // An invalid colour writes a page without a thumbnail, the seventh card.
    pages << TemplateFixture::Page{"bare", QColor()};
    QVERIFY(TemplateFixture::Write(dir_.filePath("six.zn"), pages));
  }

  void cardsShowThePages() {
    ZnCGTemplateListWidget area;
    area.load(dir_.filePath("six.zn"));
    const QList<ZnCGTemplatePage*> cards = area.cards();
    QCOMPARE(cards.size(), 7);
    QCOMPARE(cards.first()->name(), QStringLiteral("p1"));
    // 320 x 180 fits 160 x 90 exactly.
    QCOMPARE(cards.first()->pictureLabel()->size(), QSize(160, 90));
    // A page without a picture still gets its card, but the picture label takes no room.
    QCOMPARE(cards.last()->pictureLabel()->size(), QSize(0, 0));
    QVERIFY(area.selectedCgs().empty());
    // Loading again replaces the cards; if it appended them there would be 14.
    area.load(dir_.filePath("six.zn"));
    QCOMPARE(area.cards().size(), 7);
  }

  void clicksSelectCards() {
    ZnCGTemplateListWidget area;
    area.load(dir_.filePath("six.zn"));
    click(area, 1);
    QCOMPARE(checkedNames(area), (QStringList{"p2"}));
    // Card 1 was clicked before, so the range covers indexes 1 to 4, which are p2 to p5.
    click(area, 4, Qt::ShiftModifier);
    QCOMPARE(checkedNames(area), (QStringList{"p2", "p3", "p4", "p5"}));
    // Ctrl turns over one card and leaves the others: p3 was checked, so it drops out.
    click(area, 2, Qt::ControlModifier);
    QCOMPARE(checkedNames(area), (QStringList{"p2", "p4", "p5"}));
    QCOMPARE(area.cards().at(2)->property("type").toString(), QStringLiteral("hover"));
    // Shift extends from the last card clicked without Shift.
    click(area, 5, Qt::ShiftModifier);
    // The last click without Shift was the Ctrl click on index 2. It counts as the start even
    // though it unchecked its card, giving indexes 2 to 5. The range replaces the old selection,
    // so p2 goes.
    QCOMPARE(checkedNames(area), (QStringList{"p3", "p4", "p5", "p6"}));
    click(area, 0);
    QCOMPARE(checkedNames(area), (QStringList{"p1"}));
    // A plain click on the only checked card unchecks it and leaves nothing selected.
    click(area, 0);
    QCOMPARE(checkedNames(area), QStringList());
  }

  void shiftBeforeAnyClickSelectsOne() {
    ZnCGTemplateListWidget area;
    area.load(dir_.filePath("six.zn"));
    // Without an earlier click there is no start for a range, so the card is selected alone and
    // becomes the start itself. The next Shift click therefore runs from index 3 to 5.
    click(area, 3, Qt::ShiftModifier);
    QCOMPARE(checkedNames(area), (QStringList{"p4"}));
    click(area, 5, Qt::ShiftModifier);
    QCOMPARE(checkedNames(area), (QStringList{"p4", "p5", "p6"}));
  }

  void unreadableTemplateShowsNoCards_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "gone.zn"
                             << "CG文件不存在！";
    QTest::newRow("not a template") << "text.zn"
                                    << "打开失败\n\n文件格式不兼容,您可以联系客服获取帮助!";
  }
  void unreadableTemplateShowsNoCards() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    // Written for both rows although just one opens it; gone.zn is never created.
    QFile text(dir_.filePath("text.zn"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no template here");
    text.close();
    ZnCGTemplateListWidget area;
    // A good template comes first, so that zero cards at the end means the old ones were cleared
    // and not that there were none.
    area.load(dir_.filePath("six.zn"));
    ModalScript script;
    // The message box appears during the load and blocks it, so the script that presses its button
    // must be in place before.
    script.then<ZnMsgDlg>([](ZnMsgDlg* d) { d->m_pYes->click(); });
    area.load(dir_.filePath(file));
    QVERIFY(script.finished());
    // Comparing the whole list also proves that the user is told once and not twice.
    QCOMPARE(script.seen(), QStringList{"ZnMsgDlg: " + message});
    QCOMPARE(area.cards().size(), 0);
  }

 private:
  // Holds the files of all tests and deletes them when the test object goes.
  QTemporaryDir dir_;
};

QTEST_MAIN(tst_ZnCGTemplateListWidget)
#include "tst_ZnCGTemplateListWidget.moc"
