/*
 * Checks how the effect library mends rows of the effect table that carry no id: page presets and
 * undecodable content go, keyframe effects get a generated id, and the file is copied aside before
 * anything changes. initTestCase seeds the table through a connection of its own and only then
 * touches the singleton, so the repair at open has already run when the first test looks.
 * seededRows supplies both the rows and the outcome expected for them. The last test calls the
 * repair directly on small tables in a temporary folder, apart from the shared database.
 */
#include "ZnCGEffectLibrary.h"
#include "ZnCGTables.h"

#include <platform/AppDir.h>
#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <algorithm>

namespace {

// The form the content column holds in these tests: Qt's binary JSON wrapped in base64.
QByteArray encode(const QJsonObject& o) {
  return QJsonDocument(o).toBinaryData().toBase64();
}

// Undoes encode. Content that is no binary JSON gives a null document and so an empty object; that
// is why the row "not an effect" has no name in the tests.
QJsonObject decode(const QByteArray& content) {
  return QJsonDocument::fromBinaryData(QByteArray::fromBase64(content)).object();
}

// The alpha list and the custom group set this object apart from the bare group-and-name presets
// in seededRows. It has no id; a caller that wants one inserts it.
QJsonObject keyframed(const QString& name) {
  return QJsonObject{{"name", name},
                     {"group", "自定义动画"},
                     {"alpha", QJsonArray{QJsonObject{{"percent", 1.0}, {"alpha_begin", 0.0}}}}};
}

// What the repair has to do with a row: delete it, keep it under a new id, or leave it byte for
// byte.
enum class Outcome { Removed, GivenAnId, Kept };

// Rows as an older editor left them in the table before the library opens.
struct SeededRow {
  // Names the data row and is the message shown when the seeding insert fails.
  const char* tag;
  QVariant id;  // a null variant stores NULL
  QByteArray content;
  Outcome outcome;
};

// The positions matter: repairCopiesTheFileAsideFirst_data refers to these rows as 0 to 5. Rows 0
// to 2 are to be removed, 3 and 4 get an id, 5 stays. NULL and empty ids are both seeded because
// either counts as no id.
QList<SeededRow> seededRows() {
  QJsonObject withId = keyframed("有号");
  // The same id stands in the column and inside the object; the Kept case compares the two.
  withId.insert("id", "{kept}");
  return {
      {"preset of a page, NULL id", QVariant(QVariant::String),
       encode(QJsonObject{{"group", "入场动画"}, {"name", "向右飞入"}}), Outcome::Removed},
      {"preset of a page, empty id", QString(""),
       encode(QJsonObject{{"group", "入场动画"}, {"name", "淡入"}}), Outcome::Removed},
      {"content that does not decode, NULL id", QVariant(QVariant::String), "not an effect",
       Outcome::Removed},
      {"keyframe effect, NULL id", QVariant(QVariant::String), encode(keyframed("无号")),
       Outcome::GivenAnId},
      {"keyframe effect, empty id", QString(""), encode(keyframed("空号")), Outcome::GivenAnId},
      {"keyframe effect with an id", QString("{kept}"), encode(withId), Outcome::Kept},
  };
}

QJsonObject objectOf(const SeededRow& row) {
  return decode(row.content);
}

// The table's rows of that name: (id, content).
QList<QPair<QVariant, QByteArray>> rowsNamed(const QString& name) {
  // Reads the table through the test's own connection instead of asking the library for it.
  QSqlQuery query(QSqlDatabase::database(QStringLiteral("seed")));
  query.prepare(QStringLiteral("SELECT id, content FROM effect WHERE name = :name"));
  query.bindValue(QStringLiteral(":name"), name);
  QList<QPair<QVariant, QByteArray>> rows;
  if (query.exec()) {
    while (query.next())
      rows.append({query.value(0), query.value(1).toByteArray()});
  }
  return rows;
}

// Gives -1 when the count cannot be read, so that a failed query does not pass for an empty table.
int tableRows() {
  QSqlQuery query(QSqlDatabase::database(QStringLiteral("seed")));
  return query.exec(QStringLiteral("SELECT COUNT(*) FROM effect")) && query.next()
             ? query.value(0).toInt()
             : -1;
}

using Row = QPair<QVariant, QByteArray>;  // (id, content)

// One prepared statement serves all rows, each round binding all three values anew. The first
// insert that fails ends the loop with false and leaves the earlier rows in the table.
bool insertRows(QSqlDatabase db, const QList<SeededRow>& rows) {
  QSqlQuery insert(db);
  if (!insert.prepare(
          QStringLiteral("INSERT INTO effect (id, name, content) VALUES (:id, :name, :content)")))
    return false;
  for (const SeededRow& row : rows) {
    // A null variant is stored as NULL and an empty string as an empty string, which keeps the two
    // kinds of missing id apart in the table.
    insert.bindValue(QStringLiteral(":id"), row.id);
    insert.bindValue(QStringLiteral(":name"), decode(row.content).value("name").toString());
    insert.bindValue(QStringLiteral(":content"), row.content);
    if (!insert.exec())
      return false;
  }
  return true;
}

// Every row of the effect table of the database file at path, in a stable
// order; a NULL id stays a null variant.
QList<Row> rowsOfFile(const QString& path) {
  QList<Row> rows;
  {
    // The inner block ends before removeDatabase because the handle and the query have to be gone
    // by then; otherwise Qt warns that the connection is still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
    db.setDatabaseName(path);
    if (db.open()) {
      // The rowid follows the order of insertion, so the result lines up with the list the rows
      // were seeded from.
      QSqlQuery query(QStringLiteral("SELECT id, content FROM effect ORDER BY rowid"), db);
      while (query.next())
        rows.append({query.value(0), query.value(1).toByteArray()});
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("peek"));
  return rows;
}

// Gives bare file names without the folder, so a full backup path has to be cut to its name before
// a comparison.
QStringList backupsIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("zncg.db.bak-*")}, QDir::Files);
}

}  // namespace

