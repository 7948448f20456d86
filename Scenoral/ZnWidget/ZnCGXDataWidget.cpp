/*
 * Runs the data-source panel: a strip of source buttons, a table page for each source, and the
 * actions that add, edit, refresh and fill them. The records live in the global setting store; the
 * panel keeps ids, pages and failure marks, and looks a record up again after a dialog has run the
 * event loop. Adding or editing a source leads to refreshXData(), and the fetch comes back through
 * onRequestFinished(), which builds or reloads the page. A new blank source goes there directly,
 * without a fetch.
 */
#include "ZnCGXDataWidget.h"

#include "core/CGEventManager.h"
#include "IconDelegate.h"
#include "XDataDialogRules.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnCGXDataSelectBTN.h"
#include "ZnXDataPageModel.h"
#include "ZnXDataSetDlg.h"
#include "ZnXMicroLiveDataLoadDlg.h"
#include "ZnXWeatherDataSetDlg.h"
#include "ZnXWeiboDataLoadDlg.h"
#include "ZnXWeiboDataLoginDlg.h"
#include "dialogs/ZnMsgDlg.h"
#include "dialogs/ZnTextEdit.h"
#include "http/CellPictureReader.h"
#include "http/ZnXDataImageManager.h"
#include "core/ZnMediaReport.h"
#include "requestData/WorkerThread.h"
#include "requestData/XDataKind.h"
#include "requestData/ZnXWeiboDataLogin.h"

#include <platform/memory/PhysicalMemory.h>

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

const char* const kPanelStyle =
    "QDialog#ZnCGXDataWidget{background-color:rgb(99,99,99);}"
    "QWidget{color:rgb(225,225,225);}"
    "QPushButton,QLabel,QMenu{font-size:12px;font-family:\"宋体\";}"
    "QScrollBar:horizontal{height:6px;background:rgb(70,70,70);border:none;}"
    "QScrollBar:vertical{width:6px;background:rgb(70,70,70);border:none;}"
    "QScrollBar::handle{background:rgb(40,40,40);min-width:20px;min-height:20px;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}"
    // The strip of source buttons on the panel's grey, not white.
    "QScrollArea#m_uiXDataTitleArea,QScrollArea#m_uiXDataTitleArea>QWidget>QWidget{"
    "background-color:rgb(86,86,86);border:none;}"
    "QPushButton#m_pClose{border:none;image:url(:/ZnOnair_Studio/Resources/common/Close_1.png);}"
    "QPushButton#m_pClose:hover{image:url(:/ZnOnair_Studio/Resources/common/Close_2.png);}"
    "QPushButton#m_pClose:pressed{image:url(:/ZnOnair_Studio/Resources/common/Close_3.png);}";

const char* const kTableStyle =
    "QTableView{gridline-color:#6A6A6A;background-color:#444444;"
    "alternate-background-color:rgb(64,64,64);selection-background-color:#4e9dee;}"
    // A header's part beyond its last section is the table's, not white.
    "QHeaderView{background-color:#444444;}"
    "QHeaderView::section{background-color:#535353;color:rgb(210,210,210);"
    "border:1px solid #6A6A6A;}"
    "QTableCornerButton::section{background-color:#535353;}";

// No display size of its own: the store gives a picture its column's.
const QSize kColumnsPictureSize(0, 0);

const char* const kRefreshText = "刷新";
const char* const kRefreshingText = "刷新ing";
const char* const kResource = ":/ZnOnair_Studio/Resources/common/";

ZnCGEditGlobalSetting* store() {
  return ZnCGEditGlobalSetting::instance();
}

QPushButton* iconButton(const char* objectName, const QString& text, const char* picture,
                        QSize size, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setIcon(QIcon(QString::fromLatin1(kResource) + QString::fromLatin1(picture)));
  button->setFixedSize(size);
  button->setFlat(true);
  return button;
}

// Edit dialogs of every type: made by the caller, read the same way.
template <typename Dialog>
bool runEdit(Dialog& dialog, QString* name, QString* url) {
  dialog.setEditMode(true);
  // The output strings are written only on acceptance, so a cancelled dialog leaves the caller's
  // values as they were.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  *name = dialog.getName();
  *url = dialog.getUrl();
  return true;
}

// A type without a known kind counts as needing no account, so loadXDataSources() is the one that
// takes up such a stored source.
bool needsCloudAccount(int type) {
  const XDataKind* kind = XDataKind::of(type);
  return kind && kind->needsCloudAccount();
}

}  // namespace

// One table drives the add menu, the add flows and the edit dialogs: buildMenus() lists the rows
// in this order, and addSource() and runEditDialog() call the member pointers of the row with the
// matching type. A type without a row can be neither added nor edited from the panel.
const std::vector<ZnCGXDataWidget::SourceKind>& ZnCGXDataWidget::sourceKinds() {
  using W = ZnCGXDataWidget;
  // clang-format off
  static const std::vector<SourceKind> kinds{
      // type            add menu     add flow                 edit dialog
      {XDataBlank,        "空白页面",  &W::addWorkbookOrFeed,   &W::editWorkbookOrFeed},
      {XDataRss,          "RSS",       &W::addWorkbookOrFeed,   &W::editWorkbookOrFeed},
      {XDataWeibo,        "新浪微博",  &W::addMicroblog,        &W::editMicroblog},
      {XDataLiveComments, "zaz",       &W::addLiveComments,     &W::editLiveComments},
      {XDataWeather,      "天气数据",  &W::addWeather,          &W::editWeather},
      {XDataExcel,        "Excel",     &W::addWorkbookOrFeed,   &W::editWorkbookOrFeed},
      {XDataCsv,          "Csv",       &W::addWorkbookOrFeed,   &W::editWorkbookOrFeed},
  };
  // clang-format on
  return kinds;
}

// Null for a type without a row; the callers then do nothing or report that nothing was edited.
const ZnCGXDataWidget::SourceKind* ZnCGXDataWidget::sourceKind(int type) {
  for (const SourceKind& kind : sourceKinds()) {
    if (kind.type == type)
      return &kind;
  }
  return nullptr;
}

