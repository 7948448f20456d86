// Starts the built editor as a user would: its own application directory,
// a project file on the command line, on an X display of its own; looks at
// its windows from outside and clicks them.
#include "core/ZnProjectFile.h"
#include "testsupport/XDesktop.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <platform/testsupport/TestAppDir.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

const QSize kPageSize(640, 360);

QString programPath() {
  return QString::fromLocal8Bit(qgetenv("ZN_DATA_DIR")) + QStringLiteral("/Scenoral");
}

// The first viewable window of that title and at least that wide, once
// there is one. (Untitled windows, as the splash, carry the program's name.)
void waitForWindow(const QString& display, const QProcess& process, const QString& title,
                   XDesktop::Window* found, int minimumWidth = 0) {
  QTRY_VERIFY_WITH_TIMEOUT(
      [&] {
        for (const XDesktop::Window& window :
             XDesktop::findWindows(display, title, process.processId())) {
          if (window.geometry.width() >= minimumWidth) {
            *found = window;
            return true;
          }
        }
        return false;
      }(),
      120000);
}

// "是" of a message box sits at the bottom right.
QPoint yesButtonOf(const QRect& message) {
  return message.bottomRight() - QPoint(10 + 40, 10 + 15);
}

// The close button at the right end of the main window's title bar.
QPoint closeButtonOf(const QRect& window) {
  return QPoint(window.right() - 5 - 13, window.top() + 19);
}

// The files the build lays beside the program that the folder lacks; the
// build's own tools and what the program writes as it runs are left out.
QStringList missingBeside(const QString& folder) {
  static const QStringList notShipped{QStringLiteral("TemplateConverter"), QStringLiteral("log"),
                                      QStringLiteral("CGPublichTemp")};
  const QDir built(QString::fromLocal8Bit(qgetenv("ZN_DATA_DIR")));
  QStringList missing;
  QDirIterator it(built.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = built.relativeFilePath(it.next());
    if (notShipped.contains(file.section(QLatin1Char('/'), 0, 0)))
      continue;
    if (!QFile::exists(folder + QLatin1Char('/') + file))
      missing << file;
  }
  return missing;
}

// What the ended program wrote to its error channel, passed on to ours.
QString errorsOf(QProcess& process) {
  const QByteArray errors = process.readAllStandardError();
  fwrite(errors.constData(), 1, static_cast<size_t>(errors.size()), stderr);
  return QString::fromLocal8Bit(errors);
}

// Said by the browser engine when its profile goes before a page of it.
const char* const kPageOutlivedProfile = "WebEnginePage still not deleted";

// The close button of a dialog's title bar, at its right end.
QPoint dialogCloseButtonOf(const QRect& dialog) {
  return QPoint(dialog.right() - 10 - 13, dialog.top() + 16);
}

QString readLog(const QString& appDir) {
  QString text;
  for (const QFileInfo& file : QDir(appDir + QStringLiteral("/log")).entryInfoList(QDir::Files)) {
    QFile log(file.filePath());
    if (log.open(QIODevice::ReadOnly))
      text += QString::fromUtf8(log.readAll());
  }
  return text;
}

}  // namespace

