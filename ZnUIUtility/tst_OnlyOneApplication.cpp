/*
 * Runs real helper processes against each other to test that one instance holds a name. Instance
 * starts a helper and collects its output, send() delivers a raw message to the server of that
 * name, and the tests wait for the lines the helper prints. Each test takes a fresh name from
 * uniqueName(), so leftovers of one cannot disturb another. The last two tests go below Qt and use
 * Unix sockets directly.
 */
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Upper limit for starting as well as for ending a helper.
const int kStartTimeoutMs = 10000;

QString helperPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/zn_single_instance_helper");
}

// On Unix a QLocalServer with a plain name creates its socket file in the temporary directory;
// this rebuilds that path.
QString socketPath(const QString& name) {
  return QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name;
}

// One run of the helper program under a server name.
struct Instance {
  QProcess process;
  QByteArray out;

  explicit Instance(const QString& name) {
    process.setProgram(helperPath());
    process.setArguments({name});
    process.start();
  }
  // Kills a helper that is still running, so that a test that fails early leaves no process behind
  // holding the name.
  ~Instance() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(kStartTimeoutMs);
    }
  }
  // Waits until the complete line has been printed. Output accumulates in out, so a line that was
  // read earlier is found at once. Returns false on timeout, or when the process has ended without
  // printing it.
  bool waitForLine(const QByteArray& line, int timeoutMs = kStartTimeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!out.split('\n').contains(line)) {
      if (timer.elapsed() > timeoutMs)
        return false;
      process.waitForReadyRead(50);
      out += process.readAllStandardOutput();
      if (process.state() == QProcess::NotRunning) {
        // After the exit no more output can come, so this last read settles the answer.
        out += process.readAllStandardOutput();
        return out.split('\n').contains(line);
      }
    }
    return true;
  }
};

// The result tells whether a connection was made, not whether the receiver acted on the message.
bool send(const QString& name, const QByteArray& message) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(2000))
    return false;
  socket.write(message);
  socket.flush();
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  return true;
}

// The process id separates parallel runs of this test, the counter the tests within one run.
QString uniqueName() {
  static int counter = 0;
  return QStringLiteral("zn_single_test_%1_%2")
      .arg(QCoreApplication::applicationPid())
      .arg(++counter);
}
}  // namespace

class tst_OnlyOneApplication : public QObject {
  Q_OBJECT
 private slots:
  // The helper must lie beside the test program; without it every test would fail on a timeout.
  void initTestCase() { QVERIFY(QFile::exists(helperPath())); }
  void secondStartReportsAndRaisesFirst();
  void onlyExactCloseEndsTheInstance();
  void recoversAfterFirstWasKilled();
  void busyInstanceKeepsItsName();
  void otherUsersCannotConnect();
};

void tst_OnlyOneApplication::secondStartReportsAndRaisesFirst() {
  const QString name = uniqueName();
  Instance first(name);
  // Wait before starting the second helper; otherwise either of the two could become the first.
  QVERIFY(first.waitForLine("running=0"));

  Instance second(name);
  QVERIFY(second.waitForLine("running=1"));
  QVERIFY(second.process.waitForFinished(kStartTimeoutMs));
  QCOMPARE(second.process.exitCode(), 0);
  QCOMPARE(second.process.readAllStandardError().split('\n').contains(name.toLocal8Bit() +
                                                                      " already running."),
           true);

  // Silence from the second start means: bring the window up.
  QVERIFY(first.waitForLine("maximized", 5000));
  QVERIFY(send(name, "close"));
  QVERIFY(first.waitForLine("quit"));
  QVERIFY(first.process.waitForFinished(kStartTimeoutMs));
  // An orderly exit removes the socket file.
  QVERIFY(!QFile::exists(socketPath(name)));
}

void tst_OnlyOneApplication::onlyExactCloseEndsTheInstance() {
  const QString name = uniqueName();
  Instance first(name);
  QVERIFY(first.waitForLine("running=0"));
  // Near misses of "close": other case, a trailing newline, an extra letter.
  for (const QByteArray& wrong :
       {QByteArray("Close"), QByteArray("close\n"), QByteArray("closed")}) {
    QVERIFY(send(name, wrong));
    // Still running after 300 ms counts as having ignored the message.
    QVERIFY2(!first.process.waitForFinished(300), wrong.constData());
  }
  QVERIFY(send(name, "close"));
  QVERIFY(first.process.waitForFinished(kStartTimeoutMs));
  QCOMPARE(first.process.exitCode(), 0);
  QVERIFY(!first.out.contains("maximized"));  // a message is not a second start
}