ZnCGXDataWidget::ZnCGXDataWidget(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  // buildForm() has to come first: buildMenus() hangs the column menu on m_AddColumn, and the
  // connections below need the widgets made there.
  buildForm();
  buildMenus();
  setTitleBar(m_pTitleBar);
  m_uiXDataTitleArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
  connect(m_pClose, &QPushButton::clicked, this, &QWidget::close);
  connect(m_uiAddXData, &QPushButton::clicked, this, &ZnCGXDataWidget::slotAddXDataSource);
  connect(m_uiXDataSet, &QPushButton::clicked, this, &ZnCGXDataWidget::slotSetPage);
  connect(m_AddRow, &QPushButton::clicked, this, &ZnCGXDataWidget::slotAddRow);
  connect(m_uiRefresh, &QPushButton::clicked, this, &ZnCGXDataWidget::slotRefreshXData);
  connect(ZnXDataImageManager::instance(), &ZnXDataImageManager::update, this,
          &ZnCGXDataWidget::updataTableView);
}

// The panel owns the fetchers that fetcherFor() made. An entry may be null, which delete accepts.
ZnCGXDataWidget::~ZnCGXDataWidget() {
  for (auto& entry : fetchers_)
    delete entry.second;
  fetchers_.clear();
}

// The object names set here are more than labels: the panel's style sheet selects the dialog
// itself, m_uiXDataTitleArea and m_pClose by them, so renaming one loses its look.
void ZnCGXDataWidget::buildForm() {
  setObjectName(QStringLiteral("ZnCGXDataWidget"));
  setWindowTitle(QStringLiteral("数据源"));
  resize(642, 507);
  setStyleSheet(QString::fromUtf8(kPanelStyle));

  m_pTitleBar = new QWidget(this);
  m_pTitleBar->setObjectName(QStringLiteral("m_pTitleBar"));
  m_pTitleBar->setFixedHeight(38);
  label_7 = new QLabel(QStringLiteral("数据源"), m_pTitleBar);
  label_7->setObjectName(QStringLiteral("label_7"));
  m_pClose = new QPushButton(m_pTitleBar);
  m_pClose->setObjectName(QStringLiteral("m_pClose"));
  m_pClose->setFixedSize(26, 26);
  auto* titleLayout = new QHBoxLayout(m_pTitleBar);
  titleLayout->setContentsMargins(10, 0, 6, 0);
  titleLayout->addWidget(label_7);
  titleLayout->addStretch();
  titleLayout->addWidget(m_pClose);

  auto* topRow = new QWidget(this);
  topRow->setObjectName(QStringLiteral("widget"));
  topRow->setMinimumHeight(30);
  topRow->setMaximumHeight(40);
  m_uiAddXData =
      iconButton("m_uiAddXData", QStringLiteral("添加"), "add.png", QSize(80, 30), topRow);
  m_uiXDataTitleArea = new QScrollArea(topRow);
  m_uiXDataTitleArea->setObjectName(QStringLiteral("m_uiXDataTitleArea"));
  m_uiXDataTitleArea->setFrameShape(QFrame::NoFrame);
  m_uiXDataTitleArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_uiXDataTitleArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_uiXDataTitleArea->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_uiXDataTitleArea->setFixedHeight(40);
  m_uiXDataTitleArea->setWidgetResizable(true);
  auto* strip = new QWidget(m_uiXDataTitleArea);
  stripLayout_ = new QHBoxLayout(strip);
  stripLayout_->setSpacing(2);
  stripLayout_->setContentsMargins(0, 0, 0, 0);
  // This stretch stays the last item and pushes the buttons to the left; buildPage() inserts each
  // new button just before it.
  stripLayout_->addStretch();
  m_uiXDataTitleArea->setWidget(strip);
  m_uiXDataSet = iconButton("m_uiXDataSet", QString(), "info.png", QSize(30, 30), topRow);
  m_uiXDataSet->setIconSize(QSize(22, 22));
  auto* topLayout = new QHBoxLayout(topRow);
  topLayout->setContentsMargins(5, 0, 5, 0);
  topLayout->addWidget(m_uiAddXData);
  topLayout->addWidget(m_uiXDataTitleArea, 1);
  topLayout->addWidget(m_uiXDataSet);

  m_uiStackedXDataTable = new QStackedWidget(this);
  m_uiStackedXDataTable->setObjectName(QStringLiteral("m_uiStackedXDataTable"));

  auto* bottomRow = new QWidget(this);
  bottomRow->setObjectName(QStringLiteral("widget_2"));
  bottomRow->setMinimumHeight(30);
  bottomRow->setMaximumHeight(100);
  m_AddColumn =
      iconButton("m_AddColumn", QStringLiteral("添加列"), "cloums.png", QSize(95, 30), bottomRow);
  m_AddRow = iconButton("m_AddRow", QStringLiteral("添加行"), "rows.png", QSize(80, 30), bottomRow);
  m_uiRefresh = iconButton("m_uiRefresh", QString::fromUtf8(kRefreshText), "refresh.png",
                           QSize(80, 30), bottomRow);
  auto* bottomLayout = new QHBoxLayout(bottomRow);
  bottomLayout->setContentsMargins(5, 0, 5, 0);
  bottomLayout->addWidget(m_AddColumn);
  bottomLayout->addWidget(m_AddRow);
  bottomLayout->addStretch();
  bottomLayout->addWidget(m_uiRefresh);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 0, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(m_pTitleBar);
  layout->addWidget(topRow);
  layout->addWidget(m_uiStackedXDataTable, 1);
  layout->addWidget(bottomRow);
}

void ZnCGXDataWidget::buildMenus() {
  addMenu_ = new QMenu(this);
  for (const SourceKind& kind : sourceKinds()) {
    const int type = kind.type;
    connect(addMenu_->addAction(QString::fromUtf8(kind.menuText)), &QAction::triggered, this,
            [this, type] { addSource(type); });
  }

  contextMenu_ = new QMenu(this);
  const struct {
    ContextAction action;
    const char* text;
    void (ZnCGXDataWidget::*slot)();
  } entries[] = {
      {ImportImage, "导入图片", &ZnCGXDataWidget::importImage},
      {DeleteImage, "删除图片", &ZnCGXDataWidget::deleteImage},
      {ApplyToBlank, "应用到本列空白单元格", &ZnCGXDataWidget::appliedToBlankLine},
      {EditText, "编辑", &ZnCGXDataWidget::slotEdit},
      {AddRow, "添加行", &ZnCGXDataWidget::slotAddRow},
      {AddTextColumn, "添加文本列", &ZnCGXDataWidget::slotAddTextColum},
      {AddImageColumn, "添加图片列", &ZnCGXDataWidget::slotAddImageColum},
      {DeleteRow, "删除行", &ZnCGXDataWidget::slotDelRow},
      {DeleteColumn, "删除列", &ZnCGXDataWidget::slotDelCloum},
  };
  for (const auto& entry : entries) {
    QAction* action = contextMenu_->addAction(QString::fromUtf8(entry.text));
    connect(action, &QAction::triggered, this, entry.slot);
    // Stored under its enum value, by which clicked_rightMenu() shows or hides it. That method
    // goes through the whole array, so each value below ContextActionCount needs an entry above.
    contextActions_[entry.action] = action;
  }

  columnMenu_ = new QMenu(m_AddColumn);
  connect(columnMenu_->addAction(QStringLiteral("图片列")), &QAction::triggered, this,
          &ZnCGXDataWidget::slotAddImageColum);
  connect(columnMenu_->addAction(QStringLiteral("文字列")), &QAction::triggered, this,
          &ZnCGXDataWidget::slotAddTextColum);
  m_AddColumn->setMenu(columnMenu_);
}