class tst_ScenoralSmoke : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(!display_.name().isEmpty());
    appDir_ = ZnTest::PrepareAppDir({QStringLiteral("zncg.db"), QStringLiteral("hlsl"),
                                     QStringLiteral("qss"), QStringLiteral("ZnCGImageEngine")});
    QVERIFY(QFile::exists(programPath()));
    project_ = appDir_ + QStringLiteral("/演示工程.zn");
    ZnCGGlobalSetting::instance().setCGFileSize(kPageSize);
    std::unique_ptr<ZnCG> first(ZnCG::createCg({0, 25, QStringLiteral("片头")}));
    std::unique_ptr<ZnCG> second(ZnCG::createCg({1, 25, QStringLiteral("字幕")}));
    QVERIFY(first && second);
    first->AddCGItem(ZnCG_NS::CSoureType_Channel);
    QString error;
    QVERIFY2(ZnProjectFile::Save(project_, {first.get(), second.get()}, kPageSize, 25,
                                 QStringLiteral("1.0"), error),
             qPrintable(error));
  }

  void openProjectThenCloseThroughTheWindow() {
    QProcess editor;
    start(editor, {project_});
    declineTheLogin(editor);
    XDesktop::Window window;
    // The main window: its minimum width is 1280.
    waitForWindow(display_.name(), editor, QStringLiteral("Scenoral"), &window, 1280);
    QVERIFY(window.id);
    QTRY_VERIFY_WITH_TIMEOUT(readLog(appDir_).contains(QStringLiteral("Scenoral启动完成")), 60000);
    const QString log = readLog(appDir_);
    QVERIFY(log.contains(QStringLiteral("open cg file, name = ") + project_));
    QVERIFY(log.contains(QStringLiteral("name = 字幕")));

    // A second start while this one runs is refused with a message.
    QProcess second;
    start(second, {project_});
    XDesktop::Window refusal;
    waitForWindow(display_.name(), second, QStringLiteral("提示"), &refusal);
    QVERIFY(refusal.id);
    QVERIFY(XDesktop::click(display_.name(), yesButtonOf(refusal.geometry)));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(editor.state(), QProcess::Running);

    QVERIFY(XDesktop::click(display_.name(), closeButtonOf(window.geometry)));
    QVERIFY(editor.waitForFinished(60000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
    QVERIFY(!errorsOf(editor).contains(QLatin1String(kPageOutlivedProfile)));
  }

  // The install lays out everything the editor reads beside itself: the
  // installed program runs from its own folder, as a user starts it.
  void installedProgramRunsFromItsOwnFolder() {
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    install.start(QStringLiteral(ZN_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(ZN_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(300000));
    QCOMPARE(install.exitCode(), 0);
    const QString launcher = prefix.filePath(QStringLiteral("bin/Scenoral"));
    const QString programDir = QFileInfo(QFileInfo(launcher).canonicalFilePath()).absolutePath();
    QVERIFY2(!programDir.isEmpty(), qPrintable(launcher));

    const QStringList missing = missingBeside(programDir);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    // The templates sit in one folder per category.
    QVERIFY(QDirIterator(programDir + QStringLiteral("/example"), {QStringLiteral("*.zn")},
                         QDir::Files, QDirIterator::Subdirectories)
                .hasNext());

    const QString project = programDir + QStringLiteral("/演示工程.zn");
    QVERIFY(QFile::copy(project_, project));
    QProcess editor;
    start(editor, {project}, launcher, QString());
    declineTheLogin(editor);
    XDesktop::Window window;
    waitForWindow(display_.name(), editor, QStringLiteral("Scenoral"), &window, 1280);
    QVERIFY(window.id);
    QTRY_VERIFY_WITH_TIMEOUT(readLog(programDir).contains(QStringLiteral("Scenoral启动完成")),
                             60000);
    QVERIFY(XDesktop::click(display_.name(), closeButtonOf(window.geometry)));
    QVERIFY(editor.waitForFinished(60000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
    QVERIFY(!errorsOf(editor).contains(QLatin1String(kPageOutlivedProfile)));
  }

  void projectThatCannotBeOpenedEndsWithAnError() {
    QProcess editor;
    start(editor, {appDir_ + QStringLiteral("/missing.zn")});
    declineTheLogin(editor);
    XDesktop::Window message;
    waitForWindow(display_.name(), editor, QStringLiteral("提示"), &message);
    QVERIFY(message.id);
    QVERIFY(XDesktop::click(display_.name(), yesButtonOf(message.geometry)));
    QVERIFY(editor.waitForFinished(60000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 1);
    QVERIFY(!errorsOf(editor).contains(QLatin1String(kPageOutlivedProfile)));
  }

 private:
  // The cloud login offered after the splash, closed as a user without an
  // account does.
  void declineTheLogin(const QProcess& editor) {
    XDesktop::Window login;
    waitForWindow(display_.name(), editor, QStringLiteral("登录ScenoralTarvo版"), &login);
    QVERIFY(login.id);
    QVERIFY(XDesktop::click(display_.name(), dialogCloseButtonOf(login.geometry)));
    QTRY_VERIFY_WITH_TIMEOUT(
        XDesktop::findWindows(display_.name(), QStringLiteral("登录ScenoralTarvo版"),
                              editor.processId())
            .isEmpty(),
        30000);
  }

  // An empty application directory leaves the program its own folder.
  void start(QProcess& process, const QStringList& arguments, const QString& program = programPath(),
             const QString& appDir = QStringLiteral("test")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ZNCG_APP_DIR"));
    if (!appDir.isEmpty())
      env.insert(QStringLiteral("ZNCG_APP_DIR"), appDir == QLatin1String("test") ? appDir_ : appDir);
    // The single-instance key lives beside the temporary folder.
    env.insert(QStringLiteral("TMPDIR"), appDir_);
    env.insert(QStringLiteral("DISPLAY"), display_.name());
    // Announcements to CG servers go to this machine only.
    env.insert(QStringLiteral("ZN_DISCOVERY_ADDRESS"), QStringLiteral("127.0.0.1"));
    process.setProcessEnvironment(env);
    // Errors are kept to be looked at, and passed on once the program ends.
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.start(program, arguments);
    QVERIFY(process.waitForStarted(60000));
  }

  XDesktop::PrivateDisplay display_;
  QString appDir_;
  QString project_;
};

// A GUI application for the pages of the project file, without widgets.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  tst_ScenoralSmoke test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_ScenoralSmoke.moc"
