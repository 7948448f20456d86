/*
 * Tests the converter window as a user works it: the paths are set directly or through the dialog
 * buttons, the begin button is clicked, and the outcome is read from the fields, the target file
 * and the recorded messages. FakeDialogs replaces the real dialogs, so no test waits for input.
 * Each test gets a new window and a new fake, and starts with no files in the shared directory.
 */
#include "TemplateConverter.h"

#include "ConverterDialogs.h"
#include <platform/testsupport/TestAppDir.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

namespace {

const QString kGoldenSource = QStringLiteral(ZN_SOURCE_DIR "/testdata/two_pages.old.json");
const QString kDamaged = QStringLiteral("没有打开文件或者打开的文件已经损坏");
const QString kSourceFailed = QStringLiteral("打开文件失败");

// Answers the file dialogs from a script and records what it is asked.
class FakeDialogs : public ConverterDialogs {
 public:
  QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter) override {
    asked << QStringList{caption, dir, filter};
    parents << parent;
    return answer;
  }
  QString SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                       const QString& filter) override {
    asked << QStringList{caption, proposed, filter};
    parents << parent;
    return answer;
  }
  // Title and text are joined with a slash into one string, the form that Warning builds for the
  // expected side.
  void Inform(const QString& title, const QString& text) override {
    messages << title + QLatin1Char('/') + text;
  }

  // Returned by both file dialogs until it is changed. An empty string plays the part of a
  // cancelled dialog.
  QString answer;
  // One entry per file dialog in the order of the calls: caption, then start folder or proposed
  // name, then filter.
  QList<QStringList> asked;
  QList<QWidget*> parents;
  QStringList messages;
};

// Builds the entry FakeDialogs records for a message under the warning title, so one comparison
// covers title and text.
QString Warning(const QString& text) {
  return QStringLiteral("警告/") + text;
}

}  // namespace

class tst_TemplateConverter : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void form();
  void fileDialogsFillOrClearFields_data();
  void fileDialogsFillOrClearFields();
  void convertsOnClick();
  void failedReadDoesNotConvertAgain();
  void emptySourceAndNothingReadBefore();
  void arraySource();
  void emptySavePathIsReported();

 private:
  void SetPaths(const QString& source, const QString& target);
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  QDir m_dir;
  TemplateConverter* m_window = nullptr;
  // Not owned here: the window receives the fake through a unique_ptr, and this pointer only lets
  // the tests script it and read its records. init sets it anew for each test.
  FakeDialogs* m_dialogs = nullptr;
};

void tst_TemplateConverter::initTestCase() {
  m_dir.setPath(ZnTest::PrepareAppDir({}));
}

void tst_TemplateConverter::init() {
  for (const QString& name : m_dir.entryList(QDir::Files))
    m_dir.remove(name);
  m_window = new TemplateConverter();
  auto dialogs = std::make_unique<FakeDialogs>();
  // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
  m_dialogs = dialogs.get();
  m_window->SetDialogs(std::move(dialogs));
}

// Qt Test calls this after a failed test as well, so a window never carries its state into the
// next test.
void tst_TemplateConverter::cleanup() {
  delete m_window;
  m_window = nullptr;
}

// Writes into the fields without opening a dialog, so tests of the conversion do not depend on the
// dialog buttons.
void tst_TemplateConverter::SetPaths(const QString& source, const QString& target) {
  m_window->Form().m_uiFilePath->setText(source);
  m_window->Form().m_uiSavePath->setText(target);
}

void tst_TemplateConverter::form() {
  QCOMPARE(m_window->objectName(), QStringLiteral("TemplateConverterClass"));
  QCOMPARE(m_window->windowTitle(), QStringLiteral("TemplateConverter"));
  QCOMPARE(m_window->size(), QSize(600, 400));

  // Pairs of object name and visible text. The names are checked as well, since the lookup below
  // goes by name.
  const QList<QPair<QString, QString>> texts{{"label", "转换文件地址："},
                                             {"m_uiOpenFile", "选择转换文件"},
                                             {"label_2", "保存文件地址："},
                                             {"m_uiSelectSavePath", "选择保存地址"},
                                             {"m_uiBegin", "开始转化"}};
  for (const auto& [name, text] : texts) {
    // Labels and buttons have no common class with a text method, but both expose a "text"
    // property, so one loop can check them through QObject.
    const QObject* widget = m_window->findChild<QObject*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->property("text").toString(), text);
  }
  QVERIFY(m_window->findChild<QLineEdit*>("m_uiFilePath"));
  QVERIFY(m_window->findChild<QLineEdit*>("m_uiSavePath"));
  QVERIFY(!m_window->findChild<QMenuBar*>());
  QVERIFY(!m_window->findChild<QToolBar*>());
  QVERIFY(!m_window->findChild<QStatusBar*>());
}