// ---- sources and their pages ----

STRU_XDATA_WIDGET_INFO* ZnCGXDataWidget::currentSource() const {
  // Looked up at each call instead of being kept, because the record can go away whenever an event
  // loop runs. Null when the current id has no record.
  return store()->GetXDataTable(currentUid_);
}

// Null when there is no source or the source has no page yet, so callers can test the model alone
// to cover both cases.
ZnXDataPageModel* ZnCGXDataWidget::pageModel(const STRU_XDATA_WIDGET_INFO* source) const {
  QTableView* view = source ? tableOf(source->uid) : nullptr;
  return view ? qobject_cast<ZnXDataPageModel*>(view->model()) : nullptr;
}

// Makes the strip button and the table for a source that has none, registers both under its id and
// brings the page to the front. When several sources are taken up in a row, the page built last is
// the one left showing.
void ZnCGXDataWidget::buildPage(STRU_XDATA_WIDGET_INFO* source) {
  auto* button = new ZnCGXDataSelectBTN(source->uid, source->Name, m_uiXDataTitleArea->widget());
  auto* view = new QTableView(m_uiStackedXDataTable);
  view->setStyleSheet(QString::fromUtf8(kTableStyle));
  view->setAlternatingRowColors(true);
  // The delegate and the model are children of the view and are deleted with it. They are given
  // the source's id, not the record.
  view->setItemDelegate(new IconDelegate(source->uid, view));
  view->setModel(new ZnXDataPageModel(source->uid, kCellTextChars, view));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // The table and both headers share one handler, which tells by sender() where the click fell.
  for (QWidget* widget :
       {static_cast<QWidget*>(view), static_cast<QWidget*>(view->horizontalHeader()),
        static_cast<QWidget*>(view->verticalHeader())}) {
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
            &ZnCGXDataWidget::clicked_rightMenu);
  }
  connect(view, &QTableView::doubleClicked, this, &ZnCGXDataWidget::slotTableViewDoubleClicked);
  connect(view->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          &ZnCGXDataWidget::slotHeadView);
  connect(button, &ZnCGXDataSelectBTN::signalPressed, this, &ZnCGXDataWidget::slotChangePage);
  connect(button, &ZnCGXDataSelectBTN::signalDelclicked, this, &ZnCGXDataWidget::slotDelPage);
  // Goes before the trailing stretch: with two buttons the layout has three items, and the new
  // button is inserted at index 2.
  stripLayout_->insertWidget(stripLayout_->count() - 1, button);
  m_uiStackedXDataTable->addWidget(view);
  pages_.insert(source->uid, Page{button, view});
  // The fetch may have failed before this button existed, so it takes over the mark that
  // markFailed() left in failed_.
  button->setFailed(failed_.contains(source->uid), failed_.value(source->uid));
  setCurrentPage(source->uid);
}

// Listeners are told the source's name as UTF-8, not its id.
void ZnCGXDataWidget::announce(const STRU_XDATA_WIDGET_INFO* source) const {
  emit CGEventManager::instance()->signalUpdateXData(source->Name.toUtf8().toStdString());
}

// The old button is found through currentUid_, so it has to be unchecked before the id changes. An
// id without a page still becomes current, but then nothing in the strip or the stack is switched.
void ZnCGXDataWidget::setCurrentPage(const QUuid& uid) {
  if (ZnCGXDataSelectBTN* old = stripOf(currentUid_))
    old->setChecked(false);
  currentUid_ = uid;
  const Page page = pages_.value(uid);
  if (page.strip)
    page.strip->setChecked(true);
  if (page.table)
    m_uiStackedXDataTable->setCurrentWidget(page.table);
  update();
}

void ZnCGXDataWidget::slotChangePage(QUuid id) {
  setCurrentPage(id);
}

void ZnCGXDataWidget::slotDelPage(QUuid id) {
  STRU_XDATA_WIDGET_INFO* source = store()->GetXDataTable(id);
  if (!source)
    return;
  // The switch to the neighbour happens while the old page is still registered and the old record
  // still stored: setCurrentPage() can uncheck the old button, and the store can tell what comes
  // next. When there is no neighbour, the current id stays as it is and finds no record
  // afterwards.
  if (id == currentUid_) {
    if (STRU_XDATA_WIDGET_INFO* next = store()->GetNextXDataTable(id))
      setCurrentPage(next->uid);
  }
  const Page page = pages_.take(id);
  if (page.table) {
    m_uiStackedXDataTable->removeWidget(page.table);
    page.table->deleteLater();
  }
  // The click that led here came from this very button, so it must not be deleted before its
  // signal has returned. It is hidden at once because deleteLater() waits for the event loop.
  if (page.strip) {
    stripLayout_->removeWidget(page.strip);
    page.strip->hide();
    page.strip->deleteLater();
  }
  failed_.remove(id);
  unaskedFetches_.remove(id);
  // The record goes last, since source and the steps above still refer to it.
  store()->RemoveXDataTable(id);
}

// Repaints only the page on show, since pages behind it are painted when they come to the front.
void ZnCGXDataWidget::updataTableView() {
  if (QTableView* view = tableOf(currentUid_))
    view->viewport()->update();
}

// ---- loading, fetching and refreshing ----

void ZnCGXDataWidget::loadXDataSources() {
  // Holds for the length of this loop, then returns to its former value. Fetches started under it
  // are noted as unasked, so a failing stored source is marked in the strip without opening a
  // message box.
  const QScopedValueRollback<bool> unasked(takingUpStored_, true);
  for (const STRU_XDATA_WIDGET_INFO& stored : store()->LoadXDataTables()) {
    if (!needsCloudAccount(stored.dataType))
      addXDataSource(stored.Name, stored.Url, stored.dataType, stored.uid.toString(), QString());
  }
}

