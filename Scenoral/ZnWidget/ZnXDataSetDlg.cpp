/*
 * Collects the name and address of a data source, with controls chosen by type_. For Excel and CSV
 * files the address joins a path and a sheet name, so the sheets are listed by a worker while the
 * window stays usable. Browsing, leaving the path field and confirming can each start a listing;
 * listedPath_ avoids repeating one, and listing_ marks the newest. Confirming during a listing is
 * remembered and carried out when the names arrive, after which callers read getName() and
 * getUrl().
 */
#include "ZnXDataSetDlg.h"

#include "XDataDialogRules.h"
#include "dialogs/ZnDialogForm.h"
#include "core/ZnXDataSourceInfo.h"
#include "requestData/FetchMessage.h"
#include "requestData/RequestExcelData.h"
#include "requestData/WorkerThread.h"

#include <platform/workbook/WorkbookReader.h>

#include <ZnComboBoxListView.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <memory>

namespace {

const char* const kStyle =
    "QDialog#ZnXDataSetDlg{background-color:rgb(83,83,83);color:rgb(210,210,210);"
    "border:1px solid black;}"
    "QLabel{color:rgb(210,210,210);font-size:12px;font-family:\"宋体\";}"
    "QComboBox{background-color:rgb(58,58,58);color:rgb(183,183,183);border:none;"
    "padding-left:10px;min-height:26px;}"
    "QLineEdit:disabled,QComboBox:disabled{color:rgb(144,144,144);}"
    "QPushButton#m_uiOpenBtn{border:none;image:url(:/ZnOnair_Studio/Resources/common/"
    "openfile.png);}";

QLineEdit* lineEdit(const char* objectName, const char* placeholder, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(objectName));
  edit->setPlaceholderText(QString::fromUtf8(placeholder));
  edit->setStyleSheet(ZnDialogForm::LineEditStyle());
  edit->setMinimumHeight(26);
  return edit;
}

}  // namespace

// The opening name is kept apart from the edited field, so that acceptName() gets both the new
// name and the one the dialog started with.
ZnXDataSetDlg::ZnXDataSetDlg(int type, QString name, QString url, QWidget* parent)
    : ZnCGBaseDlg(parent, 1), type_(type), openingName_(name) {
  setupUi();
  labelSelectSheet->hide();
  m_comboBox->hide();
  m_uiXDataName->setText(name);
  m_uiXDataName->setMaxLength(XDataDialogRules::kNameMaxLength);

  if (type_ == XDataExcel || type_ == XDataCsv) {
    QString path = url;
    QString sheet;
    // A stored address carries the sheet as well. The sheet becomes the preferred entry once the
    // names are listed; getUrl() joins the two again.
    RequestExcelData::splitLocator(url, &path, &sheet);
    m_uiOpenfilePath->setText(path);
    m_uiRss->hide();
    m_comboBox->show();
    if (type_ == XDataExcel)
      labelSelectSheet->show();
    // A CSV file's one sheet is listed too, so an edit keeps its sheet name.
    if (!path.isEmpty())
      loadSheetNames(path, sheet);
  } else if (type_ == XDataRss) {
    m_uiRss->setText(url);
    m_uiOpenfilePath->hide();
    m_uiOpenBtn->hide();
  } else {
    m_uiOpenfilePath->hide();
    m_uiOpenBtn->hide();
    m_uiRss->hide();
  }
  connect(m_uiSure, &QPushButton::clicked, this, &ZnXDataSetDlg::slotAddXData);
  connect(m_uiOpenBtn, &QPushButton::clicked, this, &ZnXDataSetDlg::slotOpenFile);
  connect(m_uiOpenfilePath, &QLineEdit::editingFinished, this, &ZnXDataSetDlg::slotPathEdited);
}

