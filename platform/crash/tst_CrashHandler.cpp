/*
 * Checks the crash handler against real crashes. Each crash happens in a forked child, since it
 * ends the process; the parent reads the wait status for the signal and the temporary folder for
 * the dump. The child leaves with an exit code from 96 to 99 when a step fails or the crash does
 * not come, so such a failure differs from death by a signal.
 */
#include <platform/crash/CrashHandler.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

using ZnPlatform::CrashHandler;

namespace {

enum class Crash { NullWrite, Abort, DivideByZero, RaiseBus, RaiseIll, StackOverflow };

// Being volatile, these values hide the null write and the zero division from the optimiser. A
// child inherits by fork what the parent set here.
volatile uintptr_t g_nullAddress = 0;
volatile int g_zero = 0;
volatile int g_dividend = 7;  // unknown to the compiler, so a real division is made

// The crashes are made on purpose: sanitizers must let them happen.
#define ZN_REAL_CRASH __attribute__((no_sanitize("address", "undefined")))

// Each call takes more than 4096 bytes, so an 8 MiB stack is gone in about 2000 calls. Reading pad
// after the inner call stops the compiler from turning the recursion into a loop.
ZN_REAL_CRASH int recurse(int depth) {
  volatile char pad[4096];
  pad[0] = char(depth);
  return recurse(depth + 1) + pad[0];
}

[[noreturn]] ZN_REAL_CRASH void crash(Crash how) {
  switch (how) {
    case Crash::NullWrite:
      *reinterpret_cast<volatile int*>(g_nullAddress) = 1;
      break;
    case Crash::Abort:
      std::abort();
    case Crash::DivideByZero: {
      volatile int n = g_dividend / g_zero;
      (void)n;
      break;
    }
    case Crash::RaiseBus:
      ::raise(SIGBUS);
      break;
    case Crash::RaiseIll:
      ::raise(SIGILL);
      break;
    case Crash::StackOverflow:
      recurse(0);
      break;
  }
  ::_exit(99);  // the crash did not happen
}

// The child starts as a fresh program would: default actions (not the test
// framework's own crash reporter) and no core file.
void freshChild() {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    ::signal(sig, SIG_DFL);
  struct rlimit noCore {
    0, 0
  };
  ::setrlimit(RLIMIT_CORE, &noCore);
}

// Runs how in a child with the handler installed; returns the wait status.
int crashChild(const QString& dumpDir, Crash how) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    freshChild();
    // Install runs after the fork and after freshChild, so the previous handlers it records are
    // the default actions and the parent's own handlers stay as they were.
    if (!CrashHandler::Install(dumpDir, QStringLiteral("Scenoral"), QStringLiteral("1.0")))
      ::_exit(98);
    // crash does not return, so the child never gets back into the test framework and runs no
    // further tests.
    crash(how);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Gives an empty array unless the folder holds exactly one file, so a missing or a second dump
// makes the caller's content checks fail.
QByteArray onlyDump(const QString& dir) {
  const QStringList files = QDir(dir).entryList(QDir::Files);
  if (files.size() != 1)
    return QByteArray();
  QFile f(dir + QLatin1Char('/') + files.first());
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

}  // namespace

class tst_CrashHandler : public QObject {
  Q_OBJECT

 private slots:
  void crashLeavesDumpAndKillsWithSameSignal_data() {
    // The enum travels as an int because QFETCH needs a type known to Qt's meta-type system; the
    // test casts it back.
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("sig");
    QTest::addColumn<QString>("name");
    QTest::newRow("segv") << int(Crash::NullWrite) << SIGSEGV << QStringLiteral("SIGSEGV");
    QTest::newRow("abort") << int(Crash::Abort) << SIGABRT << QStringLiteral("SIGABRT");
    QTest::newRow("fpe") << int(Crash::DivideByZero) << SIGFPE << QStringLiteral("SIGFPE");
    QTest::newRow("bus") << int(Crash::RaiseBus) << SIGBUS << QStringLiteral("SIGBUS");
    QTest::newRow("ill") << int(Crash::RaiseIll) << SIGILL << QStringLiteral("SIGILL");
    // This row needs the alternate stack: with the normal one used up, the handler could not run
    // there.
    QTest::newRow("stack overflow")
        << int(Crash::StackOverflow) << SIGSEGV << QStringLiteral("SIGSEGV");
  }

