/*
 * Exercises the settings singleton that keeps the engine's size, frame rate and loader type and
 * gives access to the stored effects and their model. The tests share one instance and one
 * database, so what one test sets is still there for the next, and the order of the slots matters.
 * The case without a database needs a fresh process: the test starts its own executable again, and
 * main answers a special argument with the row count of the model instead of running the tests.
 */
#include "ZnCGGlobalSetting.h"
#include "ZnCGTables.h"

#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Builds an effect with one move key and an empty alpha list. Beyond id, name and group only moveX
// varies, so two such effects differ in substance exactly when their moveX differs; conflictTest
// builds on that.
QJsonObject effectObject(const QString& id, const QString& name, const QString& group, int moveX) {
  QJsonObject o;
  o.insert(QStringLiteral("id"), id);
  o.insert(QStringLiteral("name"), name);
  o.insert(QStringLiteral("group"), group);
  QJsonObject key;
  key.insert(QStringLiteral("move_type"), QStringLiteral("move_direct"));
  key.insert(QStringLiteral("x"), moveX);
  o.insert(QStringLiteral("move"), QJsonArray{key});
  o.insert(QStringLiteral("alpha"), QJsonArray());
  return o;
}

// The stored form, Qt's binary JSON in base64. The tests compare it byte for byte with what the
// singleton hands back.
QByteArray encode(const QJsonObject& o) {
  return QJsonDocument(o).toBinaryData().toBase64();
}

// Takes id, name and group out of the object itself, so that the arguments cannot disagree with
// the content.
bool addEffect(const QJsonObject& o) {
  return ZnCGGlobalSetting::instance().AddEffectToDB(
      o.value("id").toString(), o.value("name").toString(), o.value("group").toString(), encode(o));
}

}  // namespace

class tst_ZnCGGlobalSetting : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  // Has to stay ahead of sizeAndRateSignals and initOnce, since the values they set remain in the
  // singleton. Qt Test runs the slots in the order they are declared.
  void stateBeforeStart();
  void sizeAndRateSignals();
  void initOnce();
  void modelStartsWithPresets();
  void addUpdateDelete();
  void updateOfUnknownIdFails();
  void deleteOfIdMissingFromModel();
  void conflictTest();
  void successor_data();
  void successor();
  void uniqueName();
  void missingDatabaseLeavesPresets();
  void myNowIsMonotonic();
};

void tst_ZnCGGlobalSetting::initTestCase() {
  const QString dir = ZnTest::PrepareAppDir();
  // The host opens its own connection first; the engine's must leave it working.
  QSqlDatabase host = QSqlDatabase::addDatabase("QSQLITE");
  host.setDatabaseName(dir + "/zncg.db");
  QVERIFY(host.open());
  ZnCGGlobalSetting::instance();
  // Fetches the default connection again after the engine has started. Had the engine closed it,
  // the insert below would fail.
  QSqlQuery query(QSqlDatabase::database());
  QVERIFY(query.exec("INSERT INTO XData (uid, Name) VALUES ('host-uid', 'host')"));
  QVERIFY(addEffect(effectObject("{seen-by-host}", "host sees", "g", 1)));
  // Written through the engine and read through the host's connection, so both have to work on the
  // same file.
  QVERIFY(query.exec("SELECT COUNT(*) FROM effect WHERE id = '{seen-by-host}'") && query.next());
  QCOMPARE(query.value(0).toInt(), 1);
  // Ends the SELECT, whose open read would keep a lock on the file and could block the delete made
  // through the engine.
  query.finish();
  QVERIFY(ZnCGGlobalSetting::instance().DelEffectbyId("{seen-by-host}"));
}

void tst_ZnCGGlobalSetting::stateBeforeStart() {
  ZnCGGlobalSetting& s = ZnCGGlobalSetting::instance();
  QCOMPARE(int(s.LoadType()), 0);
  QVERIFY(!s.getCGFileSize().isValid());
  QCOMPARE(s.GetCGFps(), 0);
}