void ZnXDataSetDlg::setupUi() {
  setObjectName(QStringLiteral("ZnXDataSetDlg"));
  setWindowTitle(QStringLiteral("数据源设置"));
  resize(353, 245);
  setStyleSheet(QString::fromUtf8(kStyle));

  const ZnDialogForm::TitleRow titleRow =
      ZnDialogForm::MakeTitleRow(this, QStringLiteral("数据源信息"), 6);
  m_pTitleBar = titleRow.bar;
  m_pClose = titleRow.close;
  auto* icon = new QLabel(m_pTitleBar);
  icon->setFixedSize(22, 22);
  icon->setScaledContents(true);
  icon->setPixmap(QPixmap(QStringLiteral(":/ZnOnair_Studio/Resources/common/titleBarIcon.png")));
  titleRow.layout->insertWidget(0, icon);

  m_uiXDataName = lineEdit("m_uiXDataName", "请输入名称", this);
  m_uiXDataName->setToolTip(QStringLiteral("最长输入20个字符"));
  m_uiRss = lineEdit("m_uiRss", "请输入RSS网址", this);
  m_uiOpenfilePath = lineEdit("m_uiOpenfilePath", "输入需要打开的文件", this);
  m_uiOpenBtn = new QPushButton(this);
  m_uiOpenBtn->setObjectName(QStringLiteral("m_uiOpenBtn"));
  m_uiOpenBtn->setFixedSize(30, 30);
  // Return after a typed path confirms; it does not open the chooser.
  m_uiOpenBtn->setAutoDefault(false);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(m_uiOpenfilePath);
  pathRow->addWidget(m_uiOpenBtn);

  labelSelectSheet = new QLabel(QStringLiteral("工作表选择:"), this);
  labelSelectSheet->setObjectName(QStringLiteral("labelSelectSheet"));
  labelSelectSheet->setFixedWidth(65);
  m_comboBox = new ZnComboBoxListView(this);
  m_comboBox->setObjectName(QStringLiteral("m_comboBox"));
  auto* sheetRow = new QHBoxLayout;
  sheetRow->addWidget(labelSelectSheet);
  sheetRow->addWidget(m_comboBox);

  line = new QFrame(this);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  m_uiSure = ZnDialogForm::MakeButton(this, "m_uiSure", QStringLiteral("确定"),
                                      ZnDialogForm::OrangeButtonStyle());
  m_uiCancle = ZnDialogForm::MakeButton(this, "m_uiCancle", QStringLiteral("取消"),
                                        ZnDialogForm::GreyButtonStyle());
  // Return in the path field first ends the editing, which starts the listing, and then presses
  // this button. slotAddXData() finds the path already taken up and waits for that listing instead
  // of starting a second.
  m_uiSure->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_uiSure);
  buttons->addWidget(m_uiCancle);

  auto* fields = new QVBoxLayout;
  fields->setContentsMargins(20, 15, 20, 15);
  fields->setSpacing(10);
  fields->addWidget(m_uiXDataName);
  fields->addWidget(m_uiRss);
  fields->addLayout(pathRow);
  fields->addLayout(sheetRow);
  fields->addStretch();
  fields->addWidget(line);
  fields->addLayout(buttons);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);
  outer->addWidget(m_pTitleBar);
  outer->addLayout(fields);

  setTitleBar(m_pTitleBar);
  connect(m_uiCancle, &QPushButton::clicked, this, &QDialog::reject);
}

// Editing locks the address but leaves name and sheet open to change. The browse button comes back
// only for file types, since the constructor hides it for the others.
void ZnXDataSetDlg::setEditMode(bool edit) {
  m_uiRss->setEnabled(!edit);
  m_uiOpenfilePath->setEnabled(!edit);
  m_uiOpenBtn->setVisible(!edit && (type_ == XDataExcel || type_ == XDataCsv));
}

QString ZnXDataSetDlg::getName() const {
  return m_uiXDataName->text();
}

// A file a.xlsx with sheet Sheet1 gives "a.xlsx?Sheet1". A blank source has no address and uses
// its name. The sheet part is empty until a listing has filled the box.
QString ZnXDataSetDlg::getUrl() const {
  switch (type_) {
    case XDataBlank:
      return m_uiXDataName->text();
    case XDataExcel:
    case XDataCsv:
      return m_uiOpenfilePath->text() + QLatin1Char('?') + m_comboBox->currentText();
    case XDataRss:
      return m_uiRss->text();
    default:
      return QString();
  }
}

