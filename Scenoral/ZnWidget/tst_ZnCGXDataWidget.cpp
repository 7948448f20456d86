// The data-source panel as a user meets it: sources added through their
// dialogs, tables edited through menus and dialogs, refreshes, failures that
// keep a source, and a data layer bound through the choice widgets.
#include "core/CGEventManager.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/IconDelegate.h"
#include "ZnWidget/ZnCGXDataSelectBTN.h"
#include "ZnWidget/ZnCGXDataWidget.h"
#include "ZnWidget/ZnDataSourceSetWidget.h"
#include "http/ZnXDataImageManager.h"
#include "ZnWidget/ZnXDataSetDlg.h"
#include "ZnWidget/ZnXMicroLiveDataLoadDlg.h"
#include "ZnWidget/ZnXWeiboDataLoadDlg.h"
#include "ZnWidget/ZnXWeatherDataSetDlg.h"
#include "requestData/ZnXWeiboDataLogin.h"
#include "ZnWidget/ZnXWeiboDataLoginDlg.h"
#include "ZnWidget/testsupport/ModalSteps.h"
#include "dialogs/ZnTextEdit.h"
#include "requestData/FetchMessage.h"
#include "requestData/RequestExcelData.h"
#include "requestData/RequestMicroLiveData.h"
#include "requestData/RequestRssData.h"
#include "requestData/RequestWeatherData.h"
#include "requestData/RequestWeiboData.h"
#include "requestData/XDataKind.h"
#include "testsupport/FakeCloudService.h"
#include "testsupport/FakeHttpServer.h"
#include "testsupport/FakeMicroblogApi.h"
#include "testsupport/XDataTestSupport.h"

#include <ZnCG/SourceItem/ZnXData.h>
#include <platform/memory/PhysicalMemory.h>
#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>
#include <platform/testsupport/WorkbookTestWriter.h>

#include <ZnComboBox.h>
#include <ZnGrayButton.h>
#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <iterator>
#include <memory>
#include <typeinfo>

using Rows = QVector<QStringList>;

namespace {

// Two items with a title and a link, which the panel shows as two rows of two columns.
const QByteArray kFeed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>"
    "<item><title>一</title><link>http://a/1</link></item>"
    "<item><title>二</title><link>http://a/2</link></item>"
    "</channel></rss>";

ZnCGEditGlobalSetting* store() {
  return ZnCGEditGlobalSetting::instance();
}

// Matches the whole text and returns null when no action has it. The tests trigger the result
// without a check, so the text they pass must be the menu's exact wording.
QAction* actionOf(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text)
      return action;
  }
  return nullptr;
}

// What the table shows, row by row.
Rows shownRows(const QTableView* view) {
  // Reads the display text through the view's model, not the source's rows, so it sees what the
  // panel makes of a value: a text of forty characters comes back as thirty, a picture cell as an
  // empty string.
  Rows rows;
  const QAbstractItemModel* model = view->model();
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c)
      cells << model->index(r, c).data().toString();
    rows << cells;
  }
  return rows;
}

QStringList headers(const QTableView* view) {
  QStringList texts;
  for (int c = 0; c < view->model()->columnCount(); ++c)
    texts << view->model()->headerData(c, Qt::Horizontal).toString();
  return texts;
}

// The names of the rows "XData" keeps.
QStringList storedNames() {
  QStringList names;
  for (const STRU_XDATA_WIDGET_INFO& stored : store()->LoadXDataTables())
    names << stored.Name;
  // Sorted, so a comparison does not depend on the order in which the rows are loaded.
  names.sort();
  return names;
}

// Unpacks the table name from the i-th recorded signal. The caller must have checked that the spy
// holds that many.
QString announced(const QSignalSpy& spy, int i) {
  return QString::fromStdString(spy.at(i).at(0).value<std::string>());
}

// A user filling the blank, workbook and feed dialog.
std::function<void(ZnXDataSetDlg*)> fillSetDialog(const QString& name,
                                                  const QString& address = {}) {
  // Name and address are captured by value, because ModalSteps runs the returned function later,
  // when the caller's temporary strings may be gone.
  return [name, address](ZnXDataSetDlg* dialog) {
    dialog->m_uiXDataName->setText(name);
    // An empty address leaves the dialog's own address alone, which is how a test edits a source
    // without changing where it reads from. Otherwise the feed field is filled if the dialog shows
    // it, and the file path if not.
    if (!address.isEmpty())
      (dialog->m_uiRss->isVisible() ? dialog->m_uiRss : dialog->m_uiOpenfilePath)->setText(address);
    dialog->m_uiSure->click();
  };
}

// A user choosing the file of a workbook source, then naming it.
std::function<void(ZnXDataSetDlg*)> chooseFileAndConfirm(const QString& name) {
  // The first click does not return until the chooser has closed, so the name is typed and
  // confirmed after the file has been picked.
  return [name](ZnXDataSetDlg* dialog) {
    dialog->m_uiOpenBtn->click();  // the chooser is the next step
    dialog->m_uiXDataName->setText(name);
    dialog->m_uiSure->click();
  };
}

std::function<void(ZnTextEdit*)> typeText(const QString& text) {
  return [text](ZnTextEdit* edit) {
    edit->textEdit->setPlainText(text);
    edit->m_uiSure->click();
  };
}

}  // namespace

// Lets a QVariant hold the std::string that signalUpdateXData carries. QSignalSpy stores arguments
// that way and announced() takes them out again; initTestCase() also registers the type by name.
Q_DECLARE_METATYPE(std::string)

class tst_ZnCGXDataWidget : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void blankSourceGetsItsPageAtOnce();
  void columnsAreNumberedFromTheNextNumber();
  void rowsNeedColumns();
  void cellTextsShowThirtyCharacters();
  void workbookSourceFillsABoundLayer();
  void failedSourceStaysListedAndRecovers();
  void missingWorkbookAtStartRecoversOnRefresh();
  void editingACsvSourceKeepsItsSheet();
  void duplicateNamesAreRefused();
  void picturesOfCells();
  void importedPicturesAreBoundedByTheLimitAndTheColumn();
  void rowHeaderBelowTheRowsIsDark();
  void applyingAPictureRespectsMemory();
  void contextMenuOffersWhatFits_data();
  void contextMenuOffersWhatFits();
  void deletingTheLastSourceLeavesNoneCurrent();
  void deletingRowsRemovesTheirPictures();
  void refreshOfLiveCommentsNeedsTheLogin();
  void liveCommentsAreAddedAndEditedInOnePlace();
  void microblogAsksForTheLoginFirst();
  void microblogIsAddedAfterTheLogin();
  void weatherNeedsNoLogin();
  void everyKindIsFetchedOfferedAndEdited();
  void cloudKindsWaitForWhatTheirFetchNeeds();

 private:
  STRU_XDATA_WIDGET_INFO* addThroughMenu(const QString& kind, const QString& name,
                                         const QString& address = {});
  STRU_XDATA_WIDGET_INFO* addBlankWithColumns(const QString& name, const QList<int>& types,
                                              int rows);
  void selectCell(STRU_XDATA_WIDGET_INFO* source, int row, int column);
  // The panel's widgets of the source.
  QTableView* tableOf(const STRU_XDATA_WIDGET_INFO* source) const {
    return panel_->tableOf(source->uid);
  }
  ZnCGXDataSelectBTN* stripOf(const STRU_XDATA_WIDGET_INFO* source) const {
    return panel_->stripOf(source->uid);
  }
  QStringList contextMenuTexts(QObject* from);
  QString writeBook(const QString& file, const QList<QStringList>& rows);

  // Holds the settings directory and the workbooks, csv files and pictures the tests write. It is
  // deleted together with the test object, so files of one test are still there in the next.
  QTemporaryDir dir_;
  FakeHttpServer feeds_;
  FakeCloudService cloud_;
  FakeMicroblogApi microblog_;
  // Made anew by init() for each test. Two tests also replace it halfway to play a fresh start of
  // the program, and after that the old widgets must not be used.
  std::unique_ptr<ZnCGXDataWidget> panel_;
  std::unique_ptr<ZnMsgDlgAnswerer> messages_;
  std::unique_ptr<QSignalSpy> announcements_;
};

