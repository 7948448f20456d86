/*
 * Exercises the editor-wide settings object and the data source registry behind it, from project
 * values and splash calls to the XData table. The tests share one settings object and run in the
 * order of declaration, so the test of the initial values has to stay in front of those that call
 * setters. Database effects are checked through a second SQLite connection to the same zncg.db,
 * which sees what is really stored. After each test cleanup empties both the registry and the
 * table.
 */
#include "ZnCGEditGlobalSetting.h"
#include "ZnConfig.h"
#include "ZnVersionRecord.h"
#include "ZnXDataRegistry.h"

#include <platform/testsupport/TestAppDir.h>
#include <platform/AppDir.h>
#include <platform/secrets/Secrets.h>

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <unistd.h>

namespace {

const char* const kRawConnection = "tst_raw";
const QString kToken = QStringLiteral("2.00SecretAccessToken");

// The url is kept just as the column holds it, so a test can tell a protected value from a clear
// one.
struct Row {
  QString uid, name, url, weiboName;
  int type = -1;
};

// The rows of XData as a second connection sees them.
QList<Row> rawRows() {
  QList<Row> rows;
  QSqlQuery q(QSqlDatabase::database(QLatin1String(kRawConnection)));
  // Sorted by uid, not by insertion. New uids are random, so a test that looks at rows[0] first
  // makes sure that there is just one row.
  q.exec(QStringLiteral("SELECT uid, Name, Url, weiboName, dataType FROM XData ORDER BY uid"));
  while (q.next()) {
    rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                 q.value(3).toString(), q.value(4).toInt()});
  }
  return rows;
}

// Reads the file past SQLite, so that text left behind in unused pages is found as well as text in
// live rows.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Each chooser item carries a pointer to the column model of its source under
// kXDataColumnModelRole. The row must exist, because item() returns null past the end and is
// dereferenced here.
QStandardItemModel* columnModelAt(const QStandardItemModel* model, int row) {
  return model->item(row)->data(kXDataColumnModelRole).value<QStandardItemModel*>();
}

}  // namespace

