/*
 * Exercises the page registry: the order of its signals, the page that is current after an insert,
 * a removal or a move, the making of unique names and the error texts. makeInfo builds a page with
 * its ui and undo stack, and insert hands all three to the registry, which destroys them on
 * removal. RegistryLog turns the signals into lines of text, so comparing one list checks both
 * their content and their order. The registry is shared by the whole process, so cleanup empties
 * it after each test.
 */
#include "ZnCGEditGlobalSetting.h"
#include "ZnCGManager.h"
#include "GlobalUndoGroup.h"
#include "timeline/ZnCGUi.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QUndoStack>
#include <QtTest>

namespace {

// Every registry signal as one line of text, pages named by their names.
struct RegistryLog {
  // Records from its construction on, so pages inserted earlier leave no lines. The guard is the
  // context of each connection: when the log goes out of scope they end, and no lambda runs on a
  // dead log.
  RegistryLog() {
    ZnCGManager* m = ZnCGManager::instance();
    auto name = [](ZnCG* cg) { return cg ? cg->GetCGName() : QStringLiteral("null"); };
    QObject::connect(m, &ZnCGManager::signalCGAdd, &guard, [=](int i, ZnCG* cg) {
      lines << QStringLiteral("add %1 %2").arg(i).arg(name(cg));
    });
    // The name is read while the signal is being sent, so the page must still exist at that
    // moment.
    QObject::connect(m, &ZnCGManager::signalCGAbouttoDel, &guard, [=](int i, ZnCG* cg) {
      lines << QStringLiteral("del %1 %2").arg(i).arg(name(cg));
    });
    QObject::connect(
        m, &ZnCGManager::signalCurCGChanged, &guard, [=](int i, ZnCG* cg, int oldI, ZnCG* oldCg) {
          // New index and page first, then the old ones: "cur 1 B 0 A" means that B at 1 took over
          // from A at 0.
          lines
              << QStringLiteral("cur %1 %2 %3 %4").arg(i).arg(name(cg)).arg(oldI).arg(name(oldCg));
        });
    QObject::connect(m, &ZnCGManager::signalCGIndexChanged, &guard, [=](int from, int to) {
      lines << QStringLiteral("moved %1 %2").arg(from).arg(to);
    });
  }
  QStringList lines;
  // Declared after the lines and therefore destroyed before them, so the connections end while the
  // list still exists.
  QObject guard;
};

QStringList pageNames() {
  QStringList names;
  for (const CGInfo& info : ZnCGManager::instance()->GetCGInfoList())
    names << info.cg->GetCGName();
  return names;
}

}  // namespace