  void crashLeavesDumpAndKillsWithSameSignal() {
    QFETCH(int, how);
    QFETCH(int, sig);
    QFETCH(QString, name);
    QTemporaryDir root;
    const QString dumps = root.path() + QStringLiteral("/dumps/ZnCG/64");  // made by Install
    const int status = crashChild(dumps, Crash(how));
    // A child that exits with 98 or 99 fails here, and the message shows its raw status.
    QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("status %1").arg(status)));
    QCOMPARE(WTERMSIG(status), sig);

    const QStringList files = QDir(dumps).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(files.first().startsWith(QStringLiteral("crash-")));
    QVERIFY(files.first().endsWith(name + QStringLiteral(".dmp")));
    const QByteArray dump = onlyDump(dumps);
    QVERIFY(dump.contains("product: Scenoral\n"));
    QVERIFY(dump.contains("version: 1.0\n"));
    // On Linux the first row expects "signal: 11 (SIGSEGV)".
    QVERIFY(dump.contains(QStringLiteral("signal: %1 (%2)\n").arg(sig).arg(name).toLatin1()));
    const int trace = dump.indexOf("backtrace:\n");
    // indexOf gives -1 when the heading is missing.
    QVERIFY(trace > 0);
    // At least the handler's frame and the crashing code's frames follow.
    QVERIFY(dump.mid(trace).count('\n') >= 3);
    // Symbolised lines name the binary a frame comes from, so the test's own name is expected
    // among them.
    QVERIFY(dump.mid(trace).contains("tst_CrashHandler"));
  }

  void faultAddressIsRecorded() {
    QTemporaryDir root;
    // A small address other than zero shows that the dump holds the real fault address and not
    // just a default 0. It is set before the fork and put back afterwards for later tests.
    g_nullAddress = 0x10;
    const int status = crashChild(root.path(), Crash::NullWrite);
    g_nullAddress = 0;
    QVERIFY(WIFSIGNALED(status));
    QVERIFY(onlyDump(root.path()).contains("address: 0x10\n"));
  }

  void uninstallRestoresPreviousHandler() {
    CrashHandler::Uninstall();  // nothing installed: nothing happens
    QVERIFY(!CrashHandler::IsInstalled());
    QTemporaryDir root;
    const pid_t pid = ::fork();
    if (pid == 0) {
      freshChild();
      if (!CrashHandler::Install(root.path(), QStringLiteral("p"), QStringLiteral("v")))
        ::_exit(98);
      if (!CrashHandler::IsInstalled())
        ::_exit(97);
      CrashHandler::Uninstall();
      // With a null new action, sigaction only reports the current one.
      struct sigaction now {};
      ::sigaction(SIGSEGV, nullptr, &now);
      if (CrashHandler::IsInstalled() || (now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL)
        ::_exit(96);
      // The crash after Uninstall must still kill the child, but leave the folder empty.
      crash(Crash::NullWrite);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("exit %1").arg(WEXITSTATUS(status))));
    QCOMPARE(WTERMSIG(status), SIGSEGV);
    QVERIFY(QDir(root.path()).entryList(QDir::Files).isEmpty());  // no dump after uninstall
  }

  void longTextsAreCut() {
    QTemporaryDir root;
    // Of the 200 characters 64 must remain. The check includes the newline after them, so a longer
    // text would not match.
    const QString longProduct(200, QLatin1Char('p'));
    const int status = [&] {
      const pid_t pid = ::fork();
      if (pid == 0) {
        freshChild();
        // The non-ASCII version shows that texts are written as UTF-8.
        if (!CrashHandler::Install(root.path(), longProduct, QStringLiteral("版本")))
          ::_exit(98);
        crash(Crash::Abort);
      }
      int s = 0;
      ::waitpid(pid, &s, 0);
      return s;
    }();
    QVERIFY(WIFSIGNALED(status));
    const QByteArray dump = onlyDump(root.path());
    QVERIFY(dump.contains("product: " + QByteArray(CrashHandler::kMaxEntryChars, 'p') + "\n"));
    QVERIFY(dump.contains(QStringLiteral("version: 版本\n").toUtf8()));
  }
};

QTEST_GUILESS_MAIN(tst_CrashHandler)
#include "tst_CrashHandler.moc"