// QFETCH and addColumn store their cells by meta type, so the enum must be declared as one. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Outcome)

class tst_ZnCGEffectLibrary : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void rowsWithoutIdAreMendedAtOpen_data();
  void rowsWithoutIdAreMendedAtOpen();
  void effectsWithoutIdAreRefused();
  void openingKeptTheOldRowsAside();
  void repairCopiesTheFileAsideFirst_data();
  void repairCopiesTheFileAsideFirst();
};

// The order is what counts here: the app folder is prepared before its path is asked for, and the
// rows are in the file before the first call of instance(). Rows inserted later would miss the
// repair at open.
void tst_ZnCGEffectLibrary::initTestCase() {
  ZnTest::PrepareAppDir();
  QSqlDatabase seed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
  seed.setDatabaseName(ZnPlatform::AppFilePath(QStringLiteral("zncg.db")));
  QVERIFY(seed.open());
  QCOMPARE(tableRows(), 0);  // fresh from the schema
  QSqlQuery insert(seed);
  QVERIFY(insert.prepare(
      QStringLiteral("INSERT INTO effect (id, name, content) VALUES (:id, :name, :content)")));
  for (const SeededRow& row : seededRows()) {
    insert.bindValue(QStringLiteral(":id"), row.id);
    insert.bindValue(QStringLiteral(":name"), objectOf(row).value("name").toString());
    insert.bindValue(QStringLiteral(":content"), row.content);
    QVERIFY2(insert.exec(), row.tag);
  }
  // The first call creates the library, which opens the table and mends it; the returned reference
  // is not needed.
  ZnCGEffectLibrary::instance();
}

void tst_ZnCGEffectLibrary::cleanupTestCase() {
  QSqlDatabase::removeDatabase(QStringLiteral("seed"));
}

void tst_ZnCGEffectLibrary::rowsWithoutIdAreMendedAtOpen_data() {
  QTest::addColumn<QJsonObject>("effect");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<Outcome>("outcome");
  for (const SeededRow& row : seededRows())
    QTest::newRow(row.tag) << objectOf(row) << row.content << row.outcome;
}