void tst_ZnCGXDataWidget::initTestCase() {
  qRegisterMetaType<std::string>("std::string");
  QVERIFY(dir_.isValid());
  // Set before the store is opened for the first time, so that settings kept in the user's
  // configuration directory land in the temporary one and do not outlive the run.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("keys"))));
  ZnTest::PrepareAppDir();
  QVERIFY(store());
  QVERIFY(feeds_.listen());
  QVERIFY(cloud_.start());
  cloud_.addAccount(QStringLiteral("u"), QStringLiteral("p"));
  // The fake is started first and its address then written to the setting, so the code under test
  // talks to it without knowing that it is a fake.
  ZnTest::SetConfig(QStringLiteral("cloud_url"), cloud_.baseUrl());
  QVERIFY(microblog_.start());
  ZnTest::SetConfig(QStringLiteral("weibo_api_url"), microblog_.baseUrl());
  // The cloud fake hands out the very token the microblog fake has, so a token fetched from the
  // one can be used with the other.
  cloud_.microblogAccessToken = microblog_.accessToken;
}

void tst_ZnCGXDataWidget::init() {
  // The store and the session are shared by the whole process, so what an earlier test left in
  // them goes first. The panel made below then starts with no sources and no login.
  ZnTest::RemoveAllSources();
  ZnXWeiboDataLogin::instance()->logout();
  messages_ = std::make_unique<ZnMsgDlgAnswerer>();
  panel_ = std::make_unique<ZnCGXDataWidget>();
  panel_->show();
  // The spy comes last, so its count starts at zero for the test itself, whatever the set-up above
  // caused.
  announcements_ =
      std::make_unique<QSignalSpy>(CGEventManager::instance(), &CGEventManager::signalUpdateXData);
}

void tst_ZnCGXDataWidget::cleanup() {
  announcements_.reset();
  // The panel goes while the message answerer is still there, so a message box raised on the way
  // out would still be answered instead of blocking the run.
  panel_.reset();
  messages_.reset();
  // The memory test installs a function that refers to one of its local variables. It must be gone
  // before another test asks for the memory.
  ZnPlatform::SetPhysicalMemorySource({});
  // Objects released with deleteLater() are destroyed here rather than in the middle of the next
  // test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Adds a source of a kind that uses the blank, workbook and feed dialog. The dialog is modal, so
// it has been filled in and closed when trigger() returns. The record returned belongs to the
// store; null means that the dialog did not come up or that no source of that name exists
// afterwards.
STRU_XDATA_WIDGET_INFO* tst_ZnCGXDataWidget::addThroughMenu(const QString& kind,
                                                            const QString& name,
                                                            const QString& address) {
  ModalSteps steps;
  steps.then<ZnXDataSetDlg>(fillSetDialog(name, address));
  actionOf(panel_->addMenu(), kind)->trigger();
  if (!steps.done())
    return nullptr;
  return store()->GetXDataTableByName(name);
}

// Type 1 makes a picture column and any other value a text column, in the order given: {0, 1}
// gives a text column followed by a picture column. The columns must come before the rows, because
// the panel refuses a row while the table has none.
STRU_XDATA_WIDGET_INFO* tst_ZnCGXDataWidget::addBlankWithColumns(const QString& name,
                                                                 const QList<int>& types,
                                                                 int rows) {
  STRU_XDATA_WIDGET_INFO* source = addThroughMenu(QStringLiteral("空白页面"), name);
  for (int type : types)
    actionOf(panel_->columnMenu(), type == 1 ? QStringLiteral("图片列") : QStringLiteral("文字列"))
        ->trigger();
  for (int r = 0; r < rows; ++r)
    panel_->m_AddRow->click();
  return source;
}

void tst_ZnCGXDataWidget::selectCell(STRU_XDATA_WIDGET_INFO* source, int row, int column) {
  QTableView* view = tableOf(source);
  view->setCurrentIndex(view->model()->index(row, column));
}

// Returns the texts of the entries a right click on the given object would offer. The menu runs
// modally, so the step has filled the list by the time the call below returns.
QStringList tst_ZnCGXDataWidget::contextMenuTexts(QObject* from) {
  QStringList texts;
  ModalSteps steps;
  steps.then<QMenu>([&texts](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      // Entries that do not fit the place clicked are hidden in the menu rather than missing from
      // it, so the hidden ones must be left out here.
      if (action->isVisible())
        texts << action->text();
    }
    // Ends the menu's own event loop; without this the call that opened the menu would not return.
    menu->close();
  });
  // The signal is raised by name, because the sender may be the table or one of its headers and is
  // known here just as a QObject.
  QMetaObject::invokeMethod(from, "customContextMenuRequested", Q_ARG(QPoint, QPoint(5, 5)));
  return texts;
}

QString tst_ZnCGXDataWidget::writeBook(const QString& file, const QList<QStringList>& rows) {
  ZnTest::WorkbookTestWriter book;
  // The sheet's name ends up in the source's address after the question mark, so the tests that
  // use these files expect it there.
  book.addSheet(QStringLiteral("数据"));
  for (int r = 0; r < rows.size(); ++r) {
    // The column letter is counted up from A, so the second cell of the first row goes to B1. This
    // holds for up to 26 columns.
    for (int c = 0; c < rows.at(r).size(); ++c)
      book.setCell(QString(QChar('A' + c)) + QString::number(r + 1), rows.at(r).at(c));
  }
  const QString path = dir_.filePath(file);
  book.saveXlsx(path);
  return path;
}

// ---- blank sources and editing ----

void tst_ZnCGXDataWidget::blankSourceGetsItsPageAtOnce() {
  STRU_XDATA_WIDGET_INFO* source =
      addThroughMenu(QStringLiteral("空白页面"), QStringLiteral("名单"));
  QVERIFY(source);
  // A blank page reads from nowhere, so its name stands in for the address.
  QCOMPARE(source->Url, QStringLiteral("名单"));
  QVERIFY(tableOf(source) && stripOf(source));
  QCOMPARE(panel_->currentUid(), source->uid);
  QCOMPARE(panel_->m_uiStackedXDataTable->currentWidget(), tableOf(source));
  QVERIFY(stripOf(source)->isChecked());
  QCOMPARE(stripOf(source)->name(), QStringLiteral("名单"));
  QCOMPARE(announcements_->count(), 0);
  // This column and row are here to be lost: the restart below shows that a blank page is stored
  // by name and comes back without its contents.
  actionOf(panel_->columnMenu(), QStringLiteral("文字列"))->trigger();
  panel_->m_AddRow->click();
  QCOMPARE(storedNames(), QStringList{QStringLiteral("名单")});

  // The next run finds it again, with no columns and no rows.
  panel_.reset();
  panel_ = std::make_unique<ZnCGXDataWidget>();
  panel_->loadXDataSources();
  // Looked up again by name, because the record obtained above comes from before the sources were
  // loaded anew.
  STRU_XDATA_WIDGET_INFO* again = store()->GetXDataTableByName(QStringLiteral("名单"));
  QVERIFY(again && tableOf(again));
  QVERIFY(again->columns.isEmpty() && again->rows.isEmpty());
  QCOMPARE(tableOf(again)->model()->columnCount(), 0);
}

