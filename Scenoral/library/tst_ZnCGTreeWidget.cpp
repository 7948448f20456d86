/*
 * Tests the template tree against real files in the application's example folder, which is set up
 * afresh before each test. A test first arranges the files and then builds its own tree, which has
 * its rows as soon as it is constructed. Imports, renames and deletes go through the tree, and the
 * checks compare its rows with the files on disk. Templates in the user category can be changed,
 * while those in other categories are built in and must stay.
 */
#include "library/ZnCGLineEditLabel.h"
#include "library/ZnCGListWidgetItem.h"
#include "library/ZnCGListWidgetTitle.h"
#include "library/ZnCGTreeWidget.h"
#include "library/testsupport/TemplateFixture.h"

#include <ZnGrayButton.h>
#include <platform/AppDir.h>
#include <platform/testsupport/TestAppDir.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The category that receives imports, and the one whose templates can be renamed and deleted.
const QString kUser = QStringLiteral("自定义");

QString exampleDir() {
  return ZnPlatform::AppFilePath(QStringLiteral("example"));
}

// Category -> template names, as the tree shows them.
QMap<QString, QStringList> shown(const ZnCGTreeWidget& tree) {
  // The map sorts by category name, so comparing its keys says nothing about the order of rows in
  // the tree.
  QMap<QString, QStringList> rows;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    QTreeWidgetItem* category = tree.topLevelItem(i);
    auto* header = qobject_cast<ZnCGListWidgetTitle*>(tree.itemWidget(category, 0));
    QStringList names;
    for (int j = 0; j < category->childCount(); ++j)
      names << tree.templateOf(category->child(j))->text();
    rows.insert(header->text(), names);
  }
  return rows;
}

QStringList filesIn(const QString& category) {
  QStringList names = QDir(exampleDir() + "/" + category).entryList(QDir::Files, QDir::Name);
  return names;
}

QTreeWidgetItem* rowNamed(const ZnCGTreeWidget& tree, const QString& name) {
  // The iterator takes only a non-const tree, hence the cast. Nothing is changed through it.
  for (QTreeWidgetItemIterator it(const_cast<ZnCGTreeWidget*>(&tree)); *it; ++it) {
    // Category rows have no template and give null, so they are passed over. If two categories
    // hold the same name, the first one met is returned.
    ZnCGListWidgetItem* item = tree.templateOf(*it);
    if (item && item->text() == name)
      return *it;
  }
  return nullptr;
}

// Renames as the user does: double click on the name, type, Return.
void typeNewName(ZnCGListWidgetItem* item, const QString& name) {
  ZnCGLineEditLabel* label = item->nameLabel();
  QTest::mouseDClick(label, Qt::LeftButton);
  QLineEdit* editor = label->editor();
  // The old name is cleared with a key press, so an empty new name really leaves the field empty.
  // The new one is typed key by key, so refused characters and the length limit act as they do for
  // a user.
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, name);
  QTest::keyClick(editor, Qt::Key_Return);
}

}  // namespace