// Takes up the stored sources that loadXDataSources() leaves out, those that need the cloud
// account, and passes on the account name stored with them.
void ZnCGXDataWidget::loadCloudXDataSources() {
  const QScopedValueRollback<bool> unasked(takingUpStored_, true);
  for (const STRU_XDATA_WIDGET_INFO& stored : store()->LoadXDataTables()) {
    if (needsCloudAccount(stored.dataType)) {
      addXDataSource(stored.Name, stored.Url, stored.dataType, stored.uid.toString(),
                     stored.weiboName);
    }
  }
}

// The add flows pass an empty uid for a new source, while the two loaders pass the stored one so
// that the source keeps its identity.
void ZnCGXDataWidget::addXDataSource(QString name, QString url, int type, const QString& uid,
                                     const QString& weiboName) {
  STRU_XDATA_WIDGET_INFO* source = store()->AddXDataTable(name, url, type, uid, weiboName);
  if (!source) {
    XDataDialogRules::showMessage(QStringLiteral("添加源失败，请重试！"));
    return;
  }
  // There is nothing to fetch, so success is reported at once and the page is built on the same
  // path as for a fetched source.
  if (type == XDataBlank) {
    onRequestFinished(source, true);
    return;
  }
  refreshXData(source);
}

// A type without a known kind counts as ready, so only kinds that say otherwise are held back.
bool ZnCGXDataWidget::cloudReady(const STRU_XDATA_WIDGET_INFO* source) const {
  const XDataKind* kind = XDataKind::of(source->dataType);
  return !kind || kind->cloudReady();
}

// One fetcher for each type, made at the first request and shared by the sources of that type.
// Because the map entry is made even for a null result, createRequest() is asked once per type.
IRequest* ZnCGXDataWidget::fetcherFor(int type) {
  auto found = fetchers_.find(type);
  if (found == fetchers_.end())
    found = fetchers_.emplace(type, createRequest(type)).first;
  return found->second;
}

// Starts a fetch for the record, or ends at once as failed when its cloud account is not ready.
// The message box here is only for a refresh the user started with the button; other callers get
// just the mark in the strip.
void ZnCGXDataWidget::refreshXData(STRU_XDATA_WIDGET_INFO* record) {
  if (!record)
    return;
  const QUuid uid = record->uid;
  if (!cloudReady(record)) {
    if (uid == manualRefreshUid_) {
      XDataDialogRules::showMessage(QStringLiteral("刷新失败！"));
      record = store()->GetXDataTable(uid);  // the message box ran the event loop
    }
    // The record may be null by now. onRequestFinished() accepts that and ends a manual refresh
    // whose source has gone.
    onRequestFinished(record, false);
    return;
  }
  IRequest* fetcher = fetcherFor(record->dataType);
  if (!fetcher)
    return;
  // A fetch the user asks for also clears a mark left by an earlier unasked one, so that its
  // failure is shown.
  if (takingUpStored_)
    unaskedFetches_.insert(uid);
  else
    unaskedFetches_.remove(uid);
  fetcher->request(record->Url, uid,
                   [this](STRU_XDATA_WIDGET_INFO* done, bool ok) { onRequestFinished(done, ok); });
}

// Blank sources, refused cloud fetches and finished fetches all end here. The order matters: the
// failure mark is set before the page is built, the refresh button is released next, and the
// message box comes last.
void ZnCGXDataWidget::onRequestFinished(STRU_XDATA_WIDGET_INFO* record, bool ok) {
  if (!record) {
    // A fetch whose source went away; a manual refresh ends with its source.
    if (isManualRefreshRunning() && !store()->GetXDataTable(manualRefreshUid_))
      endManualRefresh();
    return;
  }
  const QUuid uid = record->uid;
  // Read before buildPage() registers a page, to tell a first result from a later one.
  const bool hadPage = pages_.contains(uid);
  // remove() reads and clears the mark in one step: it returns true when the fetch was started
  // while stored sources were being taken up.
  const bool asked = !unaskedFetches_.remove(uid);
  const QString why = ok ? QString() : failureText(record);
  // A failure keeps the source with its last rows; the next refresh retries.
  markFailed(record, !ok, why);
  if (!hadPage) {
    // A first result gets its page even when it failed, which leaves the source visible with its
    // mark and open to another try. It is not announced; only a later successful reload is.
    buildPage(record);
  } else if (ok) {
    pageModel(record)->reload();
    announce(record);
  }
  if (uid == manualRefreshUid_)
    endManualRefresh();
  // Last: the message box runs the event loop, in which the record may go.
  if (asked && !why.isEmpty())
    XDataDialogRules::showMessage(why);
}

// Searches the map instead of calling fetcherFor(), so asking for a reason never creates a
// fetcher. The text is empty when no fetcher of that type was made yet.
QString ZnCGXDataWidget::failureText(const STRU_XDATA_WIDGET_INFO* source) const {
  const auto found = fetchers_.find(source->dataType);
  return found != fetchers_.end() && found->second ? found->second->failureOf(source->uid)
                                                   : QString();
}

// Keeps the reason in failed_ as well as on the button, since the button may not exist yet.
void ZnCGXDataWidget::markFailed(STRU_XDATA_WIDGET_INFO* source, bool failed, const QString& why) {
  if (failed)
    failed_.insert(source->uid, why);
  else
    failed_.remove(source->uid);
  if (ZnCGXDataSelectBTN* strip = stripOf(source->uid))
    strip->setFailed(failed, why);
}

// Undoes the three things slotRefreshXData() set: the id, the button's text and its disabled
// state.
void ZnCGXDataWidget::endManualRefresh() {
  manualRefreshUid_ = QUuid();
  m_uiRefresh->setText(QString::fromUtf8(kRefreshText));
  m_uiRefresh->setEnabled(true);
}

void ZnCGXDataWidget::slotRefreshXData() {
  STRU_XDATA_WIDGET_INFO* source = currentSource();
  if (!source || isManualRefreshRunning())
    return;
  // Files are read again after an edit, or when their last read failed.
  const XDataKind* kind = XDataKind::of(source->dataType);
  // A network source may be refreshed at any time, a file source only when its last read failed,
  // and a type that has no fetcher not at all.
  const bool fileToRetry = kind && kind->makeFetcher && isFailed(source->uid);
  if (!kind || !(kind->network || fileToRetry))
    return;
  // Set before refreshXData(), which can finish within the call: a cloud source that is not ready
  // is reported at once, and onRequestFinished() must already find this id to release the button.
  manualRefreshUid_ = source->uid;
  m_uiRefresh->setText(QString::fromUtf8(kRefreshingText));
  m_uiRefresh->setEnabled(false);
  refreshXData(source);
}