class tst_ZnCGEditGlobalSetting : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    ZnTest::PrepareAppDir();
    // SQLite creates a missing file on open, so without this check the raw connection could end up
    // on an empty database of its own.
    QVERIFY(QFile::exists(ZnPlatform::AppFilePath(QStringLiteral("zncg.db"))));
    QSqlDatabase raw =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kRawConnection));
    raw.setDatabaseName(ZnPlatform::AppFilePath(QStringLiteral("zncg.db")));
    QVERIFY(raw.open());
    s_ = ZnCGEditGlobalSetting::instance();
    QVERIFY(s_);
  }

  // The names are fetched once, before the first removal, and each is looked up again in the loop.
  // A name whose source has gone by then gives null and is skipped.
  void cleanup() {
    for (const QString& name : s_->GetXDataTableNames()) {
      if (STRU_XDATA_WIDGET_INFO* info = s_->GetXDataTableByName(name))
        s_->RemoveXDataTable(info->uid);
    }
    // Takes rows the registry does not know, such as one inserted through the raw connection by a
    // test that stopped halfway.
    QSqlQuery(QSqlDatabase::database(QLatin1String(kRawConnection)))
        .exec(QStringLiteral("DELETE FROM XData"));
  }

  // Needs the settings object untouched by any setter. The values differ from a
  // default-constructed SafeFrameSetting, which safeFrameSavedAfterResetAndReadBack sees saved as
  // 1, 10, 10 and 2; with no config file they are false, 0 and invalid colours.
  void constructionWithoutConfigFile() {
    QCOMPARE(ZnCGEditGlobalSetting::instance(), s_);
    const SafeFrameSetting frame = s_->GetSafeFrame();
    QVERIFY(!frame.isLine);
    QCOMPARE(frame.LeftWidth, 0);
    QCOMPARE(frame.TopWidth, 0);
    QCOMPARE(frame.LineWidth, 0.0);
    QVERIFY(!frame.LineColour.isValid());
    QVERIFY(!s_->GetBackColour().isValid());
    QCOMPARE(s_->GetCGResolution(), QSize(-1, -1));
    QCOMPARE(s_->GetCGFps(), 0);
    QVERIFY(s_->GetFileName().isEmpty());
    QVERIFY(!s_->IsFileChanged());
    QCOMPARE(s_->GetOutputMode(), 0);

    // The sources are the process-wide registry's.
    const QStandardItemModel* model = s_->GetXDataModel();
    QCOMPARE(model, ZnXDataRegistry::instance()->GetXDataModel());
    // Row 0 is the "choose a source" prompt, so the first real source sits in row 1 and the row
    // count is the number of sources plus one.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->item(0)->text(), QStringLiteral("请选择数据源"));
    const QStandardItemModel* columns = columnModelAt(model, 0);
    QVERIFY(columns);
    QCOMPARE(columns->item(0)->text(), QStringLiteral("请选择数据列"));
    QCOMPARE(columns->item(0)->data(kXDataRowCountRole).toInt(), 0);
  }

  // Run again as a child whose exit handler asks for the object after the
  // application object, and the settings with it, went away.
  void instanceIsNullAfterExitDestruction() {
    // The child takes this branch: it writes its client identifier to the path in the variable,
    // registers the exit handler and returns, so that the process ends in the normal way.
    if (qEnvironmentVariableIsSet("ZN_EXIT_CHILD")) {
      QVERIFY(ZnCGEditGlobalSetting::instance());
      QFile uuidFile(qEnvironmentVariable("ZN_EXIT_CHILD"));
      QVERIFY(uuidFile.open(QIODevice::WriteOnly));
      uuidFile.write(ZnCGEditGlobalSetting::instance()->GetClientUuid().toLatin1());
      uuidFile.close();
      // Exit handlers run after main has returned, when the application object is already
      // destroyed. _exit replaces the test's own exit code by 42 if both instances are null and 43
      // if not. Should a QVERIFY above fail, the handler is not registered and the code is the
      // number of failures, so the parent does not see 42.
      std::atexit([] {
        const bool gone = !ZnCGEditGlobalSetting::instance() && !ZnXDataRegistry::instance();
        ::_exit(gone ? 42 : 43);
      });
      return;
    }
    // Gives the child a directory of its own and a place for the identifier file. The directory
    // must outlive the child, since the file is read after the child has ended.
    QTemporaryDir childAppDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString uuidPath = childAppDir.filePath(QStringLiteral("client-uuid"));
    env.insert(QStringLiteral("ZN_EXIT_CHILD"), uuidPath);
    env.insert(QStringLiteral("ZNCG_APP_DIR"), childAppDir.path());
    QProcess child;
    child.setProcessEnvironment(env);
    // A function name as argument makes QtTest run that function alone, still with initTestCase
    // before it and cleanup after it.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("instanceIsNullAfterExitDestruction")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 42);

    // Another run, another client identifier.
    QFile uuidFile(uuidPath);
    QVERIFY(uuidFile.open(QIODevice::ReadOnly));
    const QString childUuid = QString::fromLatin1(uuidFile.readAll());
    // QUuid is null for empty or malformed text, so an identifier file that was left empty fails
    // here too.
    QVERIFY(!QUuid(childUuid).isNull());
    QVERIFY(childUuid != s_->GetClientUuid());
  }

  void clientUuidIsBracedAndStable() {
    const QString uuid = s_->GetClientUuid();
    // Braces around groups of 8, 4, 4, 4 and 12 lower-case hex digits, 38 characters in all, the
    // form QUuid::toString gives.
    QVERIFY(
        QRegularExpression(
            QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
            .match(uuid)
            .hasMatch());
    QCOMPARE(s_->GetClientUuid(), uuid);
  }

  void projectSettersSignalOnlyRealChanges() {
    QSignalSpy size(s_, &ZnCGEditGlobalSetting::signalCGResolutionChanged);
    QSignalSpy fps(s_, &ZnCGEditGlobalSetting::signalCGChangedFPS);
    QSignalSpy name(s_, &ZnCGEditGlobalSetting::signalFileNameChanged);
    QSignalSpy changed(s_, &ZnCGEditGlobalSetting::signalFileChanged);

    // These repeat the initial values seen in constructionWithoutConfigFile, which no test has
    // changed up to here, so no signal may come.
    s_->SetCGResolution(QSize(-1, -1));
    s_->SetCGFps(0);
    s_->SetFileName(QString());
    s_->SetFileChanged(false);
    QCOMPARE(size.count() + fps.count() + name.count() + changed.count(), 0);

    s_->SetCGResolution(QSize(1920, 1080));
    s_->SetCGResolution(QSize(1920, 720));  // only the height
    s_->SetCGResolution(QSize(1920, 720));
    // Three calls give two signals: to 1920 x 1080, then to 1920 x 720. The third repeats the
    // current value.
    QCOMPARE(size.count(), 2);
    QCOMPARE(size.last().first().toSize(), QSize(1920, 720));

    s_->SetCGFps(25);
    s_->SetCGFps(25);
    QCOMPARE(fps.count(), 1);

    s_->SetFileName(QStringLiteral("/p/show.zn"));
    s_->SetFileName(QStringLiteral("/p/show.zn"));
    QCOMPARE(name.count(), 1);
    // The signal carries the new value as its argument, so a receiver need not ask the settings
    // object for it.
    QCOMPARE(name.last().first().toString(), QStringLiteral("/p/show.zn"));

    s_->SetFileChanged(true);
    s_->SetFileChanged(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toBool(), true);
  }

  void copyBuffersKeepTheLatestCopy() {
    QVERIFY(s_->GetCopiedCGs().isEmpty());
    QVERIFY(s_->GetCopiedLayers().layers.isEmpty());
    QCOMPARE(s_->GetCopiedLayers().rect, QRectF());
    s_->SetCopiedCGs({QJsonObject{{QStringLiteral("CG_Name"), QStringLiteral("a")}}});
    s_->SetCopiedCGs({QJsonObject{{QStringLiteral("CG_Name"), QStringLiteral("b")}}});
    // The second copy replaces the first instead of being appended, so there is one entry, "b".
    QCOMPARE(s_->GetCopiedCGs().size(), 1);
    QCOMPARE(s_->GetCopiedCGs()[0][QStringLiteral("CG_Name")].toString(), QStringLiteral("b"));
    ZnCG_NS::_copySubItem layers;
    layers.layers = {QJsonObject{{QStringLiteral("BaseSet"), QJsonObject()}}};
    layers.rect = QRectF(10, 20, 30, 40);
    s_->SetCopiedLayers(layers);
    // The layers and their rectangle travel together in one value, and a paste gets both from the
    // same copy.
    QCOMPARE(s_->GetCopiedLayers().layers.size(), 1);
    QCOMPARE(s_->GetCopiedLayers().rect, QRectF(10, 20, 30, 40));
  }

  // The splash belongs to the start-up code: the calls reach it only while it
  // is handed in, never after it was taken back (it may be gone then).
  void splashCallsReachOnlyTheHandedInSplash() {
    QStringList calls;
    // Each call builds a new set of callbacks that write to the same local list, so the order of
    // the calls and the wait argument can be compared as text.
    auto record = [&calls] {
      return ZnCGEditGlobalSetting::SplashCalls{
          [&calls] { calls << QStringLiteral("start"); },
          [&calls](int ms) { calls << QStringLiteral("wait %1").arg(ms); },
          [&calls] { calls << QStringLiteral("finish"); }};
    };
    // Never dereferenced by the settings object.
    auto* splash = reinterpret_cast<ZnSplashScreen*>(&calls);

    // With no splash handed in, the calls do nothing.
    s_->StartSplash();
    s_->FinishSplash();
    QVERIFY(!s_->GetSplash());

    s_->SetSplash(splash, record());
    QCOMPARE(s_->GetSplash(), splash);
    s_->StartSplash();
    s_->WaitSplash(1000);
    // Without an argument the wait reaches the callback as -1.
    s_->WaitSplash();
    s_->FinishSplash();
    QCOMPARE(calls, QStringList({"start", "wait 1000", "wait -1", "finish"}));

    calls.clear();
    // The callbacks are passed along again on purpose: the null splash alone has to silence them.
    // They refer to the local list, so the splash must be taken back before this function ends.
    s_->SetSplash(nullptr, record());
    s_->StartSplash();
    s_->WaitSplash(5);
    s_->FinishSplash();
    QVERIFY(calls.isEmpty());
    QVERIFY(!s_->GetSplash());
  }

  void safeFrameSavedAfterResetAndReadBack() {
    s_->SetSafeFrame(SafeFrameSetting{});  // the settings dialog's reset
    s_->SaveSafeFrame();
    const QString file = ConfigFilePath();
    const QStringList keys{"isLine",    "TopWidth",   "LeftWidth",
                           "LineWidth", "BackColour", "LineColour"};
    // Matched to the keys by position, so both lists must be changed together. No test has set the
    // back colour up to here; #000000 is also the name QColor gives to an invalid colour.
    const QStringList expected{"1", "10", "10", "2", "#000000", "#ff0000"};
    for (int i = 0; i < keys.size(); ++i) {
      QCOMPARE(ReadConfigValue(file, QStringLiteral("config"), keys[i]), expected[i]);
    }

    // Each value differs from the one saved above, so a field that is not written shows up. The
    // two widths also differ from each other, 48 and 27, since the equal defaults of 10 would hide
    // a swap.
    SafeFrameSetting frame;
    frame.isLine = false;
    frame.LeftWidth = 48;
    frame.TopWidth = 27;
    frame.LineWidth = 3;
    frame.LineColour = QColor(QStringLiteral("#12ab9f"));
    s_->SetSafeFrame(frame);
    s_->SetBackColour(QColor(QStringLiteral("#203040")));
    s_->SaveSafeFrame();

    SafeFrameSetting read;
    QColor back;
    // A static function that fills both values from the config file, so the comparison does not
    // merely return what the setters were given.
    ZnCGEditGlobalSetting::ReadSafeFrame(&read, &back);
    QCOMPARE(read.isLine, false);
    QCOMPARE(read.LeftWidth, 48);
    QCOMPARE(read.TopWidth, 27);
    QCOMPARE(read.LineWidth, 3.0);
    QCOMPARE(read.LineColour, QColor(QStringLiteral("#12ab9f")));
    QCOMPARE(back, QColor(QStringLiteral("#203040")));
  }

  void versionStringsInRecordOrder() {
    // Missing FileVersion: the product name only; the rest keeps its value.
    ZnVersionRecord partial;
    partial.strings = {{QStringLiteral("ProductName"), QStringLiteral("P")},
                       {QStringLiteral("ProductVersion"), QStringLiteral("9.9")},
                       {QStringLiteral("CompanyName"), QStringLiteral("C")}};
    // The texts are taken in a fixed order up to the first missing one. FileVersion is missing
    // here, so CompanyName stays empty although the record holds "C", and the call still returns
    // true.
    QVERIFY(s_->ReadVersionInfo(partial));
    QCOMPARE(s_->GetProductName(), QStringLiteral("P"));
    QVERIFY(s_->GetVersion().isEmpty());
    QVERIFY(s_->GetCompanyName().isEmpty());
    QVERIFY(s_->GetLegalNotice().isEmpty());
    // A record without any strings is refused.
    QVERIFY(!s_->ReadVersionInfo(ZnVersionRecord{}));

    // The texts do not depend on the path: it is made up, and the program's own record comes back.
    QVERIFY(s_->ReadVersionInfo(QStringLiteral("/any/program/path")));
    QCOMPARE(s_->GetProductName(), QStringLiteral("Scenoral"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+")).match(s_->GetVersion()).hasMatch());
    QVERIFY(!s_->GetCompanyName().isEmpty());
    QVERIFY(!s_->GetLegalNotice().isEmpty());
  }

  void addWritesOneRowPerUid() {
    // An empty uid text asks for a new uid; a given one is kept, as the adds further down show.
    STRU_XDATA_WIDGET_INFO* info = s_->AddXDataTable(
        QStringLiteral("表1"), QStringLiteral("/data/a.xlsx"), XDataExcel, QString(), QString());
    QVERIFY(info);
    QVERIFY(!info->uid.isNull());
    QList<Row> rows = rawRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].uid, info->uid.toString(QUuid::WithBraces));
    QCOMPARE(rows[0].name, QStringLiteral("表1"));
    QCOMPARE(rows[0].url, QStringLiteral("/data/a.xlsx"));
    QCOMPARE(rows[0].type, int(XDataExcel));

    // The chooser row carries the source's own column model.
    const QStandardItemModel* model = s_->GetXDataModel();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->item(1)->text(), QStringLiteral("表1"));
    // The same pointer, not an equal copy: what is put into the record's column model appears in
    // the chooser as well.
    QCOMPARE(columnModelAt(model, 1), info->columnModel);
    QCOMPARE(info->columnModel->item(0)->text(), QStringLiteral("请选择数据列"));

    // Re-adding with the stored uid text replaces the row.
    const QString uidText = info->uid.toString(QUuid::WithBraces);
    s_->RemoveXDataTable(info->uid);
    // The first add brings the uid back after its removal, the second meets a uid that is still
    // present. Both have to end in one table row and one chooser row.
    s_->AddXDataTable(QStringLiteral("表1"), QStringLiteral("/data/b.xlsx"), XDataExcel, uidText,
                      QString());
    STRU_XDATA_WIDGET_INFO* again = s_->AddXDataTable(
        QStringLiteral("表1"), QStringLiteral("/data/b.xlsx"), XDataExcel, uidText, QString());
    rows = rawRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].uid, uidText);
    QCOMPARE(rows[0].url, QStringLiteral("/data/b.xlsx"));
    // One chooser row for the uid, holding the latest record's column model.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(columnModelAt(model, 1), again->columnModel);
    QCOMPARE(s_->GetXDataTable(QUuid(uidText)), again);
    // One name for the uid, so the replaced record has left the registry too.
    QCOMPARE(s_->GetXDataTableNames(), QStringList{QStringLiteral("表1")});
  }

  void replacedSourceGoesWithItsLastHolder() {
    STRU_XDATA_WIDGET_INFO* first = s_->AddXDataTable(QStringLiteral("t"), QStringLiteral("u1"),
                                                      XDataRss, QString(), QString());
    // Copied first, since the record behind the pointer is replaced further down and would be gone
    // without the holder.
    const QUuid uid = first->uid;
    const QString uidText = uid.toString(QUuid::WithBraces);
    // A holder keeps the record it holds, with its column model, whole.
    std::shared_ptr<STRU_XDATA_WIDGET_INFO> held = ZnXDataRegistry::instance()->XDataTableRef(uid);
    QCOMPARE(held.get(), first);
    // A QPointer turns null when its object is destroyed, which makes the lifetime of the model
    // visible from outside.
    QPointer<QStandardItemModel> heldModel(held->columnModel);
    // From here on the held pointer alone keeps the old record alive. The registry hands out the
    // new one, so the two urls differ under one uid.
    s_->AddXDataTable(QStringLiteral("t"), QStringLiteral("u2"), XDataRss, uidText, QString());
    QCOMPARE(held->Url, QStringLiteral("u1"));
    QVERIFY(heldModel);
    QCOMPARE(s_->GetXDataTable(uid)->Url, QStringLiteral("u2"));
    held.reset();
    QVERIFY(!heldModel);
    // Without a holder a replaced record goes at once.
    QPointer<QStandardItemModel> replacedModel(s_->GetXDataTable(uid)->columnModel);
    s_->AddXDataTable(QStringLiteral("t"), QStringLiteral("u3"), XDataRss, uidText, QString());
    QVERIFY(!replacedModel);
    // Removal follows the same rule as replacement: with no holder left, the column model goes
    // within the call.
    QPointer<QStandardItemModel> removedModel(s_->GetXDataTable(uid)->columnModel);
    s_->RemoveXDataTable(uid);
    QVERIFY(!removedModel);
    // An unknown uid gives an empty shared pointer.
    QVERIFY(!ZnXDataRegistry::instance()->XDataTableRef(uid));
  }

  void quotesInValuesStayValues() {
    // Pasted into a statement, this text would close the string literal and delete all rows. The
    // "keep" row is there to show whether that happened.
    const QString name = QStringLiteral("x'); DELETE FROM XData; --");
    s_->AddXDataTable(QStringLiteral("keep"), QStringLiteral("u"), XDataRss, QString(), QString());
    STRU_XDATA_WIDGET_INFO* odd =
        s_->AddXDataTable(name, QStringLiteral("'\""), XDataRss, QString(), QString());
    QCOMPARE(rawRows().size(), 2);
    // The rename is a second way for a name to reach the database, so it is tried with one more
    // quote.
    s_->RenameXDataTable(odd->uid, name + QStringLiteral("'"));
    QCOMPARE(rawRows().size(), 2);
    QVERIFY(s_->HasXDataTable(name + QStringLiteral("'")));
  }

  void tokenUrlsAreStoredProtected_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("protectedInDb");
    // Protection depends on the type of the source: the two kinds marked true are protected, an
    // RSS address stays readable.
    QTest::newRow("microblog") << int(XDataWeibo) << true;
    QTest::newRow("live comments") << int(XDataLiveComments) << true;
    QTest::newRow("rss") << int(XDataRss) << false;
  }

  void tokenUrlsAreStoredProtected() {
    QFETCH(int, type);
    QFETCH(bool, protectedInDb);
    const QString url = QStringLiteral("https://127.0.0.1/feed?access_token=") + kToken;
    STRU_XDATA_WIDGET_INFO* info =
        s_->AddXDataTable(QStringLiteral("src"), url, type, QString(), QStringLiteral("wb"));
    QCOMPARE(info->Url, url);  // the record holds it in clear
    // The row is looked at after a rename, so a rename that put the clear url back would be
    // noticed as well.
    s_->RenameXDataTable(info->uid, QStringLiteral("src2"));
    const QList<Row> rows = rawRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(ZnPlatform::Secrets::IsProtected(rows[0].url), protectedInDb);
    // The token must be readable in the row exactly when the url is not protected.
    QCOMPARE(rows[0].url.contains(kToken), !protectedInDb);
    if (protectedInDb) {
      QSqlDatabase::database(QLatin1String(kRawConnection)).close();  // everything on disk
      QVERIFY(
          !fileBytes(ZnPlatform::AppFilePath(QStringLiteral("zncg.db"))).contains(kToken.toUtf8()));
      // The connection is shared by all tests and by cleanup, so it has to be open again before
      // this test goes on.
      QVERIFY(QSqlDatabase::database(QLatin1String(kRawConnection)).open());
    }
    // Loading reads the table, not the registry, and turns the protected url back into clear text.
    const std::vector<STRU_XDATA_WIDGET_INFO> loaded = s_->LoadXDataTables();
    QCOMPARE(int(loaded.size()), 1);
    QCOMPARE(loaded[0].Url, url);
    QCOMPARE(loaded[0].Name, QStringLiteral("src2"));
    QCOMPARE(loaded[0].weiboName, QStringLiteral("wb"));
    QCOMPARE(loaded[0].dataType, type);
  }

  void clearUrlOfEarlierVersionLoadsUnchanged() {
    // The row goes in through the raw connection, because AddXDataTable would protect the url and
    // the clear form could not be produced.
    QSqlQuery q(QSqlDatabase::database(QLatin1String(kRawConnection)));
    q.prepare(QStringLiteral(
        "INSERT INTO XData (uid, Name, Url, weiboName, dataType) VALUES (?, ?, ?, ?, ?)"));
    const QString uid = QUuid::createUuid().toString(QUuid::WithBraces);
    q.addBindValue(uid);
    q.addBindValue(QStringLiteral("old"));
    q.addBindValue(QStringLiteral("http://old/?token=clear"));
    q.addBindValue(QStringLiteral("acct"));
    q.addBindValue(int(XDataWeibo));
    QVERIFY(q.exec());
    const std::vector<STRU_XDATA_WIDGET_INFO> loaded = s_->LoadXDataTables();
    QCOMPARE(int(loaded.size()), 1);
    QCOMPARE(loaded[0].uid, QUuid(uid));
    QCOMPARE(loaded[0].Url, QStringLiteral("http://old/?token=clear"));
    QVERIFY(loaded[0].columns.isEmpty());
    QVERIFY(loaded[0].rows.isEmpty());
    // Loaded records are plain data: no columns, no rows and no column model. A model comes with
    // AddXDataTable, so a caller must not use this pointer before adding the source.
    QCOMPARE(loaded[0].columnModel, nullptr);

    // Re-added and saved, it is protected from then on.
    STRU_XDATA_WIDGET_INFO* info = s_->AddXDataTable(loaded[0].Name, loaded[0].Url,
                                                     loaded[0].dataType, uid, loaded[0].weiboName);
    QVERIFY(ZnPlatform::Secrets::IsProtected(rawRows()[0].url));
    QCOMPARE(info->uid, QUuid(uid));
    // The replaced clear row leaves no trace in the file.
    QSqlDatabase::database(QLatin1String(kRawConnection)).close();
    // SQLite may leave the content of a replaced row in free space inside the file until it is
    // overwritten, so a look at the rows would not be enough.
    QVERIFY(!fileBytes(ZnPlatform::AppFilePath(QStringLiteral("zncg.db"))).contains("token=clear"));
    QVERIFY(QSqlDatabase::database(QLatin1String(kRawConnection)).open());
  }

  void renameSignalsAndRenamesChooserRow() {
    STRU_XDATA_WIDGET_INFO* a =
        s_->AddXDataTable(QStringLiteral("A"), QStringLiteral("u"), XDataRss, QString(), QString());
    QSignalSpy spy(s_, &ZnCGEditGlobalSetting::signalUpdateXDataTableName);
    s_->RenameXDataTable(a->uid, QStringLiteral("B"));
    QCOMPARE(spy.count(), 1);
    // The old name comes first and the new one second, so that a receiver can find what it has
    // stored under the old name.
    QCOMPARE(spy[0][0].toString(), QStringLiteral("A"));
    QCOMPARE(spy[0][1].toString(), QStringLiteral("B"));
    QCOMPARE(s_->GetXDataModel()->item(1)->text(), QStringLiteral("B"));
    // A rename changes the record in place, so pointers to it stay valid, unlike after a second
    // add with the same uid.
    QCOMPARE(a->Name, QStringLiteral("B"));
    QCOMPARE(rawRows()[0].name, QStringLiteral("B"));

    s_->RenameXDataTable(QUuid::createUuid(), QStringLiteral("C"));  // unknown uid
    QCOMPARE(spy.count(), 1);
  }

  // Two sources of one name: removing one leaves the other whole.
  void removeTakesOnlyThatSource() {
    STRU_XDATA_WIDGET_INFO* first = s_->AddXDataTable(QStringLiteral("dup"), QStringLiteral("1"),
                                                      XDataRss, QString(), QString());
    STRU_XDATA_WIDGET_INFO* second = s_->AddXDataTable(QStringLiteral("dup"), QStringLiteral("2"),
                                                       XDataRss, QString(), QString());
    // Noted before the removal, so that the later checks compare the surviving source with what it
    // was, down to the same record and column model.
    const QUuid secondUid = second->uid;
    QStandardItemModel* secondColumns = second->columnModel;
    QSignalSpy spy(s_, &ZnCGEditGlobalSetting::signalDeleteXDataTableName);

    s_->RemoveXDataTable(first->uid);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][0].toString(), QStringLiteral("dup"));
    const QList<Row> rows = rawRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].uid, secondUid.toString(QUuid::WithBraces));
    QCOMPARE(s_->GetXDataTable(secondUid), second);
    const QStandardItemModel* model = s_->GetXDataModel();
    // The prompt row and the row of the second source. A removal by name could have taken the
    // wrong row, or both.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(columnModelAt(model, 1), secondColumns);
    QCOMPARE(secondColumns->item(0)->text(), QStringLiteral("请选择数据列"));  // still alive

    s_->RemoveXDataTable(QUuid::createUuid());  // unknown: nothing
    QCOMPARE(spy.count(), 1);
  }

  // The registry still lists the removed type afterwards, so memory and table differ until the
  // source is removed there too, which cleanup does.
  void deleteByTypeTouchesOnlyTheDatabase() {
    s_->AddXDataTable(QStringLiteral("w"), QStringLiteral("https://x/?t=1"), XDataWeibo, QString(),
                      QStringLiteral("n"));
    s_->AddXDataTable(QStringLiteral("r"), QStringLiteral("https://x/rss"), XDataRss, QString(),
                      QString());
    QVERIFY(s_->DeleteXDataByType(XDataWeibo));
    const QList<Row> rows = rawRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].type, int(XDataRss));
    QVERIFY(s_->HasXDataTable(QStringLiteral("w")));
  }

  void lookupsAndContent() {
    STRU_XDATA_WIDGET_INFO* info = s_->AddXDataTable(QStringLiteral("T"), QStringLiteral("url-t"),
                                                     XDataBlank, QString(), QString());
    // The search does not wrap around: a single source has no successor, not even itself.
    QCOMPARE(s_->GetNextXDataTable(info->uid), nullptr);  // only one source

    // The number in each column is the key its cells have in the row maps: B has 1, so its cell in
    // the first row is "b1".
    info->columns = {{QStringLiteral("k1"), QStringLiteral("A"), 0},
                     {QStringLiteral("k2"), QStringLiteral("B"), 1}};
    info->rows = {{{0, QStringLiteral("a1")}, {1, QStringLiteral("b1")}},
                  {{0, QStringLiteral("a2")}}};
    // The count is a field of its own and has to be set along with the rows.
    info->rowCount = 2;
    QCOMPARE(s_->GetXDataRowCount(QStringLiteral("T")), 2);
    QCOMPARE(s_->GetXDataRowCount(QStringLiteral("none")), 0);
    QCOMPARE(s_->GetXDataHeaders(QStringLiteral("T")), (QStringList{"A", "B"}));
    QCOMPARE(s_->GetXDataColumns(QStringLiteral("T")).size(), 2);

    // The result is ordered by column, then by row. The empty name is skipped, so three names give
    // two lists.
    std::vector<QStringList> content = s_->GetXDataContent(QStringLiteral("T"), {"A", "", "B"});
    QCOMPARE(int(content.size()), 2);
    QCOMPARE(content[0], (QStringList{"a1", "a2"}));
    QCOMPARE(content[1], (QStringList{"b1", ""}));  // the row without that cell
    // An unknown column is not skipped like an empty name: it gives a list with one blank cell per
    // row, which keeps the result in step with the names.
    content = s_->GetXDataContent(QStringLiteral("T"), {"Z"});
    QCOMPARE(content.size(), size_t(1));
    QCOMPARE(content[0], (QStringList{"", ""}));
    // No source name, no column names or an unknown source each give an empty result.
    QVERIFY(s_->GetXDataContent(QString(), {"A"}).empty());
    QVERIFY(s_->GetXDataContent(QStringLiteral("T"), {}).empty());
    QVERIFY(s_->GetXDataContent(QStringLiteral("none"), {"A"}).empty());
    content = s_->GetXDataContentByFormat(QStringLiteral("T"), QStringLiteral("##B##A##"));
    QCOMPARE(int(content.size()), 1);  // B's closing marker leaves A unopened
    QCOMPARE(content[0], (QStringList{"b1", ""}));

    QCOMPARE(s_->GetXDataTableByUrl(QStringLiteral("url-t")), info);
    QVERIFY(!s_->HasXDataTableUrl(QStringLiteral("url-x")));

    STRU_XDATA_WIDGET_INFO* other =
        s_->AddXDataTable(QStringLiteral("U"), QString(), XDataBlank, QString(), QString());
    // Sources are ordered by uid, not by time of adding. The uids are random, so the test first
    // finds out which of the two is lower.
    STRU_XDATA_WIDGET_INFO* low = info->uid < other->uid ? info : other;
    STRU_XDATA_WIDGET_INFO* high = low == info ? other : info;
    // The lower uid leads to the higher one, which has no successor; an unknown uid has none
    // either.
    QCOMPARE(s_->GetNextXDataTable(low->uid), high);
    QCOMPARE(s_->GetNextXDataTable(high->uid), nullptr);
    QCOMPARE(s_->GetNextXDataTable(QUuid::createUuid()), nullptr);
    QCOMPARE(s_->GetXDataTableNames(), (QStringList{low->Name, high->Name}));
  }

 private:
  // A member, so that the directory lasts for the whole run and is removed with the test object.
  QTemporaryDir config_;
  // Borrowed from instance() in initTestCase and not deleted here.
  ZnCGEditGlobalSetting* s_ = nullptr;
};

QTEST_MAIN(tst_ZnCGEditGlobalSetting)
#include "tst_ZnCGEditGlobalSetting.moc"