void tst_ZnCGXDataWidget::columnsAreNumberedFromTheNextNumber() {
  STRU_XDATA_WIDGET_INFO* source = addBlankWithColumns(QStringLiteral("表"), {0, 1}, 1);
  QCOMPARE(headers(tableOf(source)), (QStringList{"标题0", "标题1"}));
  QCOMPARE(ZnTest::ModelTitles(source), (QStringList{"请选择数据列", "标题0", "标题1"}));
  QCOMPARE(source->columns.at(1).type, 1);

  // Deleting the second column frees its number. The column added next is called 标题1 again, not
  // 标题2.
  selectCell(source, 0, 1);
  panel_->slotDelCloum();
  actionOf(panel_->contextMenu(), QStringLiteral("添加文本列"))->trigger();
  QCOMPARE(headers(tableOf(source)), (QStringList{"标题0", "标题1"}));

  // Deleted from right to left, so that index 0 is still valid in the second round. With both
  // gone, the column choice keeps just its opening prompt and numbering starts again at 标题0.
  for (int c : {1, 0}) {
    selectCell(source, 0, c);
    actionOf(panel_->contextMenu(), QStringLiteral("删除列"))->trigger();
  }
  QCOMPARE(ZnTest::ModelTitles(source), QStringList{"请选择数据列"});
  actionOf(panel_->columnMenu(), QStringLiteral("图片列"))->trigger();
  QCOMPARE(headers(tableOf(source)), QStringList{"标题0"});

  // Renaming by double click keeps the key.
  ModalSteps steps;
  steps.then<ZnTextEdit>(typeText(QStringLiteral("头像")));
  // A real double click would need the header's exact geometry, so the signal is emitted directly.
  // The editor it opens is modal and has been confirmed when the next line runs.
  emit tableOf(source)->horizontalHeader()->sectionDoubleClicked(0);
  QVERIFY(steps.done());
  QCOMPARE(headers(tableOf(source)), QStringList{"头像"});
  QCOMPARE(source->columns.at(0).title, QStringLiteral("头像"));
  QCOMPARE(source->columns.at(0).key, QStringLiteral("标题0"));
  QCOMPARE(ZnTest::ModelTitles(source), (QStringList{"请选择数据列", "头像"}));
}

void tst_ZnCGXDataWidget::rowsNeedColumns() {
  STRU_XDATA_WIDGET_INFO* source = addThroughMenu(QStringLiteral("空白页面"), QStringLiteral("表"));
  panel_->m_AddRow->click();
  // Waits for the text, since the message may be answered on a later turn of the event loop than
  // the click.
  QTRY_COMPARE(messages_->Texts(), QStringList{"表格为空，请先添加数据列"});
  QCOMPARE(source->rows.size(), 0);

  actionOf(panel_->columnMenu(), QStringLiteral("文字列"))->trigger();
  panel_->m_AddRow->click();  // appended: no cell is current
  panel_->m_AddRow->click();
  ModalSteps steps;
  steps.then<ZnTextEdit>(typeText(QStringLiteral("第一")))
      .then<ZnTextEdit>(typeText(QStringLiteral("第二")));
  QAbstractItemModel* model = tableOf(source)->model();
  // The two editors open one after the other, because each emit returns after its editor has
  // closed. The steps above therefore meet them in the order of the rows.
  emit tableOf(source)->doubleClicked(model->index(0, 0));
  emit tableOf(source)->doubleClicked(model->index(1, 0));
  selectCell(source, 0, 0);
  panel_->m_AddRow->click();  // after the current row
  // The new row went in at index 1, after the current row 0, and pushed 第二 from index 1 to 2. Both
  // the stored rows and the view have to show it.
  QCOMPARE(ZnTest::CellTexts(source), (Rows{{"第一"}, {""}, {"第二"}}));
  QCOMPARE(shownRows(tableOf(source)), (Rows{{"第一"}, {""}, {"第二"}}));
  // The row count travels on the first item of the column model, the prompt, so that it is there
  // even before a column is chosen.
  QCOMPARE(source->columnModel->item(0)->data(kXDataRowCountRole), QVariant(3));
  QCOMPARE(store()->GetXDataRowCount(QStringLiteral("表")), 3);
}

void tst_ZnCGXDataWidget::cellTextsShowThirtyCharacters() {
  STRU_XDATA_WIDGET_INFO* source = addBlankWithColumns(QStringLiteral("表"), {0}, 2);
  const QString forty = QString(40, QChar(0x5B57));
  ModalSteps steps;
  steps.then<ZnTextEdit>(typeText(forty)).then<ZnTextEdit>(typeText(forty));
  emit tableOf(source)->doubleClicked(tableOf(source)->model()->index(0, 0));
  // The source keeps all forty characters. The cut to thirty happens in what the view shows, so a
  // bound layer still gets the full text.
  QCOMPARE(source->rows.at(0).value(0), forty);
  QCOMPARE(shownRows(tableOf(source)).at(0), QStringList{forty.left(30)});
  // Editing by double click announces the table once, under its name, so that bound layers can
  // follow.
  QCOMPARE(announcements_->count(), 1);
  QCOMPARE(announced(*announcements_, 0), QStringLiteral("表"));

  // "编辑" changes the cell without announcing it; equal rows both show.
  selectCell(source, 1, 0);
  actionOf(panel_->contextMenu(), QStringLiteral("编辑"))->trigger();
  QVERIFY(steps.done());
  QCOMPARE(shownRows(tableOf(source)), (Rows{{forty.left(30)}, {forty.left(30)}}));
  QCOMPARE(announcements_->count(), 1);
}

// ---- fetched sources ----

void tst_ZnCGXDataWidget::workbookSourceFillsABoundLayer() {
  const QString path =
      writeBook(QStringLiteral("城市.xlsx"), {{"城市", "温度"}, {"北京", "25"}, {"上海", "28"}});
  ModalSteps steps;
  // The chooser opens while the first step is still running: that step clicks the open button, and
  // the second step answers inside the click.
  steps.then<ZnXDataSetDlg>(chooseFileAndConfirm(QStringLiteral("天气")))
      .then<QFileDialog>([path](QFileDialog* chooser) { ChooseFile(chooser, path); });
  actionOf(panel_->addMenu(), QStringLiteral("Excel"))->trigger();
  QVERIFY(steps.done());
  STRU_XDATA_WIDGET_INFO* source = store()->GetXDataTableByName(QStringLiteral("天气"));
  QVERIFY(source);
  // The address of a workbook source is the file path, a question mark and the name of the sheet.
  QCOMPARE(source->Url, path + QStringLiteral("?数据"));
  QTRY_VERIFY(tableOf(source));  // the file is read on a thread of its own
  QCOMPARE(headers(tableOf(source)), (QStringList{"城市", "温度"}));
  QCOMPARE(shownRows(tableOf(source)), (Rows{{"北京", "25"}, {"上海", "28"}}));
  QCOMPARE(announcements_->count(), 0);  // the first fetch only builds the page
  QVERIFY(!panel_->isFailed(source->uid));

  // The data-layer panel binds a layer through the choice widgets.
  QWidget frame;
  ZnDataSourceSetWidget choices(&frame);
  choices.setTableModel(store()->GetXDataModel());
  choices.setCurrentTable(QStringLiteral("天气"));
  QCOMPARE(choices.currentTableText(), QStringLiteral("天气"));
  // The item of a table carries the model of its own columns under this role. The column choice
  // has to be given the model of the table chosen, or it would offer the columns of another one.
  auto* columns = store()
                      ->GetXDataModel()
                      ->item(choices.currentTableIndex())
                      ->data(kXDataColumnModelRole)
                      .value<QStandardItemModel*>();
  choices.setColumnModel(columns);
  // The choice takes the column in the marked form, between double hash signs, and shows the bare
  // title.
  choices.setColumnData(source, QStringLiteral("##温度##"));
  QCOMPARE(choices.currentColumnText(), QStringLiteral("温度"));

  ZnRender::RecordingDevice device;
  ZnXData layer(&device, nullptr);
  const QString table = choices.currentTableText();
  const QStringList used{choices.currentColumnText()};
  layer.SetTable(table);
  layer.SetContent(store()->GetXDataHeaders(table), used, store()->GetXDataContent(table, used));
  const QJsonObject stored = layer.ObjectToJsonImpl();
  QCOMPARE(stored.value("XDataTableName").toString(), QStringLiteral("天气"));
  // The content is stored by column, not by row: one used column gives one inner array, read
  // downwards through the two rows.
  QCOMPARE(stored.value("XDataContent").toArray(), (QJsonArray{QJsonArray{"25", "28"}}));
}