// The setters signal only a real change, so two equal calls count once. Width and height each
// replace one side and keep the other: 1920x1080 becomes 1280x1080 and then 1280x720, and the
// signal carries the whole size.
void tst_ZnCGGlobalSetting::sizeAndRateSignals() {
  ZnCGGlobalSetting& s = ZnCGGlobalSetting::instance();
  QSignalSpy sizes(&s, &ZnCGGlobalSetting::signalCGSizeChanged);
  QSignalSpy rates(&s, &ZnCGGlobalSetting::SignalCGFpsChanged);
  s.setCGFileSize(QSize(1920, 1080));
  s.setCGFileSize(QSize(1920, 1080));
  QCOMPARE(sizes.count(), 1);
  s.SetCGFileWidth(1280);
  QCOMPARE(sizes.count(), 2);
  QCOMPARE(sizes.last().at(0).toSize(), QSize(1280, 1080));
  s.SetCGFileHeight(720);
  QCOMPARE(sizes.last().at(0).toSize(), QSize(1280, 720));
  s.SetCGFps(25);
  s.SetCGFps(25);
  QCOMPARE(rates.count(), 1);
  QCOMPARE(s.GetCGFps(), 25);
}

// The first loader type wins; a later call with another one changes nothing.
void tst_ZnCGGlobalSetting::initOnce() {
  ZnCGGlobalSetting& s = ZnCGGlobalSetting::instance();
  s.Init_DLL(ZnCGGlobalSetting::LoaderEditor);
  s.Init_DLL(ZnCGGlobalSetting::LoaderOther);
  QCOMPARE(s.LoadType(), ZnCGGlobalSetting::LoaderEditor);
}

// The presets fill the first rows in the order of their table, and their name doubles as their id.
// Stored effects may follow, hence a lower bound for the row count.
void tst_ZnCGGlobalSetting::modelStartsWithPresets() {
  QStandardItemModel* model = ZnCGGlobalSetting::instance().GetEffectModel();
  QVERIFY(model->rowCount() >= kAnimationPresetCount);
  for (int i = 0; i < kAnimationPresetCount; ++i) {
    QStandardItem* item = model->item(i);
    QCOMPARE(item->text(), AnimationPresetTable[i].name);
    QCOMPARE(item->data(ZnCGGlobalSetting::kEffectIdRole).toString(), AnimationPresetTable[i].name);
    QCOMPARE(item->data(ZnCGGlobalSetting::kEffectGroupRole).toString(),
             AnimationPresetTable[i].group);
  }
  // The first preset has no group, and its role holds a null string, not merely an empty one.
  QVERIFY(model->item(0)->data(ZnCGGlobalSetting::kEffectGroupRole).toString().isNull());
}

void tst_ZnCGGlobalSetting::addUpdateDelete() {
  ZnCGGlobalSetting& s = ZnCGGlobalSetting::instance();
  QStandardItemModel* model = s.GetEffectModel();
  // Also the index at which the new effect must appear, since additions go to the end of the
  // model.
  const int rows = model->rowCount();
  const QJsonObject e =
      effectObject("{add-1}", QStringLiteral("飞行"), QStringLiteral("自定义"), 5);
  QVERIFY(addEffect(e));
  QCOMPARE(model->rowCount(), rows + 1);
  QStandardItem* added = model->item(rows);
  QCOMPARE(added->text(), QStringLiteral("飞行"));
  QCOMPARE(added->data(ZnCGGlobalSetting::kEffectIdRole).toString(), QStringLiteral("{add-1}"));
  QCOMPARE(added->data(ZnCGGlobalSetting::kEffectGroupRole).toString(), QStringLiteral("自定义"));
  QCOMPARE(s.GetEffectbyId("{add-1}"), encode(e));
  QVERIFY(s.GetAllEffectFromDB().contains(encode(e)));

  const QJsonObject changed =
      effectObject("{add-1}", QStringLiteral("飞行2"), QStringLiteral("组2"), 7);
  // An update keeps the id and the position: name, group and content change in the row that is
  // already there.
  QVERIFY(s.UpdateEffectToDB("{add-1}", QStringLiteral("飞行2"), QStringLiteral("组2"),
                             encode(changed)));
  QCOMPARE(model->item(rows)->text(), QStringLiteral("飞行2"));
  QCOMPARE(model->item(rows)->data(ZnCGGlobalSetting::kEffectGroupRole).toString(),
           QStringLiteral("组2"));
  QCOMPARE(s.GetEffectbyId("{add-1}"), encode(changed));

  QVERIFY(s.DelEffectbyId("{add-1}"));
  QCOMPARE(model->rowCount(), rows);
  // An id that is gone is answered with empty content.
  QVERIFY(s.GetEffectbyId("{add-1}").isEmpty());
}