class tst_ZnCGManager : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    // Small pages will do, as no test here looks at their pixels.
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(64, 36));
    // Creating a page can fail and give null. If it does so here, QtTest skips the tests, which
    // use their pages without checking them.
    QVERIFY(insertPage("probe"));
    ZnCGManager::instance()->removeAll();
  }
  void cleanup() { ZnCGManager::instance()->removeAll(); }

  void insertAddsThenMakesCurrent() {
    RegistryLog log;
    CGInfo a = makeInfo("A");
    ZnCGManager::instance()->insert(a);
    insertPage("B");
    // The page is announced before it becomes current, so a receiver knows it by the time of the
    // change. The first insert has no predecessor, hence -1 and null.
    QCOMPARE(log.lines, QStringList({"add 0 A", "cur 0 A -1 null", "add 1 B", "cur 1 B 0 A"}));
    QCOMPARE(ZnCGManager::instance()->GetCurCG(), ZnCGManager::instance()->GetCGInfoList()[1].cg);
    // The limit is set by insert, since makeInfo leaves the stack at Qt's default, which is
    // unlimited.
    QCOMPARE(a.undoStack->undoLimit(), 20);
    QVERIFY(GlobalUndoGroup::instance()->stacks().contains(a.undoStack));
    QCOMPARE(a.ui->getCG(), a.cg);
    QCOMPARE(ZnCGManager::instance()->GetCGUi(a.cg), a.ui);
    QCOMPARE(ZnCGManager::instance()->GetUndoStack(a.cg), a.undoStack);
  }

  void remove_data() {
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("signals_");
    QTest::addColumn<QString>("currentAfter");
    const QStringList abc{"A", "B", "C"};
    QTest::newRow("only page") << QStringList{"A"} << 0 << 0
                               << QStringList{"cur -1 null -1 null", "del 0 A"} << "null";
    // A removed page that was current is not named as the old one, hence -1 and null. The "cur"
    // index counts after the removal, the "del" index before it: C leaves from 2, and B at 1 takes
    // over because nothing follows C.
    QTest::newRow("current last of three")
        << abc << 2 << 2 << QStringList{"cur 1 B -1 null", "del 2 C"} << "B";
    QTest::newRow("current first of three")
        << abc << 0 << 0 << QStringList{"cur 0 B -1 null", "del 0 A"} << "B";
    // The old page named is the one that was on screen, wherever it went.
    QTest::newRow("in front of the current")
        << abc << 2 << 0 << QStringList{"cur 0 B 1 C", "del 0 A"} << "B";
    // The page that moves up into the gap becomes current even if another one was on screen:
    // without B the list is A, C, so C at 1 follows A at 0.
    QTest::newRow("behind the current")
        << abc << 0 << 1 << QStringList{"cur 1 C 0 A", "del 1 B"} << "C";
  }
  void remove() {
    QFETCH(QStringList, pages);
    QFETCH(int, current);
    QFETCH(int, removed);
    QFETCH(QStringList, signals_);
    QFETCH(QString, currentAfter);
    for (const QString& name : pages)
      insertPage(name);
    ZnCGManager* m = ZnCGManager::instance();
    m->SetCurIndex(current);
    // A copy, because the registry's own entry is gone after the removal while the pointers are
    // still needed for comparison.
    const CGInfo doomed = m->GetCGInfoList().at(removed);
    QStringList deleted;
    for (QObject* o : {static_cast<QObject*>(doomed.undoStack), static_cast<QObject*>(doomed.ui),
                       static_cast<QObject*>(doomed.cg)}) {
      // destroyed is sent from the QObject destructor, so the pointers are compared by address and
      // not dereferenced.
      connect(o, &QObject::destroyed, this, [&deleted, o, doomed] {
        deleted << (o == doomed.undoStack ? "stack" : o == doomed.ui ? "ui" : "page");
      });
    }
    RegistryLog log;
    m->remove(doomed.cg);
    QCOMPARE(log.lines, signals_);
    // The stack has the page as its QObject parent, so a page deleted first would take the stack
    // with it.
    QCOMPARE(deleted, QStringList({"stack", "ui", "page"}));
    QCOMPARE(m->GetCurCG() ? m->GetCurCG()->GetCGName() : QStringLiteral("null"), currentAfter);
    QCOMPARE(m->Count(), pages.size() - 1);
  }

  void removeAllSignalsOnceThenEachPage() {
    insertPage("A");
    insertPage("B");
    insertPage("C");
    ZnCGManager::instance()->SetCurIndex(1);
    RegistryLog log;
    ZnCGManager::instance()->removeAll();
    // The change of the current page is signalled once, before the first deletion. Pages leave
    // from the front, so each of them has index 0 when its turn comes.
    QCOMPARE(log.lines, QStringList({"cur -1 null 1 B", "del 0 A", "del 0 B", "del 0 C"}));
    QCOMPARE(ZnCGManager::instance()->Count(), 0);
    QCOMPARE(ZnCGManager::instance()->GetCurIndex(), -1);
  }

  void move_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("currentAfter");
    // The target is the index the page has after the move: A taken from 0 to 2 gives B, C, A. The
    // page on screen stays current, so its index may change even if another page moved.
    QTest::newRow("current page moves") << 0 << 0 << 2 << QStringList{"B", "C", "A"} << 2;
    QTest::newRow("page carried across the current")
        << 1 << 0 << 2 << QStringList{"B", "C", "A"} << 0;
    QTest::newRow("behind the current") << 0 << 1 << 2 << QStringList{"A", "C", "B"} << 0;
  }
  void move() {
    QFETCH(int, current);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);
    QFETCH(int, currentAfter);
    insertPage("A");
    insertPage("B");
    insertPage("C");
    ZnCGManager* m = ZnCGManager::instance();
    m->SetCurIndex(current);
    ZnCG* shown = m->GetCurCG();
    // The inserts may have set the flag already, so it is cleared to show that the move sets it.
    ZnCGEditGlobalSetting::instance()->SetFileChanged(false);
    RegistryLog log;
    m->move(from, to);
    // value(0) gives an empty string for an empty list, so a missing signal fails the comparison
    // instead of stopping the program.
    QCOMPARE(log.lines.value(0), QStringLiteral("moved %1 %2").arg(from).arg(to));
    QCOMPARE(pageNames(), order);
    QCOMPARE(m->GetCurIndex(), currentAfter);
    QCOMPARE(m->GetCurCG(), shown);
    QVERIFY(ZnCGEditGlobalSetting::instance()->IsFileChanged());
  }

  void setCurIndexSignalsEvenWhenUnchanged() {
    insertPage("A");
    RegistryLog log;
    ZnCGManager::instance()->SetCurIndex(0);
    // Old and new are the same page. The signal comes all the same, so a receiver must cope with a
    // change that changes nothing.
    QCOMPARE(log.lines, QStringList({"cur 0 A 0 A"}));
  }

  void uniqueNames_data() {
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("given");
    QTest::newRow("free") << QStringList{"X"} << "CG页1"
                          << "CG页1";
    QTest::newRow("taken once") << QStringList{"CG页1"} << "CG页1"
                                << "CG页1 - 副本";
    QTest::newRow("taken twice") << QStringList{"CG页1", "CG页1 - 副本"} << "CG页1"
                                 << "CG页1 - 副本 (2)";
    // The first free name is taken, counting from the plain suffix, even if a higher number is
    // already in use.
    QTest::newRow("gap is reused") << QStringList{"CG页1", "CG页1 - 副本 (2)"} << "CG页1"
                                   << "CG页1 - 副本";
    QTest::newRow("case matters") << QStringList{"abc"} << "ABC"
                                  << "ABC";
    // A "%2" in a name would be replaced if the name went through chained QString::arg calls, so
    // it has to come out unchanged.
    QTest::newRow("markers in the name stay") << QStringList{"a%2", "a%2 - 副本"} << "a%2"
                                              << "a%2 - 副本 (2)";
  }
  void uniqueNames() {
    QFETCH(QStringList, others);
    QFETCH(QString, wanted);
    QFETCH(QString, given);
    for (const QString& name : others)
      insertPage(name);
    // Created under another name, so that the rename alone decides the result.
    ZnCG* page = insertPage("page");
    ZnCGManager::instance()->RenameCG(page, wanted);
    QCOMPARE(page->GetCGName(), given);
  }

  void renameToOwnNameKeepsIt() {
    ZnCG* page = insertPage("CG页1");
    // The page's own name does not count as taken; otherwise it would get the copy suffix here.
    ZnCGManager::instance()->RenameCG(page, QStringLiteral("CG页1"));
    QCOMPARE(page->GetCGName(), QStringLiteral("CG页1"));
  }

  void unknownPagesAreIgnored() {
    insertPage("A");
    CGInfo stranger = makeInfo("S");
    RegistryLog log;
    ZnCGManager* m = ZnCGManager::instance();
    m->remove(stranger.cg);
    m->remove(nullptr);
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(m->IndexOf(stranger.cg), -1);
    QVERIFY(!m->GetCGUi(stranger.cg));
    QVERIFY(!m->GetUndoStack(stranger.cg));
    // The stranger was not inserted, so the test still owns its parts. The stack goes before the
    // page, its parent, which would otherwise delete it first and leave a second delete on a dead
    // pointer.
    delete stranger.undoStack;
    delete stranger.ui;
    delete stranger.cg;
  }

  void errorTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("-2") << -2
                        << QStringLiteral(
                               "本CG素材大小超过了限定(50M)!\n\n操作已经生效,"
                               "但可能与预期不符(内容被随机删减到限定大小内)！");
    QTest::newRow("-1") << -1 << QStringLiteral("创建CG失败,可能的原因:显卡资源不足!");
    // Codes without a text of their own, 0 and positive ones included, get the general text.
    QTest::newRow("0") << 0 << QStringLiteral("未知错误");
    QTest::newRow("5") << 5 << QStringLiteral("未知错误");
  }
  void errorTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(GetCGErrorText(code), text);
  }

 private:
  // If the page cannot be created, the info comes back with a null cg and nothing else is built.
  // Until insert is called, the caller owns all three parts.
  static CGInfo makeInfo(const QString& name) {
    ZnCG_NS::CG_Common_Info common;
    common.name = name;
    CGInfo info;
    info.cg = ZnCG::createCg(common);
    if (!info.cg)
      return info;
    info.ui = new ZnCGUi(nullptr);
    info.undoStack = new QUndoStack(info.cg);
    return info;
  }
  // Returns null if the page could not be created, in which case nothing was inserted. Otherwise
  // the registry owns the page, and the pointer is good until its removal.
  static ZnCG* insertPage(const QString& name) {
    CGInfo info = makeInfo(name);
    if (info.cg)
      ZnCGManager::instance()->insert(info);
    return info.cg;
  }
};

QTEST_MAIN(tst_ZnCGManager)
#include "tst_ZnCGManager.moc"