void tst_ZnCGXDataWidget::failedSourceStaysListedAndRecovers() {
  // The first answer is an error, so the source is added by the user but cannot be read yet. It
  // must still be listed and stored.
  feeds_.serve(QStringLiteral("/news.xml"), QByteArray(), "text/html", 404);
  STRU_XDATA_WIDGET_INFO* source = addThroughMenu(QStringLiteral("RSS"), QStringLiteral("新闻"),
                                                  feeds_.baseUrl() + QStringLiteral("/news.xml"));
  QVERIFY(source);
  const QUuid uid = source->uid;
  QTRY_VERIFY(panel_->isFailed(uid));
  QCOMPARE(messages_->Texts(), QStringList{"加载源失败，请确认源是否正确！"});
  QVERIFY(stripOf(source)->isFailed());
  QCOMPARE(stripOf(source)->property("state").toString(), QStringLiteral("failed"));
  QVERIFY(!stripOf(source)->toolTip().isEmpty());
  QCOMPARE(storedNames(), QStringList{QStringLiteral("新闻")});

  // A layer bound to the table follows its announcements.
  ZnRender::RecordingDevice device;
  ZnXData layer(&device, nullptr);
  layer.SetTable(QStringLiteral("新闻"));
  // The layer is the context object, so the connection ends when the layer is destroyed at the end
  // of this test. Tied to the longer-lived manager alone, a later announcement would reach a layer
  // that is gone.
  connect(CGEventManager::instance(), &CGEventManager::signalUpdateXData, &layer,
          [&layer](const std::string& name) {
            const QString table = QString::fromStdString(name);
            const QStringList used{QStringLiteral("title")};
            layer.SetContent(store()->GetXDataHeaders(table), used,
                             store()->GetXDataContent(table, used));
          });

  feeds_.serve(QStringLiteral("/news.xml"), kFeed, "application/rss+xml");
  panel_->m_uiRefresh->click();
  // Checked straight after the click, before the event loop runs again. The answer cannot have
  // been handled yet, so the button must still look busy.
  QCOMPARE(panel_->m_uiRefresh->text(), QStringLiteral("刷新ing"));
  QVERIFY(!panel_->m_uiRefresh->isEnabled());
  QTRY_VERIFY(!panel_->isFailed(uid));
  QVERIFY(!stripOf(source)->isFailed());
  QCOMPARE(panel_->m_uiRefresh->text(), QStringLiteral("刷新"));
  QVERIFY(panel_->m_uiRefresh->isEnabled());
  QCOMPARE(shownRows(tableOf(source)), (Rows{{"一", "http://a/1"}, {"二", "http://a/2"}}));
  // The failed first fetch announced nothing; this one announcement is the recovery, and the bound
  // layer has its two titles from it.
  QCOMPARE(announcements_->count(), 1);
  QCOMPARE(layer.ObjectToJsonImpl().value("XDataContent").toArray(),
           (QJsonArray{QJsonArray{"一", "二"}}));

  // A later failure keeps the rows it had.
  feeds_.serve(QStringLiteral("/news.xml"), QByteArray(), "text/html", 500);
  // Now the feed fails after it has worked. The strip reports the failure, while the two rows read
  // earlier stay in the table.
  panel_->m_uiRefresh->click();
  QTRY_VERIFY(panel_->isFailed(uid));
  QTRY_VERIFY(panel_->m_uiRefresh->isEnabled());
  QCOMPARE(shownRows(tableOf(source)).size(), 2);
  // The record is still the same object, so pointers held by others survive a failed refresh.
  QCOMPARE(store()->GetXDataTable(uid), source);
}

void tst_ZnCGXDataWidget::missingWorkbookAtStartRecoversOnRefresh() {
  const QString path = dir_.filePath(QStringLiteral("later.xlsx"));
  QFile::remove(path);
  // Stored by an earlier run; the file is gone at this start.
  panel_.reset();
  // Written to the store while no panel exists, which is the state an earlier run leaves behind.
  // The panel made next finds it as it would at a start.
  const QUuid uid = store()
                        ->AddXDataTable(QStringLiteral("后来"), path + QStringLiteral("?数据"),
                                        XDataExcel, QString(), QString())
                        ->uid;
  panel_ = std::make_unique<ZnCGXDataWidget>();
  panel_->loadXDataSources();
  STRU_XDATA_WIDGET_INFO* source = store()->GetXDataTable(uid);
  QVERIFY(source);
  // The page is built even though the read failed, so the user has something to select and
  // refresh.
  QTRY_VERIFY(tableOf(source));
  // Nobody asked for this read: the strip tells why, no message box does.
  const QString why = QString::fromUtf8(kWorkbookUnreadableText).arg("later.xlsx");
  QVERIFY(panel_->isFailed(uid));
  QCOMPARE(panel_->failureOf(uid), why);
  QVERIFY(stripOf(source)->isFailed());
  QVERIFY(stripOf(source)->toolTip().contains(QStringLiteral("later.xlsx")));
  QVERIFY(messages_->Texts().isEmpty());
  QCOMPARE(storedNames(), QStringList{QStringLiteral("后来")});

  // A refresh the user asked for that fails again says so.
  panel_->m_uiRefresh->click();
  // The same reason that the strip gave is now shown in a message box, because this time the user
  // asked for the read.
  QTRY_COMPARE(messages_->Texts(), QStringList{why});
  QVERIFY(panel_->isFailed(uid));
  QVERIFY(panel_->m_uiRefresh->isEnabled());

  writeBook(QStringLiteral("later.xlsx"), {{"列"}, {"值"}});
  panel_->m_uiRefresh->click();
  QTRY_VERIFY(!panel_->isFailed(uid));
  QVERIFY(stripOf(source)->toolTip().isEmpty());
  // Still the one message of the failed refresh; a successful one adds none.
  QCOMPARE(messages_->Texts().size(), 1);
  QCOMPARE(shownRows(tableOf(source)), Rows{{"值"}});
  // This is the first announcement of the test, as neither the read at the start nor the failed
  // refresh made one.
  QCOMPARE(announcements_->count(), 1);
  // Once read, a workbook is read again only after an edit.
  panel_->m_uiRefresh->click();
  QCOMPARE(panel_->m_uiRefresh->text(), QStringLiteral("刷新"));
  QCOMPARE(announcements_->count(), 1);
}

void tst_ZnCGXDataWidget::editingACsvSourceKeepsItsSheet() {
  const QString path = dir_.filePath(QStringLiteral("名单.csv"));
  QVERIFY(ZnTest::WriteFile(path, "姓名\n张三\n"));
  ModalSteps steps;
  steps.then<ZnXDataSetDlg>(chooseFileAndConfirm(QStringLiteral("名单")))
      .then<QFileDialog>([path](QFileDialog* chooser) { ChooseFile(chooser, path); });
  actionOf(panel_->addMenu(), QStringLiteral("Csv"))->trigger();
  QVERIFY(steps.done());
  STRU_XDATA_WIDGET_INFO* source = store()->GetXDataTableByName(QStringLiteral("名单"));
  QVERIFY(source);
  // A csv file has no sheets, so the file's name without its extension takes the sheet's place in
  // the address. Here it happens to equal the name of the source, which the rename below tells
  // apart.
  QCOMPARE(source->Url, path + QStringLiteral("?名单"));
  QTRY_VERIFY(tableOf(source));

  ModalSteps edit;
  // No address is given, so the path in the dialog stays as the source had it.
  edit.then<ZnXDataSetDlg>(fillSetDialog(QStringLiteral("人员")));
  panel_->m_uiXDataSet->click();
  QVERIFY(edit.done());
  QCOMPARE(store()->GetXDataTable(source->uid), source);
  // The source is called 人员 now, yet the sheet is still 名单: that part of the address follows the
  // file, not the name of the source.
  QCOMPARE(source->Url, path + QStringLiteral("?名单"));
  QCOMPARE(source->Name, QStringLiteral("人员"));
  QCOMPARE(stripOf(source)->name(), QStringLiteral("人员"));
  QTRY_COMPARE(announcements_->count(), 1);  // read again after the edit
  QVERIFY(!panel_->isFailed(source->uid));
  QCOMPARE(shownRows(tableOf(source)), Rows{{"张三"}});
  QCOMPARE(storedNames(), QStringList{QStringLiteral("人员")});
}

