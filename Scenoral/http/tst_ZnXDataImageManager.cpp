/*
 * Checks the picture store behind the data tables: pictures go in under a table and column name,
 * come back by key, and are found or dropped through the cells that name them. Adding a picture
 * only stores it; a test links it to the table by appending a row whose cell holds the key, and
 * that link decides what the searches and table-wide removals see. The store is one object for the
 * whole run, while the table is made anew before each test.
 */
#include "core/ZnCGEditGlobalSetting.h"
#include "http/ZnXDataImageManager.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

namespace {

QPixmap filled(int w, int h) {
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::blue);
  return pixmap;
}

}  // namespace

class tst_ZnXDataImageManager : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
  }

  void init() {
    ZnTest::RemoveAllSources();
    table_ = ZnTest::AddSource(QStringLiteral("表"), QString(), XDataBlank);
    table_->columns = {{"name", "名称", 0}, {"pic", "图", 1}};
  }

  void keysAreFreshBracedUuids() {
    const QString first = store()->addImage("表", "图", filled(4, 4), QSize(30, 30));
    const QString second = store()->addImage("表", "图", filled(4, 4), QSize(30, 30));
    // The same pixels in the same column still get a key each.
    QVERIFY(first != second);
    for (const QString& key : {first, second}) {
      // 42 is the 38 characters of a braced uuid, 36 plus two braces, with "##" on either side;
      // mid(2, 38) cuts these marks off again.
      QCOMPARE(key.size(), 42);
      QVERIFY(key.startsWith("##{") && key.endsWith("}##"));
      QVERIFY(!QUuid(key.mid(2, 38)).isNull());
    }
  }

  // A stored record carries its PNG data, the centre alignment and a size:
  // the given one, else the column's first picture's, else its own.
  void storedSize_data() {
    QTest::addColumn<QSize>("given");
    QTest::addColumn<bool>("columnHasPicture");
    QTest::addColumn<QSize>("stored");
    QTest::newRow("given size") << QSize(30, 30) << true << QSize(30, 30);
    // Neither the argument nor the column offers a size, so the picture's own 12 x 7 is recorded.
    QTest::newRow("own size, empty column") << QSize(0, 0) << false << QSize(12, 7);
    // A zero width alone makes the given size count as none. The 50 x 40 recorded for the column's
    // first picture then wins, not that picture's 3 x 3 pixels.
    QTest::newRow("column's first picture") << QSize(0, 5) << true << QSize(50, 40);
  }
  void storedSize() {
    QFETCH(QSize, given);
    QFETCH(bool, columnHasPicture);
    QFETCH(QSize, stored);
    if (columnHasPicture) {
      const QString first = store()->addImage("表", "图", filled(3, 3), QSize(50, 40));
      table_->rows.append({{0, "文字"}, {1, first}});
    }
    const QString key = store()->addImage("表", "图", filled(12, 7), given);
    ZnCG_NS::ImageInfo info;
    QVERIFY(store()->getImage(key, info));
    QCOMPARE(QSize(info.width, info.height), stored);
    QCOMPARE(info.alignment, 4);
    // The size is recorded beside the picture, not applied to it: pixmap and PNG data keep 12 x 7
    // whichever size was stored.
    QCOMPARE(info.pixmap.size(), QSize(12, 7));
    QImage decoded;
    QVERIFY(decoded.loadFromData(QByteArray::fromBase64(info.data.toLatin1()), "PNG"));
    QCOMPARE(decoded.size(), QSize(12, 7));
  }

  // The first row whose cell names a stored picture answers.
  void findImageSkipsTextCells() {
    const QString key = store()->addImage("表", "图", filled(5, 5), QSize(20, 21));
    table_->rows.append({{0, "a"}, {1, "just text"}});
    table_->rows.append({{0, "b"}, {1, key}});
    ZnCG_NS::ImageInfo info;
    QVERIFY(store()->findImage("表", "图", info));
    QCOMPARE(QSize(info.width, info.height), QSize(20, 21));
    QVERIFY(!store()->findImage("表", "名称", info));
    QVERIFY(!store()->findImage("其他表", "图", info));
  }

  void getImagesByCellText() {
    const QString a = store()->addImage("表", "图", filled(5, 5), QSize(30, 30));
    const QString b = store()->addImage("表", "图", filled(6, 6), QSize(30, 30));
    table_->rows.append({{0, "x"}, {1, a}});
    table_->rows.append({{0, "y"}, {1, b}});
    table_->rows.append({{0, "z"}, {1, a}});
    const auto images = store()->getImages("表", {"名称", "图"});
    // Three cells name two pictures; the result is keyed by cell text, so a repeated key counts
    // once.
    QCOMPARE(int(images.size()), 2);
    QCOMPARE(images.at(b).pixmap.size(), QSize(6, 6));
    QVERIFY(store()->getImages("表", {"名称"}).empty());
    QVERIFY(store()->getImages("无此表", {"图"}).empty());
  }

  void removalAndSignals() {
    const QString a = store()->addImage("表", "图", filled(5, 5), QSize(30, 30));
    const QString kept = store()->addImage("表", "图", filled(5, 5), QSize(30, 30));
    table_->rows.append({{0, "x"}, {1, a}});
    QSignalSpy updates(store(), &ZnXDataImageManager::update);
    // Removal goes by the cells: a row names the first picture, which is dropped, while the second
    // stands in no cell and stays. No update is sent for it.
    store()->removeTableImages("表");
    QCOMPARE(updates.count(), 0);
    ZnCG_NS::ImageInfo info;
    QVERIFY(!store()->getImage(a, info));
    QVERIFY(store()->getImage(kept, info));
    // An update is sent even though no picture is stored under this key.
    store()->removeImage(QStringLiteral("##{not-stored}##"));
    QCOMPARE(updates.count(), 1);
    store()->setImage("表", "图", kept, ZnXDataImageManager::makeImageInfo(filled(2, 2), 1));
    QCOMPARE(updates.count(), 2);
  }

  // A table of text columns names no picture, even where a cell's text is a
  // key: replacing it leaves the other tables' pictures alone.
  void textTableNamesNoPicture() {
    const QString a = store()->addImage("表", "图", filled(5, 5), QSize(30, 30));
    table_->rows.append({{0, "x"}, {1, a}});
    STRU_XDATA_WIDGET_INFO* text = ZnTest::AddSource(QStringLiteral("文字"), QString(), XDataBlank);
    text->columns = {{"name", "名称", 0}, {"note", "备注", 0}};
    // The key stands in a column of kind 0, so removing this table's pictures must pass it by; the
    // later removal through the picture column drops the very same key.
    text->rows.append({{0, a}, {1, "y"}});
    store()->removeTableImages("文字");
    ZnCG_NS::ImageInfo info;
    QVERIFY(store()->getImage(a, info));
    store()->removeTableImages("表");
    QVERIFY(!store()->getImage(a, info));
  }

 private:
  static ZnXDataImageManager* store() { return ZnXDataImageManager::instance(); }
  STRU_XDATA_WIDGET_INFO* table_ = nullptr;
};

QTEST_MAIN(tst_ZnXDataImageManager)
#include "tst_ZnXDataImageManager.moc"