// Follows each seeded row into the table and the model, and a removed one also into the list of
// all stored contents.
void tst_ZnCGEffectLibrary::rowsWithoutIdAreMendedAtOpen() {
  QFETCH(QJsonObject, effect);
  QFETCH(QByteArray, content);
  QFETCH(Outcome, outcome);
  ZnCGEffectLibrary& library = ZnCGEffectLibrary::instance();
  const QString name = effect.value("name").toString();
  const auto rows = rowsNamed(name);
  QStandardItemModel* model = library.GetEffectModel();
  QList<QStandardItem*> stored;
  // The first kAnimationPresetCount rows are the built-in presets. The search starts behind them,
  // as a preset of the same name must not count as a stored effect.
  for (int row = kAnimationPresetCount; row < model->rowCount(); ++row) {
    if (!name.isEmpty() && model->item(row)->text() == name)
      stored << model->item(row);
  }
  // Whatever stays can be found by its id.
  for (int row = kAnimationPresetCount; row < model->rowCount(); ++row)
    QVERIFY(!model->item(row)->data(ZnCGEffectLibrary::kEffectIdRole).toString().isEmpty());

  switch (outcome) {
    case Outcome::Removed:
      QVERIFY(rows.isEmpty());
      QVERIFY(stored.isEmpty());
      // The undecodable row has no name to be found by, so for that row this search for its raw
      // content is the check that counts.
      QVERIFY(!library.GetAllEffectFromDB().contains(content));
      break;
    case Outcome::GivenAnId: {
      QCOMPARE(rows.size(), 1);
      // The new id cannot be known beforehand. It is read from the column and then required inside
      // the content and in the model's id role as well.
      const QString id = rows.first().first.toString();
      // fromString gives a null id for text it cannot parse, so this checks the form of the id and
      // not just its presence.
      QVERIFY2(!QUuid::fromString(id).isNull(), qPrintable(id));
      // Apart from the added id, the effect has to come through the repair unchanged.
      QJsonObject expected = effect;
      expected.insert("id", id);
      QCOMPARE(decode(rows.first().second), expected);
      QCOMPARE(stored.size(), 1);
      QCOMPARE(stored.first()->data(ZnCGEffectLibrary::kEffectIdRole).toString(), id);
      // Shows that the effect can now be addressed by its id, and takes the mended row out of the
      // shared table again.
      QVERIFY(library.DelEffectbyId(id));
      QVERIFY(rowsNamed(name).isEmpty());
      break;
    }
    case Outcome::Kept:
      QCOMPARE(rows.size(), 1);
      QCOMPARE(rows.first().first.toString(), effect.value("id").toString());
      // Compares bytes, not JSON: a row that has an id must not even be encoded again.
      QCOMPARE(rows.first().second, content);
      QCOMPARE(stored.size(), 1);
      break;
  }
}

void tst_ZnCGEffectLibrary::effectsWithoutIdAreRefused() {
  ZnCGEffectLibrary& library = ZnCGEffectLibrary::instance();
  const int modelRows = library.GetEffectModel()->rowCount();
  const int stored = tableRows();
  // A null and an empty string differ in isNull(), yet both have to be refused, and neither may
  // leave a trace in the model or the table.
  for (const QString& id : {QString(), QString("")})
    QVERIFY(!library.AddEffectToDB(id, "无号", "自定义动画", encode(keyframed("无号"))));
  QCOMPARE(library.GetEffectModel()->rowCount(), modelRows);
  QCOMPARE(tableRows(), stored);
}