void tst_ZnCGXDataWidget::duplicateNamesAreRefused() {
  QVERIFY(addThroughMenu(QStringLiteral("空白页面"), QStringLiteral("表")));
  ModalSteps steps;
  steps.then<ZnXDataSetDlg>([](ZnXDataSetDlg* dialog) {
    dialog->m_uiXDataName->setText(QStringLiteral("表"));
    dialog->m_uiSure->click();
    // The refusal must leave the dialog open, so that the user can type another name.
    QTRY_VERIFY(dialog->isVisible());
    // Cancelling ends the modal dialog, without which the trigger below would not return.
    dialog->m_uiCancle->click();
  });
  actionOf(panel_->addMenu(), QStringLiteral("空白页面"))->trigger();
  QVERIFY(steps.done());
  QCOMPARE(messages_->Texts(), QStringList{"名称重复！"});
  QCOMPARE(store()->GetXDataTableNames().count(QStringLiteral("表")), 1);
}

// ---- pictures ----

void tst_ZnCGXDataWidget::picturesOfCells() {
  STRU_XDATA_WIDGET_INFO* source = addBlankWithColumns(QStringLiteral("图表"), {1}, 3);
  // The extension says nothing about the content. The bytes are a JPEG, and the check below shows
  // that the format is taken from them.
  const QString file = dir_.filePath(QStringLiteral("a.jpeg.bin"));
  QVERIFY(ZnTest::WriteFile(file, ZnTest::PictureBytes(40, 90, "JPG")));
  QCOMPARE(ZnCGXDataWidget::imageFormatOf(file), QStringLiteral("jpg"));

  ModalSteps steps;
  steps.then<QFileDialog>([file](QFileDialog* chooser) { ChooseFile(chooser, file); });
  emit tableOf(source)->doubleClicked(tableOf(source)->model()->index(1, 0));
  QVERIFY(steps.done());
  QTRY_VERIFY(!source->rows.at(1).value(0).isEmpty());  // decoded off the GUI thread
  const QString key = source->rows.at(1).value(0);
  QCOMPARE(key.size(), 42);
  ZnCG_NS::ImageInfo picture;
  QVERIFY(ZnXDataImageManager::instance()->getImage(key, picture));
  QCOMPARE(picture.pixmap.size(), QSize(40, 90));
  // The cell's value is the key of a stored picture, and that key must not appear as text in the
  // table.
  QCOMPARE(shownRows(tableOf(source)).at(1), QStringList{QString()});
  QCOMPARE(announcements_->count(), 1);

  // The view draws the stored picture fitted into the cell.
  const QPixmap drawn = IconDelegate::cellPixmap(key, QSize(100, 30));
  // A picture of 40 by 90 in a cell of 100 by 30 could grow 2.5 times in width but must shrink to
  // a third in height. The smaller factor wins, so the height is 30 and the width about 13.
  QCOMPARE(drawn.height(), 30);

  // The picture goes to the blank cells of its column, once confirmed.
  selectCell(source, 1, 0);
  actionOf(panel_->contextMenu(), QStringLiteral("应用到本列空白单元格"))->trigger();
  QCOMPARE(messages_->Texts().last(), QStringLiteral("确认要应用到本列空白单元格吗！"));
  for (int r = 0; r < 3; ++r)
    QVERIFY(ZnXDataImageManager::instance()->getImage(source->rows.at(r).value(0), picture));
  // The copies have keys of their own. With a shared key, deleting the picture of row 1 below
  // would take it from the other two rows as well.
  QVERIFY(source->rows.at(0).value(0) != key);
  // Still the one announcement of the import: filling the blank cells makes none.
  QCOMPARE(announcements_->count(), 1);

  actionOf(panel_->contextMenu(), QStringLiteral("删除图片"))->trigger();
  QCOMPARE(source->rows.at(1).value(0), QString());
  QVERIFY(!ZnXDataImageManager::instance()->getImage(key, picture));
}

// A picture is judged by the engine's limit from its header before it is
// decoded, and decoded no larger than its column shows pictures.
void tst_ZnCGXDataWidget::importedPicturesAreBoundedByTheLimitAndTheColumn() {
  STRU_XDATA_WIDGET_INFO* source = addBlankWithColumns(QStringLiteral("图表"), {1}, 3);
  // Writes the bytes to a file and imports it through the context menu, as a user would. It
  // returns once the chooser has closed, which may be before the picture is decoded, so the
  // callers wait for the cell or the message.
  const auto import = [this, source](int row, const QByteArray& bytes, const QString& name) {
    const QString file = dir_.filePath(name);
    QVERIFY(ZnTest::WriteFile(file, bytes));
    ModalSteps steps;
    steps.then<QFileDialog>([file](QFileDialog* chooser) { ChooseFile(chooser, file); });
    selectCell(source, row, 0);
    actionOf(panel_->contextMenu(), QStringLiteral("导入图片"))->trigger();
    QVERIFY(steps.done());
  };
  // 140 KB whose header declares 12000 x 12000.
  import(0, ZnTest::GreyPngBytes(12000, 12000), QStringLiteral("huge.png"));
  QTRY_COMPARE(messages_->Texts(), QStringList{"图片过大(12000×12000),未载入"});
  // A refused picture leaves the cell blank and announces nothing, so row 0 is free for the next
  // import.
  QCOMPARE(source->rows.at(0).value(0), QString());
  QCOMPARE(announcements_->count(), 0);

  // The column's first picture keeps its own size and sets the column's.
  import(0, ZnTest::PictureBytes(40, 90), QStringLiteral("first.png"));
  QTRY_VERIFY(!source->rows.at(0).value(0).isEmpty());
  ZnCG_NS::ImageInfo picture;
  QVERIFY(ZnXDataImageManager::instance()->getImage(source->rows.at(0).value(0), picture));
  QCOMPARE(picture.pixmap.size(), QSize(40, 90));
  QCOMPARE(QSize(picture.width, picture.height), QSize(40, 90));

  // A larger one is decoded at the size the column shows.
  import(1, ZnTest::PictureBytes(400, 900, "JPG"), QStringLiteral("large.jpg"));
  // The decoding runs off the GUI thread, so the cell fills some time after the chooser has
  // closed.
  QTRY_VERIFY(!source->rows.at(1).value(0).isEmpty());
  QVERIFY(ZnXDataImageManager::instance()->getImage(source->rows.at(1).value(0), picture));
  // The file is 400 by 900, ten times the column's 40 by 90 on both sides, so it fits that size
  // exactly without losing its proportions.
  QCOMPARE(picture.pixmap.size(), QSize(40, 90));
  QCOMPARE(QSize(picture.width, picture.height), QSize(40, 90));
  QCOMPARE(messages_->Texts().size(), 1);
  // One for each of the two pictures that were taken; the refused one adds none.
  QCOMPARE(announcements_->count(), 2);
}

