#pragma once

#include "core/ZnXDataSourceInfo.h"
#include "dialogs/ZnCGBaseDlg.h"
#include "requestData/IRequest.h"

#include <ZnCG/ZnCGNamespace.h>

#include <QHash>
#include <QImage>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QUuid>

#include <map>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QHBoxLayout;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class ZnCGXDataSelectBTN;
class ZnXDataPageModel;

// The data-source panel: one page per source (a select button in the strip
// and a table), the add, edit and delete flows of every source type, editing
// of a table's columns, rows, texts and pictures, and refreshing. A source
// whose fetch fails keeps its definition and its last rows, is marked failed
// in the strip with the reason and is fetched again by the next refresh. A
// failure is told in a message box only when the user asked for the fetch
// (adding, editing, refreshing), never for the stored sources taken up at
// start. Made once by the main window and kept for the run. GUI thread only;
// the dialogs it runs are modal, and fetch completions may arrive inside
// them.
class ZnCGXDataWidget : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  // Shown share of a cell text, in characters.
  static constexpr int kCellTextChars = 30;
  // Edge of a cell picture that nothing else sizes.
  static constexpr int kDefaultPictureEdge = 30;
  // Copying a picture into blank cells may not take the used share of
  // physical memory above this.
  static constexpr double kMemoryShareLimit = 0.9;

  // What this floor adds to a kind of source; how the kind is fetched is the
  // data floor's XDataKind, keyed by the same type. One line per kind in
  // sourceKinds(), which is also the add menu in its order.
  struct SourceKind {
    XDataType type;
    const char* menuText;  // UTF-8
    // Asks for a new source of the type and adds it.
    void (ZnCGXDataWidget::*add)(int type);
    // Runs the edit dialog of a source; false when it was not accepted. The
    // post text is given for a microblog source only.
    bool (ZnCGXDataWidget::*edit)(const STRU_XDATA_WIDGET_INFO* source, QString* name,
                                  QString* url, QString* weiboName);
  };
  static const std::vector<SourceKind>& sourceKinds();
  // Null for a type that is no kind.
  static const SourceKind* sourceKind(int type);

  explicit ZnCGXDataWidget(QWidget* parent = nullptr);
  ~ZnCGXDataWidget() override;

  // The stored sources other than microblog and live comments, at start.
  void loadXDataSources();
  // The stored microblog and live comments sources, after the first login
  // result of the run.
  void loadCloudXDataSources();
  // Stores a source (an empty uid text gives a fresh uid) and fetches it; a
  // blank source gets its page at once.
  void addXDataSource(QString name, QString url, int type, const QString& uid,
                      const QString& weiboName);
  void refreshXData(STRU_XDATA_WIDGET_INFO* record);
  // The completion of every fetch.
  void onRequestFinished(STRU_XDATA_WIDGET_INFO* record, bool ok);

  void setCurrentPage(const QUuid& uid);
  QUuid currentUid() const { return currentUid_; }
  // Whether the last fetch of the source failed.
  bool isFailed(const QUuid& uid) const { return failed_.contains(uid); }
  // Why it failed, as far as its fetcher told; empty when unknown.
  QString failureOf(const QUuid& uid) const { return failed_.value(uid); }
  bool isManualRefreshRunning() const { return !manualRefreshUid_.isNull(); }
  // The source's button in the strip and its table; null before its page is
  // built and after it is deleted.
  ZnCGXDataSelectBTN* stripOf(const QUuid& uid) const { return pages_.value(uid).strip; }
  QTableView* tableOf(const QUuid& uid) const { return pages_.value(uid).table; }

  // A double-click edit that changes the text announces the table.
  void editTextCell(const QModelIndex& index, bool announceChange);
  // The chosen picture is judged by the engine's picture limit from its
  // header and decoded off the GUI thread, no larger than the column shows
  // its pictures; one over the limit is refused with a message.
  void importImageToCell(const QModelIndex& index);
  // The picture of a file, no larger than within (any size for an invalid
  // one); null with the verdict in fault when it is missing, damaged or
  // over the limit. Any thread.
  static QImage decodePictureFile(const QString& path, const QSize& within,
                                  ZnCG_NS::MediaFault* fault);
  // "png" or "jpg" by the file's first bytes, else its suffix; empty when
  // the file cannot be opened.
  static QString imageFormatOf(const QString& path);
  // Rows whose cell in the column names no stored picture.
  int blankPictureCellCount(const STRU_XDATA_WIDGET_INFO* source, int column) const;

  QMenu* addMenu() const { return addMenu_; }
  QMenu* contextMenu() const { return contextMenu_; }
  QMenu* columnMenu() const { return columnMenu_; }

  // The form.
  QWidget* m_pTitleBar = nullptr;
  QLabel* label_7 = nullptr;
  QPushButton* m_pClose = nullptr;
  QPushButton* m_uiAddXData = nullptr;
  QScrollArea* m_uiXDataTitleArea = nullptr;
  QPushButton* m_uiXDataSet = nullptr;
  QStackedWidget* m_uiStackedXDataTable = nullptr;
  QPushButton* m_AddColumn = nullptr;
  QPushButton* m_AddRow = nullptr;
  QPushButton* m_uiRefresh = nullptr;

 public slots:
  void slotAddXDataSource();
  void slotAddBlank();
  void slotExcel();
  void slotCsv();
  void slotAddRss();
  void slotAddWeibo();
  void slotMicroLive();
  void slotAddWeather();
  void slotSetPage();
  void slotChangePage(QUuid id);
  void slotDelPage(QUuid id);
  void slotAddRow();
  void slotAddTextColum();
  void slotAddImageColum();
  void slotDelRow();
  void slotDelCloum();
  void slotHeadView(int section);
  void slotEdit();
  void slotTableViewDoubleClicked(QModelIndex index);
  void importImage();
  void deleteImage();
  void appliedToBlankLine();
  void clicked_rightMenu(QPoint pos);
  void updataTableView();
  void slotRefreshXData();

 private:
  enum ContextAction {
    ImportImage,
    DeleteImage,
    ApplyToBlank,
    EditText,
    AddRow,
    AddTextColumn,
    AddImageColumn,
    DeleteRow,
    DeleteColumn,
    ContextActionCount
  };

  void buildForm();
  void buildMenus();
  STRU_XDATA_WIDGET_INFO* currentSource() const;
  ZnXDataPageModel* pageModel(const STRU_XDATA_WIDGET_INFO* source) const;
  void buildPage(STRU_XDATA_WIDGET_INFO* source);
  void announce(const STRU_XDATA_WIDGET_INFO* source) const;
  // Why the source's latest fetch failed, when its fetcher kept that for us.
  QString failureText(const STRU_XDATA_WIDGET_INFO* source) const;
  void markFailed(STRU_XDATA_WIDGET_INFO* source, bool failed, const QString& why);
  void endManualRefresh();
  bool cloudReady(const STRU_XDATA_WIDGET_INFO* source) const;
  IRequest* fetcherFor(int type);
  // The add flow of the type's kind.
  void addSource(int type);
  // Add flows of the kinds.
  void addWorkbookOrFeed(int type);
  void addMicroblog(int type);
  void addLiveComments(int type);
  void addWeather(int type);
  // Runs the cloud login dialog when the session is logged out; true when
  // logged in afterwards.
  bool ensureCloudLogin();
  // Runs the edit dialog of the source's kind; false when it was not
  // accepted.
  bool runEditDialog(const STRU_XDATA_WIDGET_INFO* source, QString* name, QString* url,
                     QString* weiboName);
  // Edit dialogs of the kinds.
  bool editWorkbookOrFeed(const STRU_XDATA_WIDGET_INFO* source, QString* name, QString* url,
                          QString* weiboName);
  bool editMicroblog(const STRU_XDATA_WIDGET_INFO* source, QString* name, QString* url,
                     QString* weiboName);
  bool editLiveComments(const STRU_XDATA_WIDGET_INFO* source, QString* name, QString* url,
                        QString* weiboName);
  bool editWeather(const STRU_XDATA_WIDGET_INFO* source, QString* name, QString* url,
                   QString* weiboName);
  void placeSmallDialog(QWidget* dialog) const;
  void addColumn(int type);
  // Entry of a column in the column model, which may begin with the
  // placeholder.
  int columnModelRow(const STRU_XDATA_WIDGET_INFO* source, int column) const;
  static bool beginsWithPlaceholder(const STRU_XDATA_WIDGET_INFO* source);
  void updateRowCount(STRU_XDATA_WIDGET_INFO* source);
  QModelIndex currentCell() const;
  bool isPictureCell(const STRU_XDATA_WIDGET_INFO* source, const QModelIndex& index) const;
  QString cellText(const STRU_XDATA_WIDGET_INFO* source, const QModelIndex& index) const;
  void setCellText(STRU_XDATA_WIDGET_INFO* source, const QModelIndex& index, const QString& text);
  bool namesStoredPicture(const QString& key) const;
  void storeImportedPicture(const QUuid& uid, const QModelIndex& index, const QImage& image,
                            const ZnCG_NS::MediaFault& fault);

  QUuid currentUid_;
  QMenu* addMenu_ = nullptr;
  QMenu* contextMenu_ = nullptr;
  QMenu* columnMenu_ = nullptr;
  QAction* contextActions_[ContextActionCount] = {};
  std::map<int, IRequest*> fetchers_;
  QString lastPictureFolder_;
  QHBoxLayout* stripLayout_ = nullptr;
  // Sources whose last fetch failed, with the reason their fetcher kept.
  QHash<QUuid, QString> failed_;
  // The widgets of each source's page, children of the panel; the store's
  // records hold data only.
  struct Page {
    ZnCGXDataSelectBTN* strip = nullptr;
    QTableView* table = nullptr;
  };
  QHash<QUuid, Page> pages_;
  QUuid manualRefreshUid_;
  // Set while the stored sources are taken up: nobody asked for those
  // fetches, and their failures show only in the strip.
  bool takingUpStored_ = false;
  // Running fetches of that kind.
  QSet<QUuid> unaskedFetches_;
};
