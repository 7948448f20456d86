/*
 * Tests that ProcessObject makes an object once when several threads ask together, and what
 * remains after the QCoreApplication is destroyed. Tracked objects log their making and
 * destruction in g_events; the test slot makes three of them, and main compares the log once the
 * application's block has closed. A mismatch there adds one to the exit code from QTest.
 */
#include <platform/ProcessObject.h>

#include <QCoreApplication>
#include <QStringList>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QStringList g_events;
std::atomic<int> g_made{0};

template <int N>
struct Tracked {
  Tracked() {
    ++g_made;
    g_events << QStringLiteral("made %1").arg(N);
  }
  ~Tracked() { g_events << QStringLiteral("gone %1").arg(N); }
};

using First = ZnPlatform::ProcessObject<Tracked<1>>;
using Second = ZnPlatform::ProcessObject<Tracked<2>>;
using Lasting = ZnPlatform::ProcessObject<Tracked<3>, ZnPlatform::Lifetime::UntilExit>;

}  // namespace

class tst_ProcessObject : public QObject {
  Q_OBJECT

 private slots:
  void madeOnceWhateverTheThreads() {
    // Has to come before the first Get, as it checks that nothing has been made yet.
    QVERIFY(!First::IfMade());
    std::vector<std::thread> threads;
    std::atomic<int> same{0};
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&] {
        static Tracked<1>* seen = nullptr;
        Tracked<1>* got = First::Get([] { return new Tracked<1>; });
        if (got && (!seen || seen == got)) {
          seen = got;
          ++same;
        }
      });
    }
    for (std::thread& t : threads)
      t.join();
    QCOMPARE(same.load(), 8);
    // Two makers running side by side would count 2 here; the other Tracked types are made only
    // further down.
    QCOMPARE(g_made.load(), 1);
    QVERIFY(First::IfMade());
    // The order of these calls fixes the order main expects: 1, 2, 3 made, then 2 gone before 1.
    QVERIFY(Second::Get([] { return new Tracked<2>; }));
    QVERIFY(Lasting::Get([] { return new Tracked<3>; }));
  }
};

// The application object goes: the objects made with it go in reverse order
// of making and are not made again; the lasting one stays.
int main(int argc, char** argv) {
  int failures = 0;
  {
    QCoreApplication app(argc, argv);
    tst_ProcessObject test;
    failures = QTest::qExec(&test, argc, argv);
  }
  const QStringList want{QStringLiteral("made 1"), QStringLiteral("made 2"),
                         QStringLiteral("made 3"), QStringLiteral("gone 2"),
                         QStringLiteral("gone 1")};
  // "gone 3" is absent from the wanted log because the lasting object must still exist here, while
  // a new Get of the first must give null.
  const bool gone = g_events == want && !First::IfMade() && !Second::IfMade() &&
                    !First::Get([] { return new Tracked<1>; }) && Lasting::IfMade();
  if (!gone)
    qWarning("after the application: %s", qPrintable(g_events.join(QLatin1String(", "))));
  return failures + (gone ? 0 : 1);
}

#include "tst_ProcessObject.moc"