// ---- add and edit flows ----

void ZnCGXDataWidget::slotAddXDataSource() {
  addMenu_->exec(QCursor::pos());
}

void ZnCGXDataWidget::addSource(int type) {
  if (const SourceKind* kind = sourceKind(type))
    (this->*kind->add)(type);
}

// Blank pages, RSS, Excel and CSV share this flow; the type is handed on to the dialog and to the
// new source.
void ZnCGXDataWidget::addWorkbookOrFeed(int type) {
  ZnXDataSetDlg dialog{type, QString(), QString()};
  if (dialog.exec() != QDialog::Accepted)
    return;
  addXDataSource(dialog.getName(), dialog.getUrl(), type, QString(), QString());
}

void ZnCGXDataWidget::slotAddBlank() {
  addSource(XDataBlank);
}

void ZnCGXDataWidget::slotExcel() {
  addSource(XDataExcel);
}

void ZnCGXDataWidget::slotCsv() {
  addSource(XDataCsv);
}

void ZnCGXDataWidget::slotAddRss() {
  addSource(XDataRss);
}

// True when already logged in or when the login dialog was accepted. The add flows stop on false
// before they make their own dialog.
bool ZnCGXDataWidget::ensureCloudLogin() {
  if (ZnXWeiboDataLogin::instance()->isLogin())
    return true;
  ZnXWeiboDataLoginDlg login(this);
  return login.exec() == QDialog::Accepted;
}

void ZnCGXDataWidget::placeSmallDialog(QWidget* dialog) const {
  // Wider than 280 where its rows need it (the count's hint shown whole),
  // still centred over the panel.
  const int w = std::max(280, dialog->minimumSizeHint().width());
  // Centred sideways, with its top 100 pixels above the panel's middle, about half of the 207. A
  // panel at x 100 and 642 wide with w 280 gives 100 + 321 - 140 = 281.
  dialog->setGeometry(x() + width() / 2 - w / 2, y() + height() / 2 - 100, w, 207);
}

void ZnCGXDataWidget::slotAddWeibo() {
  addSource(XDataWeibo);
}

void ZnCGXDataWidget::slotMicroLive() {
  addSource(XDataLiveComments);
}

void ZnCGXDataWidget::slotAddWeather() {
  addSource(XDataWeather);
}

void ZnCGXDataWidget::addMicroblog(int type) {
  if (!ensureCloudLogin())
    return;
  ZnXWeiboDataLoadDlg dialog{QString(), QString(), QString()};
  // The login alone is not enough: without an access token the dialog has to fetch one first. As
  // with the timeline below, a failure ends the flow with no source added.
  if (ZnXWeiboDataLogin::instance()->getWeiboAccessToken().isEmpty() && !dialog.fetchAccessToken())
    return;
  if (!dialog.loadTimeline() || dialog.exec() != QDialog::Accepted)
    return;
  addXDataSource(dialog.getName(), dialog.getUrl(), type, QString(), dialog.getWeiboName());
}

void ZnCGXDataWidget::addLiveComments(int type) {
  if (!ensureCloudLogin())
    return;
  ZnXMicroLiveDataLoadDlg dialog{QString(), QString()};
  // An activity list that cannot be loaded ends the add flow, whereas editLiveComments() opens its
  // dialog all the same.
  if (!dialog.loadActivities())
    return;
  placeSmallDialog(&dialog);
  if (dialog.exec() != QDialog::Accepted)
    return;
  addXDataSource(dialog.getName(), dialog.getUrl(), type, QString(), QString());
}

void ZnCGXDataWidget::addWeather(int type) {
  ZnXWeatherDataSetDlg dialog{type, QString(), QString()};
  placeSmallDialog(&dialog);
  if (dialog.exec() != QDialog::Accepted)
    return;
  addXDataSource(dialog.getName(), dialog.getUrl(), type, QString(), QString());
}

// False for an unknown type as well as for a cancelled dialog; in both cases slotSetPage() leaves
// the source as it was.
bool ZnCGXDataWidget::runEditDialog(const STRU_XDATA_WIDGET_INFO* source, QString* name,
                                    QString* url, QString* weiboName) {
  const SourceKind* kind = sourceKind(source->dataType);
  return kind && (this->*kind->edit)(source, name, url, weiboName);
}

bool ZnCGXDataWidget::editWorkbookOrFeed(const STRU_XDATA_WIDGET_INFO* source, QString* name,
                                         QString* url, QString*) {
  ZnXDataSetDlg dialog(source->dataType, source->Name, source->Url);
  return runEdit(dialog, name, url);
}

bool ZnCGXDataWidget::editMicroblog(const STRU_XDATA_WIDGET_INFO* source, QString* name,
                                    QString* url, QString* weiboName) {
  ZnXWeiboDataLoadDlg dialog(source->Name, source->Url, source->weiboName);
  // The result is not tested, unlike in addMicroblog(): a timeline that fails to load does not
  // keep the edit dialog from opening.
  dialog.loadTimeline();
  if (!runEdit(dialog, name, url))
    return false;
  *weiboName = dialog.getWeiboName();
  return true;
}

bool ZnCGXDataWidget::editLiveComments(const STRU_XDATA_WIDGET_INFO* source, QString* name,
                                       QString* url, QString*) {
  ZnXMicroLiveDataLoadDlg dialog(source->Name, source->Url);
  dialog.loadActivities();
  placeSmallDialog(&dialog);
  return runEdit(dialog, name, url);
}

bool ZnCGXDataWidget::editWeather(const STRU_XDATA_WIDGET_INFO* source, QString* name,
                                  QString* url, QString*) {
  ZnXWeatherDataSetDlg dialog(source->dataType, source->Name, source->Url);
  return runEdit(dialog, name, url);
}