// The library opened on the seeded table: the file as it was lies beside it.
void tst_ZnCGEffectLibrary::openingKeptTheOldRowsAside() {
  const QFileInfo db(ZnPlatform::AppFilePath(QStringLiteral("zncg.db")));
  const QStringList backups = backupsIn(db.absolutePath());
  // One opening leaves one copy, however many rows it had to mend.
  QCOMPARE(backups.size(), 1);
  // Eight digits, a dash and six digits must follow the prefix, as in zncg.db.bak-12345678-123456.
  QVERIFY2(QRegularExpression(QStringLiteral("^zncg\\.db\\.bak-\\d{8}-\\d{6}$"))
               .match(backups.first())
               .hasMatch(),
           qPrintable(backups.first()));
  QList<Row> seeded;
  for (const SeededRow& row : seededRows())
    seeded.append({row.id, row.content});
  // The copy equals the seed, which shows that it was taken before the first change to the table.
  QCOMPARE(rowsOfFile(db.dir().filePath(backups.first())), seeded);
}

void tst_ZnCGEffectLibrary::repairCopiesTheFileAsideFirst_data() {
  QTest::addColumn<QList<int>>("seeded");  // indexes into seededRows()
  QTest::addColumn<int>("givenId");
  QTest::addColumn<int>("removed");
  QTest::newRow("empty table") << QList<int>{} << 0 << 0;
  QTest::newRow("every row has an id") << QList<int>{5} << 0 << 0;
  QTest::newRow("one preset without an id") << QList<int>{5, 0} << 0 << 1;
  QTest::newRow("one keyframe effect without an id") << QList<int>{3, 5} << 1 << 0;
  // Rows 3 and 4 are given an id and rows 0 to 2 are removed, hence 2 and 3.
  QTest::newRow("all of them") << QList<int>{0, 1, 2, 3, 4, 5} << 2 << 3;
}

// Nothing changes without the file as it was beside it; a clean table is
// left alone, file and all.
void tst_ZnCGEffectLibrary::repairCopiesTheFileAsideFirst() {
  QFETCH(QList<int>, seeded);
  QFETCH(int, givenId);
  QFETCH(int, removed);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("zncg.db"));
  QList<SeededRow> rows;
  for (int i : seeded)
    rows << seededRows().at(i);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("repair"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    // The id column has no key or NOT NULL constraint, so that rows without an id can be stored at
    // all.
    QVERIFY(QSqlQuery(db).exec(
        QStringLiteral("CREATE TABLE effect (id TEXT, name TEXT, content BLOB)")));
    QVERIFY(insertRows(db, rows));
    // Taken before the repair: the backup, or the table if nothing needed mending, is measured
    // against it.
    const QList<Row> before = rowsOfFile(path);
    QCOMPARE(before.size(), rows.size());

    const ZnCGEffectLibrary::Repair repair = ZnCGEffectLibrary::RepairRowsWithoutId(db);
    QCOMPARE(repair.givenId, givenId);
    QCOMPARE(repair.removed, removed);
    const QStringList backups = backupsIn(folder.path());
    // With nothing to mend there is no copy either, and the path reported for it stays empty.
    if (givenId + removed == 0) {
      QVERIFY(repair.backupPath.isEmpty());
      QVERIFY(backups.isEmpty());
      QCOMPARE(rowsOfFile(path), before);
    } else {
      // Comparing the whole list also rules out a second copy.
      QCOMPARE(backups, QStringList{QFileInfo(repair.backupPath).fileName()});
      QCOMPARE(rowsOfFile(repair.backupPath), before);
      const QList<Row> after = rowsOfFile(path);
      // Rows given an id stay, so only removals shrink the table: with all six rows seeded, 6 - 3
      // = 3 are left.
      QCOMPARE(after.size(), before.size() - removed);
      QVERIFY(std::all_of(after.begin(), after.end(),
                          [](const Row& row) { return !row.first.toString().isEmpty(); }));
    }
    // Mended once, the table needs nothing more.
    const ZnCGEffectLibrary::Repair again = ZnCGEffectLibrary::RepairRowsWithoutId(db);
    QCOMPARE(again.givenId + again.removed, 0);
    QVERIFY(again.backupPath.isEmpty());
    // The second pass must not leave another copy behind.
    QCOMPARE(backupsIn(folder.path()), backups);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("repair"));
}

QTEST_MAIN(tst_ZnCGEffectLibrary)
#include "tst_ZnCGEffectLibrary.moc"