class tst_ZnCGTreeWidget : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ZnTest::PrepareAppDir({});
    QVERIFY(TemplateFixture::WriteCategory(exampleDir(), "新闻", {"headline", "ticker"}));
    // Both "a" and its first copy name are taken from the start, so the next free name for "a" is
    // "a - 副本 (2)".
    QVERIFY(TemplateFixture::WriteCategory(exampleDir(), kUser, {"mine", "a", "a - 副本"}));
    QVERIFY(QDir().mkpath(exampleDir() + "/empty"));
  }

  void listsTemplateFilesByCategory() {
    // A file that is not a template must not become a row: 新闻 still lists only headline and
    // ticker.
    QFile stray(exampleDir() + "/新闻/notes.txt");
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    ZnCGTreeWidget tree;
    const QMap<QString, QStringList> rows = shown(tree);
    QCOMPARE(rows.keys(), (QStringList{"empty", "新闻", kUser}));
    // Compared as sets, because the order inside a category is not part of this test.
    QCOMPARE(QSet<QString>(rows["新闻"].begin(), rows["新闻"].end()),
             (QSet<QString>{"headline", "ticker"}));
    QCOMPARE(rows[kUser].size(), 3);
    // The type follows from the category: ticker in 新闻 is built in, mine in the user category is
    // the user's.
    QCOMPARE(tree.templateOf(rowNamed(tree, "ticker"))->type(),
             int(ZnCGListWidgetItem::BuiltInTemplate));
    QCOMPARE(tree.templateOf(rowNamed(tree, "mine"))->type(),
             int(ZnCGListWidgetItem::UserTemplate));
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
      QVERIFY(tree.topLevelItem(i)->isExpanded());
  }

  void firstShowSelectsFirstTemplate() {
    ZnCGTreeWidget tree;
    QSignalSpy clicked(&tree, &ZnCGTreeWidget::itemClicked_s);
    tree.show();
    // The choice may be made after show() returns, so the signal is waited for.
    QTRY_COMPARE(clicked.count(), 1);
    QTreeWidgetItem* current = tree.currentItem();
    QCOMPARE(current, current->parent()->child(0));
    // Any category above the chosen one must be empty, so "first template" means the first in the
    // whole tree, with empty categories skipped.
    for (int i = 0; tree.topLevelItem(i) != current->parent(); ++i)
      QCOMPARE(tree.topLevelItem(i)->childCount(), 0);
    QVERIFY(tree.templateOf(current)->isChecked());
    QCOMPARE(clicked.at(0).at(0).toString(), tree.categoryOf(current));
    // Only the first show chooses.
    tree.hide();
    // Puts the current row on a category, so a second automatic choice would be noticed.
    tree.setCurrentItem(tree.topLevelItem(0));
    tree.show();
    QCOMPARE(tree.currentItem(), tree.topLevelItem(0));
  }

  void importGivesUniqueCopyNames_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("stored");
    QTest::newRow("new name") << "fresh.zn"
                              << "fresh";
    // "a" and "a - 副本" both exist, so the number starts at 2.
    QTest::newRow("taken twice over") << "a.zn"
                                      << "a - 副本 (2)";
    // Only the last extension is cut off, so the inner dot stays in the name.
    QTest::newRow("dot before the extension") << "news.final.zn"
                                              << "news.final";
  }
  void importGivesUniqueCopyNames() {
    QFETCH(QString, fileName);
    QFETCH(QString, stored);
    QTemporaryDir outside;
    const QString source = outside.filePath(fileName);
    QVERIFY(TemplateFixture::Write(source, {{"p", Qt::red}}));
    ZnCGTreeWidget tree;
    QSignalSpy clicked(&tree, &ZnCGTreeWidget::itemClicked_s);
    tree.importTemplate(source);
    QVERIFY(QFile::exists(tree.templatePath(kUser, stored)));
    QCOMPARE(tree.templateOf(tree.currentItem())->text(), stored);
    // The signal carries the category first and then the stored name, not the name of the imported
    // file.
    QCOMPARE(clicked.last(), (QList<QVariant>{kUser, stored}));
    QVERIFY(shown(tree)[kUser].contains(stored));
  }

  void importNumbersOnFromTheThirdCopy() {
    // Adds to the files from init(), so "a", its copy and copy (2) are all taken and the import
    // must go on to 3.
    QVERIFY(TemplateFixture::WriteCategory(exampleDir(), kUser, {"a - 副本 (2)"}));
    QTemporaryDir outside;
    QVERIFY(TemplateFixture::Write(outside.filePath("a.zn"), {{"p", Qt::red}}));
    ZnCGTreeWidget tree;
    tree.importTemplate(outside.filePath("a.zn"));
    QCOMPARE(tree.templateOf(tree.currentItem())->text(), QStringLiteral("a - 副本 (3)"));
  }

  void importWithoutLibraryAddsNoRow() {
    QVERIFY(QDir(exampleDir()).removeRecursively());
    QTemporaryDir outside;
    QVERIFY(TemplateFixture::Write(outside.filePath("x.zn"), {{"p", Qt::red}}));
    ZnCGTreeWidget tree;
    QCOMPARE(tree.topLevelItemCount(), 0);
    tree.importTemplate(outside.filePath("x.zn"));
    // The user category appears without any template under it, and the import doesn't create the
    // missing folder.
    QCOMPARE(shown(tree), (QMap<QString, QStringList>{{kUser, {}}}));
    QVERIFY(!QDir(exampleDir()).exists());
  }

  void rename_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("free name") << "renamed"
                               << "renamed";
    // "a" and "a - 副本" belong to other templates, so the rename ends at the same numbered name an
    // import would get.
    QTest::newRow("another template's name") << "a"
                                             << "a - 副本 (2)";
    // Windows reserves CON, NUL and LPT3 as device names. They are refused whatever their case or
    // surrounding blanks, and the old name stays.
    QTest::newRow("device name") << "CON"
                                 << "mine";
    QTest::newRow("device name with blanks") << " nul "
                                             << "mine";
    QTest::newRow("device name, mixed case") << "Lpt3"
                                             << "mine";
    QTest::newRow("empty") << ""
                           << "mine";
    QTest::newRow("unchanged") << "mine"
                               << "mine";
    QTest::newRow("slash refused while typing") << "x/y"
                                                << "xy";
    // Of the 26 letters typed, the first 20 are kept, up to t.
    QTest::newRow("cut at 20") << "abcdefghijklmnopqrstuvwxyz"
                               << "abcdefghijklmnopqrst";
  }
  void rename() {
    QFETCH(QString, typed);
    QFETCH(QString, name);
    ZnCGTreeWidget tree;
    tree.show();
    QTreeWidgetItem* row = rowNamed(tree, "mine");
    tree.setCurrentItem(row);
    typeNewName(tree.templateOf(row), typed);
    QCOMPARE(tree.templateOf(row)->text(), name);
    QVERIFY(QFile::exists(tree.templatePath(kUser, name)));
    // The old file must be gone after a real rename and still be there when the name was refused
    // or unchanged.
    QCOMPARE(QFile::exists(tree.templatePath(kUser, "mine")), name == "mine");
    // The editor closes in either case, also when the typed name was not accepted.
    QVERIFY(!tree.templateOf(row)->nameLabel()->editor()->isVisible());
  }

  void builtInTemplatesStay() {
    ZnCGTreeWidget tree;
    tree.show();
    QTreeWidgetItem* row = rowNamed(tree, "headline");
    tree.setCurrentItem(row);
    ZnCGListWidgetItem* item = tree.templateOf(row);
    QVERIFY(item->isChecked());
    // Even while selected, a built-in template offers no edit button, and a double click doesn't
    // open its name editor.
    QVERIFY(!item->editButton()->isVisible());
    QTest::mouseDClick(item->nameLabel(), Qt::LeftButton);
    QVERIFY(!item->nameLabel()->editor()->isVisible());
    QCOMPARE(tree.deleteItem(), false);
    QVERIFY(QFile::exists(tree.templatePath("新闻", "headline")));
    // With a category as the current row there is no template to delete, so deleteItem() must
    // refuse as well.
    tree.setCurrentItem(tree.topLevelItem(0));
    QCOMPARE(tree.deleteItem(), false);

    QTreeWidgetItem* mine = rowNamed(tree, "mine");
    tree.setCurrentItem(mine);
    QTRY_VERIFY(tree.templateOf(mine)->editButton()->isVisible());
    QVERIFY(!item->isChecked());
  }

  void deleteUserTemplate() {
    ZnCGTreeWidget tree;
    tree.show();
    QTreeWidgetItem* row = rowNamed(tree, "mine");
    tree.setCurrentItem(row);
    // The spies start after the row is selected, so they see only the signals that the deletion
    // causes.
    QSignalSpy clicked(&tree, &ZnCGTreeWidget::itemClicked_s);
    QSignalSpy none(&tree, &ZnCGTreeWidget::noSelectItem);
    QVERIFY(tree.deleteItem());
    QVERIFY(!QFile::exists(tree.templatePath(kUser, "mine")));
    QVERIFY(!rowNamed(tree, "mine"));
    // The cards follow whatever row became current.
    QCOMPARE(clicked.count() + none.count(), 1);
    // templateOf() gives null when the new current row is no template, and then there is no name
    // to compare.
    if (ZnCGListWidgetItem* next = tree.templateOf(tree.currentItem()))
      QCOMPARE(clicked.last().at(1).toString(), next->text());
  }

  void headerCollapsesItsCategory() {
    ZnCGTreeWidget tree;
    tree.show();
    QTreeWidgetItem* category = tree.topLevelItem(1);
    auto* header = qobject_cast<ZnCGListWidgetTitle*>(tree.itemWidget(category, 0));
    // Categories start expanded, so the first click collapses and the second expands. The header's
    // "type" property has to change with the row.
    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(!category->isExpanded());
    QCOMPARE(header->property("type").toString(), QStringLiteral("collapse"));
    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(category->isExpanded());
    QCOMPARE(header->property("type").toString(), QStringLiteral("expand"));
  }
};

QTEST_MAIN(tst_ZnCGTreeWidget)
#include "tst_ZnCGTreeWidget.moc"