void ZnCGXDataWidget::slotSetPage() {
  STRU_XDATA_WIDGET_INFO* source = currentSource();
  if (!source)
    return;
  // Only the id is carried across the dialog and the refresh. The pointer is fetched anew after
  // each, since either may run the event loop.
  const QUuid uid = source->uid;
  QString name;
  QString url;
  QString weiboName;
  if (!runEditDialog(source, &name, &url, &weiboName))
    return;
  // The dialog ran the event loop: the source may have gone meanwhile.
  if (!(source = store()->GetXDataTable(uid)))
    return;
  // Has to be set before the refresh, which hands this address to the fetcher.
  source->Url = url;
  refreshXData(source);
  if (!(source = store()->GetXDataTable(uid)))
    return;
  source->weiboName = weiboName;  // given by the microblog's dialog only
  store()->RenameXDataTable(uid, name);
  ZnCGXDataSelectBTN* strip = stripOf(uid);
  // The button takes its text from the store after the renaming, not from the dialog's answer.
  if ((source = store()->GetXDataTable(uid)) && strip)
    strip->setName(source->Name);
}

// ---- columns and rows ----

bool ZnCGXDataWidget::beginsWithPlaceholder(const STRU_XDATA_WIDGET_INFO* source) {
  // The column model may start with an entry that stands for no table column. Code that goes from
  // a table column to its entry must allow for that shift.
  const QStandardItemModel* columns = source->columnModel;
  return columns && columns->rowCount() > 0 &&
         columns->item(0)->text() == QString::fromUtf8(kXDataColumnPlaceholder);
}

// With the placeholder, table column 0 is entry 1 and column 2 is entry 3; without it the numbers
// are equal.
int ZnCGXDataWidget::columnModelRow(const STRU_XDATA_WIDGET_INFO* source, int column) const {
  return beginsWithPlaceholder(source) ? column + 1 : column;
}

// To be called after rows were inserted or removed. It renews the count in the record and the copy
// kept on the column model's first entry, whichever entry that is.
void ZnCGXDataWidget::updateRowCount(STRU_XDATA_WIDGET_INFO* source) {
  source->rowCount = source->rows.size();
  if (source->columnModel && source->columnModel->rowCount() > 0)
    source->columnModel->item(0)->setData(source->rows.size(), kXDataRowCountRole);
}

void ZnCGXDataWidget::addColumn(int type) {
  STRU_XDATA_WIDGET_INFO* source = currentSource();
  ZnXDataPageModel* model = pageModel(source);
  if (!model)
    return;
  // The number is used first and raised at the end: with 4 stored, the column is named "标题4" and 5
  // is left for the next one.
  const QString title = QStringLiteral("标题%1").arg(source->nextColumnNumber);
  STRU_XDATA_COLUMN_INFO info;
  info.key = title;
  info.title = title;
  info.type = type;
  model->appendTableColumn(info);
  if (source->columnModel)
    source->columnModel->appendRow(new QStandardItem(title));
  ++source->nextColumnNumber;
}

// Column type 0 is text and 1 is picture, the value that isPictureCell() and IconDelegate test
// for.
void ZnCGXDataWidget::slotAddTextColum() {
  addColumn(0);
}

void ZnCGXDataWidget::slotAddImageColum() {
  addColumn(1);
}

QModelIndex ZnCGXDataWidget::currentCell() const {
  const STRU_XDATA_WIDGET_INFO* source = currentSource();
  QTableView* view = source ? tableOf(source->uid) : nullptr;
  return view ? view->currentIndex() : QModelIndex();
}

void ZnCGXDataWidget::slotAddRow() {
  STRU_XDATA_WIDGET_INFO* source = currentSource();
  ZnXDataPageModel* model = pageModel(source);
  if (!model)
    return;
  if (source->columns.isEmpty()) {
    ZnMsgDlg box(QStringLiteral("表格为空，请先添加数据列"), 1);
    box.exec();
    return;
  }
  const QModelIndex cell = currentCell();
  // The new row goes below the current cell: with row 2 current it becomes row 3. Without a
  // current cell it is appended.
  model->insertTableRow(cell.isValid() ? cell.row() + 1 : model->rowCount());
  updateRowCount(source);
}

void ZnCGXDataWidget::slotDelRow() {
  STRU_XDATA_WIDGET_INFO* source = currentSource();
  ZnXDataPageModel* model = pageModel(source);
  if (!model)
    return;
  QList<int> rows;
  // The selection lists cells, so a row with several selected cells comes up several times and is
  // noted once. Pictures are removed in this pass because their keys are in the cells, which
  // vanish with the rows.
  for (const QModelIndex& index : tableOf(source->uid)->selectionModel()->selectedIndexes()) {
    if (!rows.contains(index.row()))
      rows.append(index.row());
    if (isPictureCell(source, index))
      ZnXDataImageManager::instance()->removeImage(cellText(source, index));
  }
  // From the bottom up, so that the remaining numbers stay right: if rows 2 and 5 were removed
  // from the top, the old row 5 would already be row 4.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int row : qAsConst(rows))
    model->removeTableRow(row);
  updateRowCount(source);
}

void ZnCGXDataWidget::slotDelCloum() {
  STRU_XDATA_WIDGET_INFO* source = currentSource();
  ZnXDataPageModel* model = pageModel(source);
  const QModelIndex cell = currentCell();
  if (!model || !cell.isValid() || cell.column() >= source->columns.size())
    return;
  const int column = cell.column();
  const int columnsBefore = source->columns.size();
  // The keys of the stored pictures are in this column's cells, so the pictures have to go before
  // the column does. A row too short for the column yields an empty key.
  if (source->columns.at(column).type == 1) {
    for (const auto& row : qAsConst(source->rows))
      ZnXDataImageManager::instance()->removeImage(row.value(column));
  }
  model->removeTableColumn(column);
  const bool placeholder = beginsWithPlaceholder(source);
  if (source->columnModel)
    source->columnModel->removeRow(placeholder ? column + 1 : column);
  // Deleting the last column gives its number back: with columns 1 to 3 and 4 next, removing the
  // third makes 3 next again. Once only the placeholder is left, numbering restarts at 0.
  if (placeholder) {
    if (column == columnsBefore - 1)
      --source->nextColumnNumber;
    if (source->columnModel->rowCount() == 1)
      source->nextColumnNumber = 0;
  }
}