// The row numbers' column below the last row is as dark as the table
// beside it, not the system's white.
void tst_ZnCGXDataWidget::rowHeaderBelowTheRowsIsDark() {
  STRU_XDATA_WIDGET_INFO* source = addBlankWithColumns(QStringLiteral("表"), {0}, 2);
  QTableView* view = tableOf(source);
  // Row positions and the grabbed picture mean something once the window has been laid out and
  // exposed.
  QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
  QHeaderView* numbers = view->verticalHeader();
  // The lower edge of the second and last row, measured in the header's own coordinates.
  const int belowRows = numbers->sectionViewportPosition(1) + numbers->sectionSize(1);
  // Makes sure there is empty header below the rows. The samples are taken 20 pixels below the
  // last row, so with more than 40 pixels free they lie well inside that area.
  QVERIFY(numbers->height() - belowRows > 40);
  const QImage shown = panel_->grab().toImage();
  const QPoint header = numbers->mapTo(panel_.get(), QPoint(numbers->width() / 2, belowRows + 20));
  const QPoint table =
      view->viewport()->mapTo(panel_.get(), QPoint(view->viewport()->width() / 2, belowRows + 20));
  // Both points have the same distance to the last row, one in the header and one in the table, so
  // they compare background with background.
  QCOMPARE(QColor(shown.pixel(header)), QColor(shown.pixel(table)));
  // Equal colours alone would also hold if both were white. A grey value below 128 shows that they
  // are dark.
  QVERIFY(qGray(shown.pixel(header)) < 128);
}

void tst_ZnCGXDataWidget::applyingAPictureRespectsMemory() {
  STRU_XDATA_WIDGET_INFO* source = addBlankWithColumns(QStringLiteral("图表"), {1}, 3);
  // The picture is put straight into the cell, without the file chooser and the decoding. A
  // picture of 100 by 100 takes 40000 bytes at four bytes a pixel, which gives the 80000 for the
  // two blank cells.
  source->rows[0][0] = ZnXDataImageManager::instance()->addImage(
      QStringLiteral("图表"), QStringLiteral("标题0"), QPixmap(QSize(100, 100)), QSize());
  // Two copies of a 100 x 100 picture take 80000 bytes: on a machine of
  // 10 MB with 1 MB free they would bring the use to 90.8 %, with 1.1 MB
  // free to 89.8 %.
  quint64 available = 0;
  // The free memory is captured by reference, so the test can change it between the two calls
  // without installing another function.
  ZnPlatform::SetPhysicalMemorySource([&available](ZnPlatform::PhysicalMemory* memory) {
    memory->totalBytes = 10000000;
    memory->availableBytes = available;
    return true;
  });
  available = 1000000;
  selectCell(source, 0, 0);
  panel_->appliedToBlankLine();
  QCOMPARE(messages_->Texts().last(),
           QStringLiteral("图片分辨率过大，继续当前操作可能导致程序异常。"));
  // The refusal copies nothing, so the second call below faces the same two blank cells and the
  // same need of memory.
  QCOMPARE(source->rows.at(1).value(0), QString());

  available = 1100000;
  panel_->appliedToBlankLine();
  // With a little more memory free the panel goes as far as its usual question and then fills the
  // cells. The limit therefore lies between the two shares worked out above.
  QCOMPARE(messages_->Texts().last(), QStringLiteral("确认要应用到本列空白单元格吗！"));
  QVERIFY(!source->rows.at(2).value(0).isEmpty());
}

void tst_ZnCGXDataWidget::contextMenuOffersWhatFits_data() {
  // A row names the object that is right-clicked, the column of the current cell, whether the
  // whole row is selected, and the entries expected in the menu's order. Column 0 holds text and
  // column 1 pictures.
  QTest::addColumn<QString>("from");
  QTest::addColumn<int>("column");
  QTest::addColumn<bool>("wholeRow");
  QTest::addColumn<QStringList>("offered");
  QTest::newRow("text cell") << "table" << 0 << false << QStringList{"编辑"};
  QTest::newRow("picture cell") << "table" << 1 << false
                                << QStringList{"导入图片", "删除图片", "应用到本列空白单元格"};
  // A selected row adds the row entries to those of the current cell, so the text cell's entry is
  // still offered.
  QTest::newRow("whole row") << "table" << 0 << true << QStringList{"编辑", "添加行", "删除行"};
  QTest::newRow("row header") << "rows" << 0 << false << QStringList{"添加行", "删除行"};
  QTest::newRow("column header") << "columns" << 0 << false
                                 << QStringList{"添加文本列", "添加图片列", "删除列"};
}

void tst_ZnCGXDataWidget::contextMenuOffersWhatFits() {
  QFETCH(QString, from);
  QFETCH(int, column);
  QFETCH(bool, wholeRow);
  QFETCH(QStringList, offered);
  STRU_XDATA_WIDGET_INFO* source = addBlankWithColumns(QStringLiteral("表"), {0, 1}, 2);
  QTableView* view = tableOf(source);
  // The cell is made current before the row is selected, because the entries depend on the column
  // of the current cell as well as on the selection.
  selectCell(source, 0, column);
  if (wholeRow)
    view->selectRow(0);
  // The panel can tell by the sender which part was clicked, so the signal has to come from the
  // header or the table itself. The casts give the three branches one common type.
  QObject* sender = from == QLatin1String("rows") ? static_cast<QObject*>(view->verticalHeader())
                    : from == QLatin1String("columns")
                        ? static_cast<QObject*>(view->horizontalHeader())
                        : static_cast<QObject*>(view);
  QCOMPARE(contextMenuTexts(sender), offered);
}

// ---- deleting ----

void tst_ZnCGXDataWidget::deletingTheLastSourceLeavesNoneCurrent() {
  addThroughMenu(QStringLiteral("空白页面"), QStringLiteral("甲"));
  addThroughMenu(QStringLiteral("空白页面"), QStringLiteral("乙"));
  STRU_XDATA_WIDGET_INFO* a = store()->GetXDataTableByName(QStringLiteral("甲"));
  STRU_XDATA_WIDGET_INFO* b = store()->GetXDataTableByName(QStringLiteral("乙"));
  // Which of the two sources has the greater uid is not known beforehand, so the test compares
  // them and goes by that instead of by the order of adding.
  STRU_XDATA_WIDGET_INFO* last = a->uid < b->uid ? b : a;
  STRU_XDATA_WIDGET_INFO* first = last == a ? b : a;
  // Copied, because the deletion below removes the record and last must not be read after it.
  const QUuid lastUid = last->uid;
  QTest::mouseClick(stripOf(last), Qt::LeftButton);
  QCOMPARE(panel_->currentUid(), lastUid);
  QVERIFY(!stripOf(first)->isChecked());
  // The delete mark says what it does before it is clicked.
  QCOMPARE(stripOf(last)->deleteButton()->toolTip(), QStringLiteral("删除数据源"));
  QTest::mouseClick(stripOf(last)->deleteButton(), Qt::LeftButton);
  QVERIFY(!store()->GetXDataTable(lastUid));
  QCOMPARE(panel_->currentUid(), lastUid);  // names no source now
  QVERIFY(!stripOf(first)->isChecked());
  // The remaining source was not made current by the deletion; a click on its strip does that.
  QTest::mouseClick(stripOf(first), Qt::LeftButton);
  QCOMPARE(panel_->currentUid(), first->uid);
  QVERIFY(stripOf(first)->isChecked());
  QCOMPARE(storedNames(), QStringList{first->Name});
}