// An update never turns into an insert: the unknown id gives false, and neither the model nor the
// table gains a row.
void tst_ZnCGGlobalSetting::updateOfUnknownIdFails() {
  ZnCGGlobalSetting& s = ZnCGGlobalSetting::instance();
  const int rows = s.GetEffectModel()->rowCount();
  QVERIFY(!s.UpdateEffectToDB("{no-such-id}", "x", "g",
                              encode(effectObject("{no-such-id}", "x", "g", 1))));
  QCOMPARE(s.GetEffectModel()->rowCount(), rows);
  QVERIFY(s.GetEffectbyId("{no-such-id}").isEmpty());
}

// The table decides whether a delete succeeds. With no matching row in the model the call still
// returns true, and no other model row may go in its place.
void tst_ZnCGGlobalSetting::deleteOfIdMissingFromModel() {
  ZnCGGlobalSetting& s = ZnCGGlobalSetting::instance();
  QStandardItemModel* model = s.GetEffectModel();
  QVERIFY(addEffect(effectObject("{del-1}", "del", "g", 1)));
  // The effect was just appended, so the last row is the one to take out.
  model->removeRow(model->rowCount() - 1);  // now only in the table
  const int rows = model->rowCount();
  QVERIFY(s.DelEffectbyId("{del-1}"));
  QCOMPARE(model->rowCount(), rows);
  QVERIFY(s.GetEffectbyId("{del-1}").isEmpty());
}

// The answers are 0 for no conflict, 1 for another effect of that name with different substance,
// and 2 for another effect of that name with the same substance. Only with 2 is the object passed
// in overwritten.
void tst_ZnCGGlobalSetting::conflictTest() {
  ZnCGGlobalSetting& s = ZnCGGlobalSetting::instance();
  const QJsonObject stored = effectObject("{c-1}", "冲突", "g", 3);
  QVERIFY(addEffect(stored));

  QJsonObject free = effectObject("{c-2}", "空闲", "g", 3);
  QCOMPARE(s.EffectConflictTest("空闲", free, "{c-2}"), 0);

  // An effect is not in conflict with its own stored row.
  QJsonObject itself = stored;
  QCOMPARE(s.EffectConflictTest("冲突", itself, "{c-1}"), 0);

  // Id and group differ from the stored effect and the answer is still 2, so neither counts in the
  // comparison.
  QJsonObject same = effectObject("{c-3}", "冲突", "other group", 3);
  QCOMPARE(s.EffectConflictTest("冲突", same, "{c-3}"), 2);
  QCOMPARE(same, stored);  // replaced by the stored object

  QJsonObject different = effectObject("{c-4}", "冲突", "g", 4);
  const QJsonObject before = different;
  QCOMPARE(s.EffectConflictTest("冲突", different, "{c-4}"), 1);
  QCOMPARE(different, before);

  // A key missing on one side compares as undefined against the other.
  QJsonObject noAlpha = effectObject("{c-5}", "冲突", "g", 3);
  noAlpha.remove("alpha");
  QCOMPARE(s.EffectConflictTest("冲突", noAlpha, "{c-5}"), 1);
  QVERIFY(s.DelEffectbyId("{c-1}"));
}