void ZnCGXDataWidget::slotHeadView(int section) {
  STRU_XDATA_WIDGET_INFO* source = currentSource();
  if (!pageModel(source) || section < 0 || section >= source->columns.size())
    return;
  const QUuid uid = source->uid;
  // Without a parent: a frameless dialog with one would sit inside the panel.
  ZnTextEdit edit(pageModel(source)->headerData(section, Qt::Horizontal).toString());
  if (edit.exec() != QDialog::Accepted)
    return;
  // The dialog ran the event loop, so both the source and the section are checked again; the table
  // may have fewer columns than when it opened.
  source = store()->GetXDataTable(uid);
  if (!pageModel(source) || section >= source->columns.size())
    return;
  const QString title = edit.text();
  pageModel(source)->setColumnTitle(section, title);
  if (source->columnModel) {
    // The entry can be null when the column model is shorter than the table; the table's title is
    // then changed alone.
    if (QStandardItem* entry = source->columnModel->item(columnModelRow(source, section)))
      entry->setText(title);
  }
}

// ---- cells ----

bool ZnCGXDataWidget::isPictureCell(const STRU_XDATA_WIDGET_INFO* source,
                                    const QModelIndex& index) const {
  // The bound is tested before the type is read, so a cell beyond the known columns does not count
  // as a picture.
  return index.isValid() && index.column() < source->columns.size() &&
         source->columns.at(index.column()).type == 1;
}

QString ZnCGXDataWidget::cellText(const STRU_XDATA_WIDGET_INFO* source,
                                  const QModelIndex& index) const {
  // A row past the end and a missing column both read as empty. The index must be valid, since a
  // row of -1 would pass this test and reach at().
  return index.row() < source->rows.size() ? source->rows.at(index.row()).value(index.column())
                                           : QString();
}

void ZnCGXDataWidget::setCellText(STRU_XDATA_WIDGET_INFO* source, const QModelIndex& index,
                                  const QString& text) {
  // Written through the page's model; without a page nothing is changed.
  if (ZnXDataPageModel* model = pageModel(source))
    model->setCellText(index.row(), index.column(), text);
}

// A picture cell holds a key, not a picture. An empty cell and a text for which the manager has no
// picture both count as blank.
bool ZnCGXDataWidget::namesStoredPicture(const QString& key) const {
  ZnCG_NS::ImageInfo unused;
  return ZnXDataImageManager::instance()->getImage(key, unused);
}

// Uses the same test as the filling loop in appliedToBlankLine(), so the memory estimate there
// matches the cells that will be filled.
int ZnCGXDataWidget::blankPictureCellCount(const STRU_XDATA_WIDGET_INFO* source, int column) const {
  int blanks = 0;
  for (const auto& row : source->rows) {
    if (!namesStoredPicture(row.value(column)))
      ++blanks;
  }
  return blanks;
}

void ZnCGXDataWidget::slotTableViewDoubleClicked(QModelIndex index) {
  const STRU_XDATA_WIDGET_INFO* source = currentSource();
  if (!source || !index.isValid())
    return;
  if (isPictureCell(source, index))
    importImageToCell(index);
  else
    editTextCell(index, true);
}

void ZnCGXDataWidget::slotEdit() {
  editTextCell(currentCell(), false);
}

// A double click passes true and the menu's edit false. Even with true, a dialog accepted with
// unchanged text announces nothing.
void ZnCGXDataWidget::editTextCell(const QModelIndex& index, bool announceChange) {
  STRU_XDATA_WIDGET_INFO* source = currentSource();
  if (!source || !index.isValid())
    return;
  const QUuid uid = source->uid;
  const QModelIndex cell = index;
  const QString old = cellText(source, cell);
  ZnTextEdit edit(old);
  if (edit.exec() != QDialog::Accepted)
    return;
  // A refresh inside the dialog's loop may have replaced the table.
  source = store()->GetXDataTable(uid);
  if (!pageModel(source) || cell.row() >= pageModel(source)->rowCount())
    return;
  const QString text = edit.text();
  setCellText(source, cell, text);
  if (announceChange && text != old)
    announce(source);
}

// The first bytes count for more than the name: a PNG file called a.jpg gives "png". Other content
// falls back to the file's suffix, and a file that cannot be opened gives an empty string.
QString ZnCGXDataWidget::imageFormatOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  const QByteArray head = file.read(8);
  if (head == QByteArray("\x89PNG\r\n\x1a\n", 8))
    return QStringLiteral("png");
  if (head.startsWith("\xFF\xD8"))
    return QStringLiteral("jpg");
  return QFileInfo(path).suffix();
}

void ZnCGXDataWidget::importImage() {
  importImageToCell(currentCell());
}

// Works in three stages: the file dialog, the decoding handed to a worker, and
// storeImportedPicture() with the result. The source and the cell are checked again after the
// first two, as either may change in the meantime.
void ZnCGXDataWidget::importImageToCell(const QModelIndex& index) {
  STRU_XDATA_WIDGET_INFO* source = currentSource();
  if (!source || !index.isValid())
    return;
  const QUuid uid = source->uid;
  const QString file = QFileDialog::getOpenFileName(
      this, QStringLiteral("选择文件"),
      lastPictureFolder_.isEmpty() ? QStringLiteral(".") : lastPictureFolder_,
      QStringLiteral("Image Files(*.jpg *.png *.bmp)"));
  if (file.isEmpty())
    return;
  lastPictureFolder_ = QFileInfo(file).absolutePath();
  source = store()->GetXDataTable(uid);
  if (!source || !isPictureCell(source, index))
    return;
  // No larger than the column shows its pictures: more pixels would never
  // be seen. The column's first picture sets that size by its own.
  ZnCG_NS::ImageInfo shown;
  QSize within;
  // When no picture is found for this column, or it has no size, within keeps its default value
  // and carries no limit.
  if (ZnXDataImageManager::instance()->findImage(source->Name,
                                                 source->columns.at(index.column()).title, shown) &&
      shown.width > 0 && shown.height > 0)
    within = QSize(shown.width, shown.height);
  struct Decoded {
    QImage image;
    ZnCG_NS::MediaFault fault;
  };
  // Held by both functions below: the first fills it, the second reads it, and it is freed with
  // its last holder.
  auto decoded = std::make_shared<Decoded>();
  // The cell follows rows inserted or removed while the file is decoded.
  const QPersistentModelIndex cell(index);
  StartWorkerThread(
      [file, within, decoded] {
        decoded->image = decodePictureFile(file, within, &decoded->fault);
      },
      this,
      [this, uid, cell, decoded] {
        storeImportedPicture(uid, cell, decoded->image, decoded->fault);
      });
}

