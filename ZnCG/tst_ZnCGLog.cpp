/*
 * Checks that the engine's log lines go to files of its own while a host in the same process logs
 * through glog with its own settings. The formatting helper is tested directly. The rest runs in a
 * child process, because glog is initialised once per process and the order in which host and
 * engine start is what varies. The child writes marked lines from both sides, and the parent then
 * searches the log files for the markers.
 */
#include "ZnCGGlobalSetting.h"
#include "ZnCGLog.h"

#include <glog/logging.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The tests search with contains, so neither marker may be part of the other.
const char* const kEngineMarker = "engine-line-7f3a";
const char* const kHostMarker = "host-line-91c2";

// A host process: sets up its own glog before or after the engine starts
// and logs one line from each side.
int runChild(const QString& order) {
  const QByteArray logDir = QFile::encodeName(qEnvironmentVariable("ZNCG_APP_DIR") + "/log");
  // Both orders use the same setup, so they differ only in whether it runs before or after the
  // engine starts.
  auto startHost = [&] {
    FLAGS_log_dir = logDir.constData();
    // Level 1 is WARNING in glog, so the host's INFO lines are dropped while its marker line still
    // passes.
    FLAGS_minloglevel = 1;
    FLAGS_logtostderr = false;
    google::InitGoogleLogging("Scenoral");
  };
  if (order == "host-first")
    startHost();
  ZnCGGlobalSetting::instance();
  ZNCG_LOG_WARNING("%s %d", kEngineMarker, 42);
  if (order == "engine-first")
    startHost();
  LOG(WARNING) << kHostMarker;
  // Numbered arguments swap the order: the line reads as the marker followed by "second".
  ZNCG_LOG_ERROR("%2$s %1$s", "second", kEngineMarker);
  // Flushes INFO and the levels above it, so that the lines are on disk when the parent reads the
  // files.
  google::FlushLogFiles(google::GLOG_INFO);
  return 0;
}

// Joins all files that match, since glog puts the time and process id into the names and they
// cannot be known exactly.
QByteArray readFiles(const QString& dir, const QString& pattern) {
  QByteArray all;
  for (const QFileInfo& f : QDir(dir).entryInfoList({pattern}, QDir::Files)) {
    QFile file(f.absoluteFilePath());
    if (file.open(QIODevice::ReadOnly))
      all += file.readAll();
  }
  return all;
}

}  // namespace

class tst_ZnCGLog : public QObject {
  Q_OBJECT

 private slots:
  void formatToBuffer();
  void engineWritesItsOwnFiles_data();
  void engineWritesItsOwnFiles();
};

void tst_ZnCGLog::formatToBuffer() {
  char buffer[ZnCGLog::kBufferSize];
  ZnCGLog::FormatToBuffer(buffer, sizeof(buffer), "%s=%d", "a", 5);
  QCOMPARE(QByteArray(buffer), QByteArray("a=5"));
  ZnCGLog::FormatToBuffer(buffer, sizeof(buffer), "%2$s-%1$s", "x", "y");
  QCOMPARE(QByteArray(buffer), QByteArray("y-x"));
  // Text that does not fit leaves an empty string, not a cut one. The longest that fits is
  // kBufferSize - 1 characters, as the terminating zero takes the last place.
  const QByteArray big(5000, 'z');
  ZnCGLog::FormatToBuffer(buffer, sizeof(buffer), "%s", big.constData());
  QCOMPARE(buffer[0], '\0');
  const QByteArray exact(ZnCGLog::kBufferSize - 1, 'q');
  ZnCGLog::FormatToBuffer(buffer, sizeof(buffer), "%s", exact.constData());
  QCOMPARE(qstrlen(buffer), uint(ZnCGLog::kBufferSize - 1));
}

void tst_ZnCGLog::engineWritesItsOwnFiles_data() {
  QTest::addColumn<QString>("order");
  QTest::newRow("host starts glog first") << QStringLiteral("host-first");
  QTest::newRow("engine starts first") << QStringLiteral("engine-first");
}

void tst_ZnCGLog::engineWritesItsOwnFiles() {
  QFETCH(QString, order);
  QTemporaryDir appDir;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZNCG_APP_DIR", appDir.path());
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {"--child", order});
  QVERIFY(child.waitForFinished(30000));
  QCOMPARE(child.exitCode(), 0);
  const QByteArray stderrText = child.readAllStandardError();
  QVERIFY2(!stderrText.contains(kEngineMarker), "engine lines never go to stderr");

  const QString logDir = appDir.path() + "/log";
  // glog also writes a line to the files of the lower severities, so the WARNING files must hold
  // the error line too.
  const QByteArray engineWarnings = readFiles(logDir, "ZnCG_DLL.*.WARNING.*");
  QVERIFY2(engineWarnings.contains(QByteArray(kEngineMarker) + " 42"), engineWarnings.constData());
  QVERIFY(engineWarnings.contains("zncg_dll load end!"));
  QVERIFY(engineWarnings.contains(QByteArray(kEngineMarker) + " second"));
  // The line names the source file and function of the caller, so the macro has to pass on the
  // place where it is used.
  QVERIFY(engineWarnings.contains("tst_ZnCGLog.cpp"));
  QVERIFY(engineWarnings.contains("runChild"));
  QVERIFY(!engineWarnings.contains(kHostMarker));
  // Severity works in one direction only: the ERROR files hold the error line but not the warning.
  const QByteArray engineErrors = readFiles(logDir, "ZnCG_DLL.*.ERROR.*");
  QVERIFY(engineErrors.contains(QByteArray(kEngineMarker) + " second"));
  QVERIFY(!engineErrors.contains(QByteArray(kEngineMarker) + " 42"));

  // glog names its files after the program name given to InitGoogleLogging, which tells the host's
  // files from the engine's.
  const QByteArray hostLines = readFiles(logDir, "Scenoral.*");
  QVERIFY2(hostLines.contains(kHostMarker), hostLines.constData());
  QVERIFY(!hostLines.contains(kEngineMarker));
}

// The child switch counts only together with an order after it, and it is handled before qExec
// sees the arguments.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc > 2 && qstrcmp(argv[1], "--child") == 0)
    return runChild(QString::fromLatin1(argv[2]));
  tst_ZnCGLog test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGLog.moc"