void tst_ZnCGXDataWidget::deletingRowsRemovesTheirPictures() {
  STRU_XDATA_WIDGET_INFO* source = addBlankWithColumns(QStringLiteral("表"), {0, 1}, 3);
  ZnXDataImageManager* images = ZnXDataImageManager::instance();
  for (int r = 0; r < 3; ++r) {
    // The cells are written directly and numbered by row, so the row that is left over can be
    // recognised by its text.
    source->rows[r][0] = QString::number(r);
    source->rows[r][1] = images->addImage(QStringLiteral("表"), QStringLiteral("标题1"),
                                          QPixmap(QSize(8, 8)), QSize());
  }
  // The keys are kept apart, since the rows that hold them are about to go while the image manager
  // is still to be asked about them.
  const QStringList keys{source->rows.at(0).value(1), source->rows.at(1).value(1),
                         source->rows.at(2).value(1)};
  QItemSelectionModel* selection = tableOf(source)->selectionModel();
  QAbstractItemModel* model = tableOf(source)->model();
  // Picks the text cell of row 0 and the picture cell of row 2. One selected cell is enough to
  // delete its row, so both rows go and row 1 stays; of the pictures, the one whose own cell was
  // selected goes too.
  selection->select(model->index(0, 0), QItemSelectionModel::Select);
  selection->select(model->index(2, 1), QItemSelectionModel::Select);
  actionOf(panel_->contextMenu(), QStringLiteral("删除行"))->trigger();
  QCOMPARE(source->rows.size(), 1);
  QCOMPARE(source->rows.at(0).value(0), QStringLiteral("1"));
  QCOMPARE(model->rowCount(), 1);
  ZnCG_NS::ImageInfo picture;
  QVERIFY(images->getImage(keys.at(0), picture));  // its cell was not selected
  QVERIFY(images->getImage(keys.at(1), picture));
  QVERIFY(!images->getImage(keys.at(2), picture));
  // The count offered to bound layers follows the deletion from 3 to 1.
  QCOMPARE(source->columnModel->item(0)->data(kXDataRowCountRole), QVariant(1));
}

// ---- cloud sources ----

void tst_ZnCGXDataWidget::refreshOfLiveCommentsNeedsTheLogin() {
  // Handed to the panel directly, not through the menu and its dialog, so that the source can
  // exist while nobody is logged in.
  panel_->addXDataSource(
      QStringLiteral("直播"),
      cloud_.baseUrl() +
          QStringLiteral("/cloud/services/comment/getNewComments?liveId=1&count=9999"),
      XDataLiveComments, QString(), QString());
  STRU_XDATA_WIDGET_INFO* source = store()->GetXDataTableByName(QStringLiteral("直播"));
  QVERIFY(source && tableOf(source));  // kept and listed, though logged out
  QVERIFY(panel_->isFailed(source->uid));
  panel_->m_uiRefresh->click();
  QTRY_COMPARE(messages_->Texts(), QStringList{"刷新失败！"});
  QVERIFY(panel_->m_uiRefresh->isEnabled());
  QCOMPARE(panel_->m_uiRefresh->text(), QStringLiteral("刷新"));
  // A refresh that cannot start leaves the record in place, ready for the one after the login.
  QCOMPARE(store()->GetXDataTable(source->uid), source);

  // Once logged in, the next refresh reads the comments.
  cloud_.comments = QJsonArray{QJsonObject{{"msg", "好"}, {"userName", "甲"}}};
  // The fake answers at once and login() has finished when it returns, so the refresh can follow
  // without waiting.
  ZnXWeiboDataLogin::instance()->login(QStringLiteral("u"), QStringLiteral("p"));
  panel_->m_uiRefresh->click();
  QTRY_VERIFY(!panel_->isFailed(source->uid));
  QCOMPARE(source->rows.size(), 1);
}

void tst_ZnCGXDataWidget::liveCommentsAreAddedAndEditedInOnePlace() {
  // The dialog offers this activity, and its id is what the address below must carry as liveId.
  cloud_.activities = {{QStringLiteral("7"), QStringLiteral("晚会")}};
  cloud_.comments = QJsonArray{QJsonObject{{"msg", "好"}, {"userName", "甲"}}};
  ZnXWeiboDataLogin::instance()->login(QStringLiteral("u"), QStringLiteral("p"));
  QVERIFY(ZnXWeiboDataLogin::instance()->isLogin());
  // Over the panel's centre, at least 280 wide and as wide as the whole
  // hint of the count needs; the form may keep a pixel more than 207 high.
  QRect added;
  int wanted = 0;
  ModalSteps steps;
  steps.then<ZnXMicroLiveDataLoadDlg>([&added, &wanted](ZnXMicroLiveDataLoadDlg* dialog) {
    // Taken inside the step, while the dialog is on screen, because it is gone when the trigger
    // returns.
    added = dialog->geometry();
    // The width depends on the fonts of the machine, so it is computed from the dialog's own hint:
    // a hint of 250 gives 280, one of 300 stays 300.
    wanted = std::max(280, dialog->minimumSizeHint().width());
    dialog->nameEdit()->setText(QStringLiteral("直播"));
    dialog->okButton()->click();
  });
  actionOf(panel_->addMenu(), QStringLiteral("zaz"))->trigger();
  QVERIFY(steps.done());
  QCOMPARE(added.width(), wanted);
  // Horizontally the dialog is centred on the panel with its real width; its top edge lies 100
  // pixels above the panel's middle.
  QCOMPARE(added.topLeft(), QPoint(panel_->x() + panel_->width() / 2 - wanted / 2,
                                   panel_->y() + panel_->height() / 2 - 100));
  STRU_XDATA_WIDGET_INFO* source = store()->GetXDataTableByName(QStringLiteral("直播"));
  QVERIFY(source);
  QCOMPARE(source->Url,
           cloud_.baseUrl() +
               QStringLiteral("/cloud/services/comment/getNewComments?liveId=7&count=9999"));
  QTRY_VERIFY(tableOf(source));
  QCOMPARE(source->rows.size(), 1);

  // Editing opens the same dialog at the same place, with the stored name.
  QRect edited;
  QString shownName;
  ModalSteps edit;
  edit.then<ZnXMicroLiveDataLoadDlg>([&edited, &shownName](ZnXMicroLiveDataLoadDlg* dialog) {
    edited = dialog->geometry();
    shownName = dialog->nameEdit()->text();
    dialog->nameEdit()->setText(QStringLiteral("晚会评论"));
    dialog->okButton()->click();
  });
  panel_->m_uiXDataSet->click();
  QVERIFY(edit.done());
  QCOMPARE(edited, added);
  QCOMPARE(shownName, QStringLiteral("直播"));
  QCOMPARE(source->Name, QStringLiteral("晚会评论"));
  QCOMPARE(stripOf(source)->name(), QStringLiteral("晚会评论"));
  QCOMPARE(storedNames(), QStringList{QStringLiteral("晚会评论")});
  // The edit makes the panel read the source again, and the announcement carries the new name. A
  // layer still bound to the old name would not be addressed by it.
  QTRY_COMPARE(announcements_->count(), 1);
  QCOMPARE(announced(*announcements_, 0), QStringLiteral("晚会评论"));
}

void tst_ZnCGXDataWidget::microblogAsksForTheLoginFirst() {
  ModalSteps steps;
  // Closing the login without logging in is the user's refusal, and the panel must then give up
  // adding the source.
  steps.then<ZnXWeiboDataLoginDlg>([](ZnXWeiboDataLoginDlg* login) { login->close(); });
  actionOf(panel_->addMenu(), QStringLiteral("新浪微博"))->trigger();
  QVERIFY(steps.done());
  // Just the login came up. A list with a second name would mean that the source dialog was opened
  // without a session.
  QCOMPARE(steps.acted(), QStringList{"ZnXWeiboDataLoginDlg"});
  QVERIFY(store()->GetXDataTableNames().isEmpty());
}

void tst_ZnCGXDataWidget::weatherNeedsNoLogin() {
  // The service answers with an empty list. The source gets its page all the same, as the last
  // check shows.
  cloud_.weather = QJsonArray{};
  ModalSteps steps;
  steps.then<ZnXWeatherDataSetDlg>([](ZnXWeatherDataSetDlg* dialog) {
    dialog->nameEdit()->setText(QStringLiteral("天气"));
    dialog->okButton()->click();
  });
  actionOf(panel_->addMenu(), QStringLiteral("天气数据"))->trigger();
  // The weather dialog is the one window that a step acted on, though init() has logged the
  // session out.
  QCOMPARE(steps.acted(), QStringList{"ZnXWeatherDataSetDlg"});
  STRU_XDATA_WIDGET_INFO* source = store()->GetXDataTableByName(QStringLiteral("天气"));
  QVERIFY(source);
  // The step typed nothing but a name, so the date and the province are the dialog's opening
  // choices.
  QCOMPARE(source->Url,
           cloud_.baseUrl() +
               QStringLiteral("/cloud/services/client/weather/inProvince?date=0&province=北京市"));
  QTRY_VERIFY(tableOf(source));
}