void ZnCGXDataWidget::storeImportedPicture(const QUuid& uid, const QModelIndex& index,
                                           const QImage& image, const ZnCG_NS::MediaFault& fault) {
  // Too large is the one fault the user is told about here; the others end silently at the null
  // image below.
  if (fault.status == ZnCG_NS::MediaTooLarge) {
    XDataDialogRules::showMessage(ZnMediaReport::Describe(fault));
    return;
  }
  // A file that does not decode is ignored.
  if (image.isNull())
    return;
  STRU_XDATA_WIDGET_INFO* source = store()->GetXDataTable(uid);
  if (!source || !isPictureCell(source, index) || index.row() >= source->rows.size())
    return;
  const QPixmap pixmap = QPixmap::fromImage(image);
  // The store finds a column's pictures by its title.
  const QString title = source->columns.at(index.column()).title;
  const QString key = cellText(source, index);
  ZnXDataImageManager* images = ZnXDataImageManager::instance();
  // A cell that already shows a picture keeps its key and gets the new picture stored under it. A
  // blank cell gets the new key that addImage() returns.
  if (namesStoredPicture(key)) {
    images->setImage(
        source->Name, title, key,
        ZnXDataImageManager::makeImageInfo(pixmap, ZnXDataImageManager::kDefaultAlign));
  } else {
    setCellText(source, index, images->addImage(source->Name, title, pixmap, kColumnsPictureSize));
  }
  announce(source);
}

// Called from the worker's function, so it has to keep to its arguments and leave widgets and
// source records alone.
QImage ZnCGXDataWidget::decodePictureFile(const QString& path, const QSize& within,
                                          ZnCG_NS::MediaFault* fault) {
  *fault = ZnCG_NS::MediaFault();
  // Damaged is the verdict until something else is known, so the early returns for an empty,
  // oversized or unmappable file need not set it.
  fault->status = ZnCG_NS::MediaDamaged;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    fault->status = ZnCG_NS::MediaMissing;
    return QImage();
  }
  const qint64 size = file.size();
  // The length is cast to int below, so a larger file must be turned away here. An empty file
  // offers nothing to map.
  if (size <= 0 || size > std::numeric_limits<int>::max())
    return QImage();
  // Mapped, not read: the decoder reads the header first and only the
  // pixels of a picture within the limit.
  const uchar* mapped = file.map(0, size);
  if (!mapped)
    return QImage();
  // fromRawData() does not copy: the bytes are the mapping itself, which lasts as long as file is
  // open. The decoding therefore has to finish before this function returns.
  return CellPictureReader::decode(
      QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), int(size)), within, fault);
}

void ZnCGXDataWidget::deleteImage() {
  STRU_XDATA_WIDGET_INFO* source = currentSource();
  const QModelIndex cell = currentCell();
  if (!source || !isPictureCell(source, cell))
    return;
  // The picture is removed while the cell still holds its key; clearing the text first would lose
  // it.
  ZnXDataImageManager::instance()->removeImage(cellText(source, cell));
  setCellText(source, cell, QString());
}

void ZnCGXDataWidget::appliedToBlankLine() {
  STRU_XDATA_WIDGET_INFO* source = currentSource();
  const QModelIndex cell = currentCell();
  if (!source || !isPictureCell(source, cell))
    return;
  const QUuid uid = source->uid;
  ZnMsgDlg question(QStringLiteral("确认要应用到本列空白单元格吗！"), 1);
  question.exec();
  if (question.m_nResult != ZnMsgDlg::ResultYes)
    return;
  source = store()->GetXDataTable(uid);
  ZnCG_NS::ImageInfo picture;
  // Everything is checked again after the question, including that the chosen cell still names a
  // stored picture, since that picture is the one copied.
  if (!source || !isPictureCell(source, cell) ||
      !ZnXDataImageManager::instance()->getImage(cellText(source, cell), picture))
    return;
  const int column = cell.column();
  // Estimates the decoded size times the blank cells, in 64 bits: 1920x1080 at 4 bytes a pixel is
  // 8,294,400 bytes, so 100 blank cells need about 829 MB.
  const quint64 need = quint64(picture.pixmap.toImage().sizeInBytes()) *
                       quint64(blankPictureCellCount(source, column));
  ZnPlatform::PhysicalMemory memory;
  // When the memory figures cannot be read, the limit is not applied and the filling goes ahead.
  if (ZnPlatform::ReadPhysicalMemory(&memory) &&
      ZnPlatform::WouldExceedMemoryShare(memory, need, kMemoryShareLimit)) {
    XDataDialogRules::showMessage(QStringLiteral("图片分辨率过大，继续当前操作可能导致程序异常。"));
    return;
  }
  const QString title = source->columns.at(column).title;
  // Both counts bound the loop, because the model supplies the indexes and the record supplies the
  // texts.
  const int rows = std::min(pageModel(source)->rowCount(), int(source->rows.size()));
  for (int row = 0; row < rows; ++row) {
    const QModelIndex target = pageModel(source)->index(row, column);
    // Cells with a stored picture are left alone, the chosen one among them. addImage() is called
    // once for each blank cell, as the estimate above assumes.
    if (!namesStoredPicture(cellText(source, target))) {
      setCellText(source, target,
                  ZnXDataImageManager::instance()->addImage(source->Name, title, picture.pixmap,
                                                            kColumnsPictureSize));
    }
  }
}

// The position is not used: the menu opens at the cursor, and its actions work on the view's
// current cell or selection.
void ZnCGXDataWidget::clicked_rightMenu(QPoint) {
  const STRU_XDATA_WIDGET_INFO* source = currentSource();
  QTableView* view = tableOf(currentUid_);
  if (!source || !view)
    return;
  QList<ContextAction> shown;
  if (sender() == view->verticalHeader()) {
    shown = {AddRow, DeleteRow};
  } else if (sender() == view->horizontalHeader()) {
    shown = {AddTextColumn, AddImageColumn, DeleteColumn};
  } else {
    const QModelIndex cell = view->currentIndex();
    if (!cell.isValid())
      return;
    if (isPictureCell(source, cell))
      shown = {ImportImage, DeleteImage, ApplyToBlank};
    else
      shown = {EditText};
    // The row actions join the cell's own only when the whole row is selected.
    if (view->selectionModel()->isRowSelected(cell.row(), QModelIndex()))
      shown << AddRow << DeleteRow;
  }
  // The one menu serves all three places, so each action's visibility is set anew, hiding what the
  // last opening showed.
  for (int action = 0; action < ContextActionCount; ++action)
    contextActions_[action]->setVisible(shown.contains(ContextAction(action)));
  contextMenu_->exec(QCursor::pos());
}