// Runs on the confirm button and again from showSheetNames() when a confirmation had to wait. Each
// failed check returns and leaves the dialog open with its input.
void ZnXDataSetDlg::slotAddXData() {
  const QString name = m_uiXDataName->text();
  if (name.isEmpty()) {
    XDataDialogRules::showMessage(QStringLiteral("请输入数据源名称！"));
    return;
  }
  const bool workbook = type_ == XDataExcel || type_ == XDataCsv;
  if (workbook && m_uiOpenfilePath->text().isEmpty()) {
    XDataDialogRules::showMessage(QStringLiteral("地址不能为空，请填写！"));
    return;
  }
  if (type_ == XDataRss) {
    const QString rss = m_uiRss->text();
    if (!rss.contains(QLatin1String("http://")) && !rss.contains(QLatin1String("https://"))) {
      XDataDialogRules::showMessage(QStringLiteral("请填写正确的rss源地址！"));
      return;
    }
  }
  if (!XDataDialogRules::acceptName(name, openingName_))
    return;
  if (workbook) {
    // A path typed without leaving the field has not been listed yet.
    if (m_uiOpenfilePath->text() != listedPath_)
      loadSheetNames(m_uiOpenfilePath->text(), m_comboBox->currentText());
    // The locator names a sheet: the dialog closes once the sheets are listed.
    if (listingRunning_) {
      confirmWhenListed_ = true;
      return;
    }
    // Without a sheet the source could never be read.
    if (m_comboBox->count() == 0) {
      XDataDialogRules::showMessage(listingFailure_);
      return;
    }
  }
  accept();
}

// Leaving the field ends the editing even when nothing was typed, so an unchanged path is not read
// again. The chosen sheet is passed on and stays selected if the new file has one of that name.
void ZnXDataSetDlg::slotPathEdited() {
  const QString path = m_uiOpenfilePath->text();
  if (!path.isEmpty() && path != listedPath_)
    loadSheetNames(path, m_comboBox->currentText());
}

void ZnXDataSetDlg::slotOpenFile() {
  QString filter;
  if (type_ == XDataExcel)
    filter = QStringLiteral("Microsoft Excel文件(*.xls *.xlsx)");
  else if (type_ == XDataCsv)
    filter = QStringLiteral("CSV(逗号分隔)(*.csv)");
  const QString folder = lastFolder_.isEmpty() ? QStringLiteral(".") : lastFolder_;
  const QString file =
      QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), folder, filter);
  // A cancelled choice returns an empty name and leaves path and sheets as they were.
  if (file.isEmpty())
    return;
  lastFolder_ = QFileInfo(file).absolutePath();
  m_uiOpenfilePath->setText(file);
  loadSheetNames(file);
}

// Starts a listing and returns at once; the box stays empty until showSheetNames() runs.
void ZnXDataSetDlg::loadSheetNames(const QString& path, const QString& preferred) {
  m_comboBox->clear();
  // Only the newest listing may fill the box. If a second file is chosen while the first is still
  // being read, the first result arrives with an old number and is dropped, and listingRunning_
  // stays set for the second.
  const quint64 serial = ++listing_;
  listingRunning_ = true;
  // Noted at the start, not on success, so a path that is being read or has failed is not listed
  // again by slotPathEdited().
  listedPath_ = path;
  struct Listing {
    QStringList names;
    QString why;
  };
  // The first function below fills it and the second reads it; shared ownership keeps it alive for
  // both. The first one does not capture the dialog, so the reading touches no widget or member.
  auto listing = std::make_shared<Listing>();
  // A dialog closed meanwhile is no longer told.
  StartWorkerThread(
      [path, listing] {
        if (const auto reader = RequestExcelData::openWorkbook(path, &listing->why))
          listing->names = reader->sheetNames();
        // An empty list always gets a reason, which slotAddXData() needs for its message.
        if (listing->names.isEmpty() && listing->why.isEmpty())
          listing->why = QString::fromUtf8(kNotAWorkbookText).arg(QFileInfo(path).fileName());
      },
      this,
      [this, serial, listing, preferred] {
        if (serial == listing_)
          showSheetNames(listing->names, listing->why, preferred);
      });
}

void ZnXDataSetDlg::showSheetNames(const QStringList& names, const QString& why,
                                   const QString& preferred) {
  listingRunning_ = false;
  listingFailure_ = why;
  m_comboBox->addItems(names);
  m_comboBox->setCurrentIndex(0);
  // The first sheet stays selected unless the preferred name matches exactly: "data" does not
  // select "Data".
  const int stored = m_comboBox->findText(preferred, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (!preferred.isEmpty() && stored >= 0)
    m_comboBox->setCurrentIndex(stored);
  if (confirmWhenListed_) {
    // Cleared before the call, because slotAddXData() may find a changed path, start another
    // listing and set it again. Clearing it afterwards would lose that confirmation.
    confirmWhenListed_ = false;
    slotAddXData();  // checked again: the fields may have changed meanwhile
  }
}