// The request column lists the three strings in the order in which FakeDialogs records them.
void tst_TemplateConverter::fileDialogsFillOrClearFields_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QStringList>("request");

  QTest::newRow("source") << "m_uiOpenFile"
                          << "m_uiFilePath" << QStringList{"选择CG文件", ".", "zn(*.zn)"};
  QTest::newRow("target") << "m_uiSelectSavePath"
                          << "m_uiSavePath" << QStringList{"保存文件", "./1.zn", "zn (*.zn)"};
}

void tst_TemplateConverter::fileDialogsFillOrClearFields() {
  QFETCH(QString, button);
  QFETCH(QString, field);
  QFETCH(QStringList, request);
  auto* clicked = m_window->findChild<QPushButton*>(button);
  auto* edit = m_window->findChild<QLineEdit*>(field);
  QVERIFY(clicked && edit);

  m_dialogs->answer = QStringLiteral("/tmp/chosen.zn");
  Click(clicked);
  QCOMPARE(edit->text(), QStringLiteral("/tmp/chosen.zn"));

  // A cancelled dialog does not keep the earlier choice: the field becomes empty.
  m_dialogs->answer.clear();  // cancelled
  Click(clicked);
  QCOMPARE(edit->text(), QString());

  // Both clicks must ask for exactly the same thing. The path in the field after the first click
  // does not change the folder or name proposed by the second.
  QCOMPARE(m_dialogs->asked, (QList<QStringList>{request, request}));
  // value(0) gives a null pointer if no dialog was asked for, so the check fails instead of
  // reading past the end of the list.
  QCOMPARE(m_dialogs->parents.value(0), static_cast<QWidget*>(m_window));
  QVERIFY(m_dialogs->messages.isEmpty());
}

// Success is silent: the only sign of it is the written target, so the test looks for an absence
// of messages and then reads the file.
void tst_TemplateConverter::convertsOnClick() {
  SetPaths(kGoldenSource, m_dir.filePath("out.zn"));
  Click(m_window->Form().m_uiBegin);

  QVERIFY(m_dialogs->messages.isEmpty());
  QFile out(m_dir.filePath("out.zn"));
  QVERIFY(out.open(QIODevice::ReadOnly));
  QCOMPARE(QJsonDocument::fromBinaryData(out.readAll()).object().value("width"), QJsonValue(1280));
}

// The document of an earlier read must not reach the new target.
void tst_TemplateConverter::failedReadDoesNotConvertAgain() {
  SetPaths(kGoldenSource, m_dir.filePath("first.zn"));
  Click(m_window->Form().m_uiBegin);
  QVERIFY(QFile::exists(m_dir.filePath("first.zn")));

  // The same window is used again, so the document of the first click is still loaded when this
  // read fails.
  SetPaths(m_dir.filePath("missing.json"), m_dir.filePath("second.zn"));
  Click(m_window->Form().m_uiBegin);

  // Exactly one message is expected: the failed read ends the click, and no second warning about
  // the conversion follows.
  QCOMPARE(m_dialogs->messages, QStringList{Warning(kSourceFailed)});
  QVERIFY(!QFile::exists(m_dir.filePath("second.zn")));
}

// With nothing loaded, a conversion after the failed read would add a warning of its own. The
// single message shows that the click stops at the read.
void tst_TemplateConverter::emptySourceAndNothingReadBefore() {
  SetPaths(QString(), m_dir.filePath("out.zn"));
  Click(m_window->Form().m_uiBegin);

  QCOMPARE(m_dialogs->messages, QStringList{Warning(kSourceFailed)});
  QVERIFY(m_dir.entryList(QDir::Files).isEmpty());
}

void tst_TemplateConverter::arraySource() {
  QFile source(m_dir.filePath("array.json"));
  QVERIFY(source.open(QIODevice::WriteOnly));
  source.write("[{\"cgsize\":1}]");
  // Closing flushes the buffered bytes; without it the window could read an empty file.
  source.close();

  SetPaths(source.fileName(), m_dir.filePath("out.zn"));
  Click(m_window->Form().m_uiBegin);

  // The file opens, so the warning is the one for damaged content and not the one for a failed
  // open.
  QCOMPARE(m_dialogs->messages, QStringList{Warning(kDamaged)});
  QVERIFY(!QFile::exists(m_dir.filePath("out.zn")));
}

void tst_TemplateConverter::emptySavePathIsReported() {
  SetPaths(kGoldenSource, QString());
  Click(m_window->Form().m_uiBegin);

  // The count is checked first because first() must not be called on an empty list; a failed
  // QCOMPARE leaves the test function.
  QCOMPARE(m_dialogs->messages.size(), 1);
  QCOMPARE(m_dialogs->messages.first(),
           Warning(ConverterSession::MessageText(ConverterStatus::TargetNotOpened)));
}

// Widgets need a QApplication, which this macro creates; the variant without a GUI would not be
// enough here.
QTEST_MAIN(tst_TemplateConverter)
#include "tst_TemplateConverter.moc"