// A number in parentheses at the very end is raised by one; any other name gets (1) appended.
// Leading zeros are lost on the way: a(007) is read as 7 and becomes a(8).
void tst_ZnCGGlobalSetting::successor_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("next");
  QTest::newRow("plain") << QStringLiteral("特效") << QStringLiteral("特效(1)");
  QTest::newRow("numbered") << QStringLiteral("特效(1)") << QStringLiteral("特效(2)");
  QTest::newRow("leading zeros") << "a(007)"
                                 << "a(8)";
  QTest::newRow("last group counts") << "a(1)(2)"
                                     << "a(1)(3)";
  QTest::newRow("not digits") << "a(x)"
                              << "a(x)(1)";
  QTest::newRow("does not fit 32 bits") << "a(99999999999)"
                                        << "a(99999999999)(1)";
  // The number itself fits, but one more would overflow a signed 32-bit int, so the name is
  // treated as if it had no number.
  QTest::newRow("largest 32-bit number") << "a(2147483647)"
                                         << "a(2147483647)(1)";
  QTest::newRow("only the number") << "(4)"
                                   << "(5)";
  QTest::newRow("empty") << ""
                         << "(1)";
}

void tst_ZnCGGlobalSetting::successor() {
  QFETCH(QString, name);
  QFETCH(QString, next);
  QCOMPARE(ZnCGGlobalSetting::EffectNameSuccessor(name), next);
}

void tst_ZnCGGlobalSetting::uniqueName() {
  ZnCGGlobalSetting& s = ZnCGGlobalSetting::instance();
  QVERIFY(addEffect(effectObject("{u-1}", "唯一", "g", 1)));
  QVERIFY(addEffect(effectObject("{u-2}", "唯一(1)", "g", 2)));
  // The plain name belongs to {u-1} and the one with (1) to {u-2}, so (2) is the first that is
  // free.
  QCOMPARE(s.GetEffectUniqueName("唯一", "{u-3}"), QStringLiteral("唯一(2)"));
  // Only rows of the same id carry the name: it stays.
  QCOMPARE(s.GetEffectUniqueName("唯一", "{u-1}"), QStringLiteral("唯一"));
  QCOMPARE(s.GetEffectUniqueName("新名字", "{u-3}"), QStringLiteral("新名字"));
}

// The singleton of this process already has its database, so a child is started with an empty app
// folder. It prints 15, the row count of a model without any stored effects.
void tst_ZnCGGlobalSetting::missingDatabaseLeavesPresets() {
  // Keeps a child that does run the tests from starting children of its own.
  if (qEnvironmentVariableIsSet("ZN_CHILD_NO_DB"))
    QSKIP("child");
  QTemporaryDir empty;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZNCG_APP_DIR", empty.path());
  env.insert("ZN_CHILD_NO_DB", "1");
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {"--child-count-rows"});
  QVERIFY(child.waitForFinished(30000));
  // The number has to be all that the child prints; trimmed() takes off only the line end.
  QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("15"));
  // Opening a file that does not exist can make SQLite create it, so the folder is checked
  // separately from the row count.
  QVERIFY2(!QFile::exists(empty.path() + "/zncg.db"), "the engine must not create the database");
}

// Equal readings are allowed, as the loop may turn faster than the clock ticks.
void tst_ZnCGGlobalSetting::myNowIsMonotonic() {
  quint64 last = MyNow();
  for (int i = 0; i < 10000; ++i) {
    const quint64 now = MyNow();
    QVERIFY(now >= last);
    last = now;
  }
}

// Written out instead of using QTEST_MAIN because the child argument must be handled before qExec,
// which does not know it.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc > 1 && qstrcmp(argv[1], "--child-count-rows") == 0) {
    printf("%d\n", ZnCGGlobalSetting::instance().GetEffectModel()->rowCount());
    return 0;
  }
  tst_ZnCGGlobalSetting test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGGlobalSetting.moc"