void tst_OnlyOneApplication::recoversAfterFirstWasKilled() {
  const QString name = uniqueName();
  {
    Instance crashed(name);
    QVERIFY(crashed.waitForLine("running=0"));
    ::kill(static_cast<pid_t>(crashed.process.processId()), SIGKILL);
    QVERIFY(crashed.process.waitForFinished(kStartTimeoutMs));
  }
  // SIGKILL gives the process no chance to clean up, so the next start meets a stale socket file.
  QVERIFY(QFile::exists(socketPath(name)));  // left behind

  Instance next(name);
  QVERIFY(next.waitForLine("running=0"));
  // The third start shows that the second did not merely report success but really holds the name.
  Instance third(name);
  QVERIFY(third.waitForLine("running=1"));
  QVERIFY(send(name, "close"));
  QVERIFY(next.process.waitForFinished(kStartTimeoutMs));
}

void tst_OnlyOneApplication::busyInstanceKeepsItsName() {
  // A live listener that accepts nothing and whose queue is full: connecting
  // times out, yet the name must not be taken from it.
  const QString name = uniqueName();
  const QByteArray path = QFile::encodeName(socketPath(name));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.constData(), path.size());
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  QVERIFY(listener >= 0);
  QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0);
  // With a backlog of 0 a few waiting connections fill the queue.
  QVERIFY(::listen(listener, 0) == 0);
  std::vector<int> queued;
  bool full = false;
  for (int i = 0; i < 16 && !full; ++i) {
    // Non-blocking, so that a full queue shows as EAGAIN instead of hanging the test.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 && errno == EAGAIN)
      full = true;
    // The sockets stay open to keep their places in the queue until the helper has finished.
    queued.push_back(fd);
  }
  QVERIFY(full);
  struct stat before {};
  QVERIFY(::stat(path.constData(), &before) == 0);

  {
    Instance late(name);
    QVERIFY(late.waitForLine("running=1"));
    QVERIFY(late.process.waitForFinished(kStartTimeoutMs));
  }
  struct stat after {};
  QVERIFY(::stat(path.constData(), &after) == 0);
  // The same inode means the path still leads to the listener's own socket file, not to one put in
  // its place.
  QCOMPARE(after.st_ino, before.st_ino);

  for (int fd : queued)
    ::close(fd);
  ::close(listener);
  ::unlink(path.constData());
}

void tst_OnlyOneApplication::otherUsersCannotConnect() {
  const QString name = uniqueName();
  Instance first(name);
  QVERIFY(first.waitForLine("running=0"));
  struct stat info {};
  const QByteArray path = QFile::encodeName(socketPath(name));
  QVERIFY(::stat(path.constData(), &info) == 0);
  // No permission bits for group or others.
  QCOMPARE(info.st_mode & 077, 0u);

  // The mode was checked for any user; the real connection attempt needs the right to change user.
  // Close the helper before skipping.
  if (::geteuid() != 0) {
    send(name, "close");
    QSKIP("needs root to act as another user");
  }
  // The child reports through its exit code: 0 when the connection was refused with EACCES, 1 for
  // any other result, 2 when it could not change identity. The group goes first, because after
  // setuid() the process may no longer change it.
  const pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls between fork and _exit.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
      ::_exit(2);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool refused =
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 && errno == EACCES;
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  QVERIFY(::waitpid(child, &status, 0) == child);
  // The exit code has meaning only if the child ended by itself and not by a signal.
  QVERIFY(WIFEXITED(status));
  QCOMPARE(WEXITSTATUS(status), 0);
  QVERIFY(send(name, "close"));
  QVERIFY(first.process.waitForFinished(kStartTimeoutMs));
}

QTEST_MAIN(tst_OnlyOneApplication)
#include "tst_OnlyOneApplication.moc"
