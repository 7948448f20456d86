/*
 * Checks the crash handler against a real crash: a forked child starts the handler and writes to a
 * bad address, and the parent then reads the dump left in the folder. The cache directory is
 * redirected to a temporary one first, so the user's own dumps are not touched. The handler is
 * process-wide, so the slot that starts it in this process also stops it.
 */
#include "Dump/ZnExceptionHandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

namespace {

// Volatile, so the compiler cannot see that the address is null and drop the write.
volatile uintptr_t g_badAddress = 0;

// The crash is made on purpose: sanitizers must let it happen.
__attribute__((no_sanitize("address", "undefined"))) void writeToBadAddress() {
  *reinterpret_cast<volatile int*>(g_badAddress) = 1;
}

}  // namespace

class tst_ZnExceptionHandler : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(cache_.isValid());
    // Must come before the first DumpFolder(), as QStandardPaths takes the generic cache location
    // from this variable.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
  }

  void dumpFolderIsUnderTheUserCache() {
    QCOMPARE(ZnExceptionHandler::DumpFolder(), cache_.path() + QStringLiteral("/dumps/ZnCG/64"));
  }

  void stopWithoutStartDoesNothing() {
    ZnExceptionHandler::instance()->stop();
    QVERIFY(!ZnExceptionHandler::instance()->isRunning());
  }

  // A child that crashes with the handler running leaves a dump with the
  // signal, the custom entries and a backtrace, and still dies of SIGSEGV.
  void segvChildLeavesDump() {
    QDir(ZnExceptionHandler::DumpFolder()).removeRecursively();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Undoes handlers inherited across fork, such as those Qt Test may have installed, so that
      // the child can die of the signal itself.
      for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::signal(sig, SIG_DFL);
      struct rlimit noCore {
        0, 0
      };
      ::setrlimit(RLIMIT_CORE, &noCore);
      // Codes 98 and 99 tell a failed start from a write that did not crash; either makes
      // WIFSIGNALED false in the parent.
      if (!ZnExceptionHandler::instance()->start())
        ::_exit(98);
      writeToBadAddress();
      ::_exit(99);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGSEGV);

    const QStringList dumps = QDir(ZnExceptionHandler::DumpFolder()).entryList(QDir::Files);
    QCOMPARE(dumps.size(), 1);
    QFile f(ZnExceptionHandler::DumpFolder() + QLatin1Char('/') + dumps.first());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray dump = f.readAll();
    QVERIFY(dump.contains("product: Scenoral\n"));
    QVERIFY(dump.contains("version: 1.0\n"));
    QVERIFY(dump.contains("signal: 11 (SIGSEGV)\n"));
    QVERIFY(dump.contains("backtrace:\n"));
    // Searched only from the heading on, so the program's name earlier in the dump cannot satisfy
    // the check.
    QVERIFY(dump.mid(dump.indexOf("backtrace:\n")).contains("tst_ZnExceptionHandler"));
  }

  void startAndStopInThisProcess() {
    ZnExceptionHandler* handler = ZnExceptionHandler::instance();
    QVERIFY(handler->start());
    QVERIFY(handler->isRunning());
    QVERIFY(QDir(ZnExceptionHandler::DumpFolder()).exists());
    handler->stop();
    QVERIFY(!handler->isRunning());
  }

 private:
  QTemporaryDir cache_;
};

QTEST_GUILESS_MAIN(tst_ZnExceptionHandler)
#include "tst_ZnExceptionHandler.moc"