// Logged out: the login comes first, then the bound account's token and
// posts, then the dialog; the source reads the chosen post's comments.
void tst_ZnCGXDataWidget::microblogIsAddedAfterTheLogin() {
  // The posts are offered in this order, so index 1, which the step below chooses, is the post
  // with id 100 and the text 第一条. Had the choice been ignored, index 0 would give 200 and 第二条
  // instead.
  microblog_.timeline = QJsonArray{QJsonObject{{"idstr", "200"}, {"text", "第二条"}},
                                   QJsonObject{{"idstr", "100"}, {"text", "第一条"}}};
  const QJsonObject user{{"idstr", "1"}, {"name", "甲"}, {"profile_image_url", ""}};
  // Comments exist for post 100 alone, so the single row at the end shows that the chosen post was
  // the one read.
  microblog_.commentsOfPost[QStringLiteral("100")] =
      QJsonArray{QJsonObject{{"text", "评论"}, {"user", user}}};
  ModalSteps steps;
  steps
      .then<ZnXWeiboDataLoginDlg>([](ZnXWeiboDataLoginDlg* login) {
        login->accountEdit()->setText(QStringLiteral("u"));
        login->passwordEdit()->setText(QStringLiteral("p"));
        // The click merely queues the login. The dialog closes when the session reports success,
        // and the second dialog can open after that.
        login->confirmButton()->click();
      })
      .then<ZnXWeiboDataLoadDlg>([](ZnXWeiboDataLoadDlg* dialog) {
        dialog->nameEdit()->setText(QStringLiteral("评论"));
        dialog->postChoice()->setCurrentIndex(1);
        dialog->maximumEdit()->setText(QStringLiteral("20"));
        dialog->okButton()->click();
      });
  actionOf(panel_->addMenu(), QStringLiteral("新浪微博"))->trigger();
  QVERIFY(steps.done());
  QCOMPARE(steps.acted(), (QStringList{"ZnXWeiboDataLoginDlg", "ZnXWeiboDataLoadDlg"}));
  QCOMPARE(ZnXWeiboDataLogin::instance()->getWeiboAccessToken(), microblog_.accessToken);
  STRU_XDATA_WIDGET_INFO* source = store()->GetXDataTableByName(QStringLiteral("评论"));
  QVERIFY(source);
  QCOMPARE(source->dataType, int(XDataWeibo));
  QCOMPARE(source->weiboName, QStringLiteral("第一条"));
  // Compared as a whole, so the test would also fail if the access token were written into the
  // stored address.
  QCOMPARE(source->Url,
           microblog_.baseUrl() + QStringLiteral("/2/comments/show.json?id=100&count=20"));
  QTRY_VERIFY(tableOf(source));
  QVERIFY(!panel_->isFailed(source->uid));
  QCOMPARE(source->rows.size(), 1);
}

// ---- kinds of source ----

// The data floor's kinds and this floor's agree: every kind but the blank
// page has a fetcher, every kind is in the add menu and has an edit dialog.
void tst_ZnCGXDataWidget::everyKindIsFetchedOfferedAndEdited() {
  using Cloud = XDataKind::Cloud;
  // One entry for each kind: the class that fetches it, or null for the blank page, whether it
  // uses the network, and what it needs of the cloud. A new kind has to be entered here as well.
  const struct {
    XDataType type;
    const std::type_info* fetcher;
    bool network;
    Cloud cloud;
  } kinds[] = {
      {XDataBlank, nullptr, false, Cloud::None},
      {XDataExcel, &typeid(RequestExcelData), false, Cloud::None},
      {XDataCsv, &typeid(RequestExcelData), false, Cloud::None},
      {XDataRss, &typeid(RequestRssData), true, Cloud::None},
      {XDataWeibo, &typeid(RequestWeiboData), true, Cloud::MicroblogToken},
      {XDataLiveComments, &typeid(RequestMicroLiveData), true, Cloud::Login},
      {XDataWeather, &typeid(RequestWeatherData), true, Cloud::None},
  };
  // The equal sizes catch a kind that was added to one of the lists and forgotten in another; the
  // loop then checks them one by one.
  QCOMPARE(XDataKind::all().size(), std::size(kinds));
  QCOMPARE(ZnCGXDataWidget::sourceKinds().size(), std::size(kinds));
  for (const auto& expected : kinds) {
    const XDataKind* kind = XDataKind::of(expected.type);
    QVERIFY2(kind && kind->type == expected.type, qPrintable(QString::number(expected.type)));
    QCOMPARE(kind->network, expected.network);
    QVERIFY(kind->cloud == expected.cloud);
    QCOMPARE(kind->needsCloudAccount(),
             expected.type == XDataWeibo || expected.type == XDataLiveComments);
    std::unique_ptr<IRequest> fetcher(createRequest(expected.type));
    // The blank page is the one kind without a fetcher. For the others, typeid of the object
    // itself gives its real class and not the IRequest interface.
    QCOMPARE(bool(fetcher), expected.fetcher != nullptr);
    if (fetcher)
      QVERIFY(typeid(*fetcher) == *expected.fetcher);
    const ZnCGXDataWidget::SourceKind* shown = ZnCGXDataWidget::sourceKind(expected.type);
    QVERIFY(shown && shown->type == expected.type && shown->add && shown->edit);
    QVERIFY(actionOf(panel_->addMenu(), QString::fromUtf8(shown->menuText)));
  }
  // Two numbers that belong to no kind. The three lookups have to answer null for them instead of
  // falling back on some kind.
  for (int none : {-1, 7}) {
    QVERIFY(!XDataKind::of(none));
    QVERIFY(!ZnCGXDataWidget::sourceKind(none));
    QVERIFY(!std::unique_ptr<IRequest>(createRequest(none)));
  }
  QStringList menu;
  for (const QAction* action : panel_->addMenu()->actions())
    menu << action->text();
  // The order counts here too, and it differs from the order of the kinds: the workbook kinds come
  // last.
  QCOMPARE(menu, (QStringList{"空白页面", "RSS", "新浪微博", "zaz", "天气数据", "Excel", "Csv"}));
}

// A microblog fetch needs the account's microblog token, a live comments
// fetch the login; the other kinds need nothing of the cloud.
void tst_ZnCGXDataWidget::cloudKindsWaitForWhatTheirFetchNeeds() {
  ZnXWeiboDataLogin* session = ZnXWeiboDataLogin::instance();
  // Collects the kinds that could be fetched at this moment, in the order of XDataKind::all(), so
  // the lists below must keep that order.
  const auto ready = [] {
    QList<int> types;
    for (const XDataKind& kind : XDataKind::all()) {
      if (kind.cloudReady())
        types << kind.type;
    }
    return types;
  };
  const QList<int> others{XDataBlank, XDataExcel, XDataCsv, XDataRss, XDataWeather};
  // The token is cleared explicitly, because the session is shared and init() promises no more
  // than the logout.
  session->setWeiboAccessToken(QString());
  QCOMPARE(ready(), others);
  session->setWeiboAccessToken(QStringLiteral("t"));
  // A token without a login is enough for the microblog, while the live comments still wait.
  QCOMPARE(ready(), (QList<int>{XDataBlank, XDataExcel, XDataCsv, XDataRss, XDataWeibo,
                                XDataWeather}));
  session->login(QStringLiteral("u"), QStringLiteral("p"));
  QVERIFY(session->isLogin());
  // Cleared after the login, so that the login is all the session has. The microblog drops out
  // again and the live comments take their place in the list.
  session->setWeiboAccessToken(QString());
  QCOMPARE(ready(), (QList<int>{XDataBlank, XDataExcel, XDataCsv, XDataRss, XDataLiveComments,
                                XDataWeather}));
}

QTEST_MAIN(tst_ZnCGXDataWidget)
#include "tst_ZnCGXDataWidget.moc"
