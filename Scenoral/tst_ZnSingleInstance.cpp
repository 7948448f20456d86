#include "ZnSingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

const char kRoleVariable[] = "ZN_SINGLE_INSTANCE_ROLE";

// The child side: "hold" keeps the key until its input closes; "crash"
// takes it and dies without letting it go.
int runChild(const QByteArray& role) {
  ZnSingleInstance instance;
  if (!instance.tryAcquire())
    return 3;
  std::printf("held\n");
  std::fflush(stdout);
  if (role == "crash")
    ::kill(::getpid(), SIGKILL);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  return 0;
}

}  // namespace

class tst_ZnSingleInstance : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The key lives beside the temporary folder: one of our own keeps this
    // test apart from any editor running on the machine.
    QVERIFY(tmp_.isValid());
    qputenv("TMPDIR", tmp_.path().toLocal8Bit());
  }

  void secondInstanceRefusedWhileTheFirstLives() {
    QProcess first;
    startChild(first, "hold");
    QVERIFY(first.waitForReadyRead(60000));
    QCOMPARE(first.readLine().trimmed(), QByteArray("held"));

    ZnSingleInstance second;
    QVERIFY(!second.tryAcquire());
    QVERIFY(!second.isHeld());

    first.closeWriteChannel();
    QVERIFY(first.waitForFinished(60000));
    QCOMPARE(first.exitCode(), 0);
    ZnSingleInstance afterwards;
    QVERIFY(afterwards.tryAcquire());
    QVERIFY(afterwards.isHeld());
  }

  void segmentOfACrashedInstanceIsTakenOver() {
    QProcess crashed;
    startChild(crashed, "crash");
    QVERIFY(crashed.waitForFinished(60000));
    QCOMPARE(crashed.exitStatus(), QProcess::CrashExit);
    QVERIFY(crashed.readAll().contains("held"));

    ZnSingleInstance next;
    QVERIFY(next.tryAcquire());
    // And it is really held again: a third start is refused.
    QProcess third;
    startChild(third, "hold");
    QVERIFY(third.waitForFinished(60000));
    QCOMPARE(third.exitCode(), 3);
  }

 private:
  void startChild(QProcess& child, const QByteArray& role) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRoleVariable), QString::fromLatin1(role));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
  }

  QTemporaryDir tmp_;
};

int main(int argc, char** argv) {
  const QByteArray role = qgetenv(kRoleVariable);
  if (!role.isEmpty())
    return runChild(role);
  QCoreApplication app(argc, argv);
  tst_ZnSingleInstance test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_ZnSingleInstance.moc"
