/*
 * Keeps the editor's process-wide settings and the registry of its data sources. A source lives in
 * three places that have to agree: its shared record in xdata_ under its uid, a row in the chooser
 * model xdataModel_, and an entry in the store. The record and its row are tied by the address of
 * the source's column model, which the row carries in a data role, because names may repeat.
 * Adding, removing and renaming go through the uid and update all three places, while the lookups
 * by name or address scan xdata_ and take the first match. The plain setters store a value first
 * and then signal it, and only when it differs.
 */
#include "ZnCGEditGlobalSetting.h"

#include "ExtractEnclosedStrings.h"
#include "ZnConfig.h"
#include "ZnSplashScreen.h"
#include "ZnVersionInfo.h"
#include "ZnVersionRecord.h"
#include "ZnXDataStore.h"

#include <platform/AppDir.h>

#include <QApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardItem>
#include <QStandardItemModel>

namespace {

constexpr int kSplashDurationMs = 3000;
const char* const kSourcePlaceholder = "请选择数据源";
const char* const kTitleMarker = "##";

// Null both for a null item and for an item whose role holds no model pointer, since
// QVariant::value falls back to a null pointer.
QStandardItemModel* columnModelOf(const QStandardItem* item) {
  return item ? item->data(kXDataColumnModelRole).value<QStandardItemModel*>() : nullptr;
}

}  // namespace

// The result can be null: without a widget application a first call makes nothing, while an object
// made earlier is still handed out.
ZnCGEditGlobalSetting* ZnCGEditGlobalSetting::instance() {
  // Widgets live in it (the splash): only with a widget application.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) &&
      !ZnPlatform::ProcessObject<ZnCGEditGlobalSetting>::IfMade())
    return nullptr;
  // Destroyed as the application object goes down, while the splash widget
  // can still be deleted.
  return ZnPlatform::ProcessObject<ZnCGEditGlobalSetting>::Get(
      [] { return new ZnCGEditGlobalSetting; });
}

ZnCGEditGlobalSetting::ZnCGEditGlobalSetting() : QObject(nullptr) {
  // A new value on each run; nothing here stores it.
  clientUuid_ = QUuid::createUuid().toString(QUuid::WithBraces);
  splash_ = new ZnSplashScreen(kSplashDurationMs);
  store_ = std::make_unique<ZnXDataStore>(ZnPlatform::AppFilePath(QStringLiteral("zncg.db")));
  ReadSafeFrame(&safeFrame_, &backColour_);

  // Row 0 is the prompt and stands for no source, which is why modelRowOf starts searching at row
  // 1. Its column model has this object as parent, unlike the models of real sources, which belong
  // to their records.
  xdataModel_ = new QStandardItemModel(this);
  auto* placeholder = new QStandardItem(QString::fromUtf8(kSourcePlaceholder));
  placeholder->setData(QVariant::fromValue(newColumnModel(this)), kXDataColumnModelRole);
  xdataModel_->appendRow(placeholder);
}

ZnCGEditGlobalSetting::~ZnCGEditGlobalSetting() {
  // Drops the registry's hold on the records, and their deleters take the column models along
  // unless someone else still holds a record. The chooser model is a child of this object and goes
  // later, in the QObject base.
  xdata_.clear();
  delete splash_;
  store_.reset();
}

// The field is set before the signal, so a slot that reads the setting back gets the new size. The
// test for an equal size also ends the round trip when a slot sets the same size again.
void ZnCGEditGlobalSetting::SetCGResolution(QSize size) {
  if (size == resolution_)
    return;
  resolution_ = size;
  emit signalCGResolutionChanged(resolution_);
}

void ZnCGEditGlobalSetting::SetCGFps(int fps) {
  if (fps == fps_)
    return;
  fps_ = fps;
  emit signalCGChangedFPS(fps_);
}

void ZnCGEditGlobalSetting::SetFileName(const QString& fileName) {
  if (fileName == fileName_)
    return;
  fileName_ = fileName;
  emit signalFileNameChanged(fileName_);
}

// Called for each edit, undo and redo, but listeners hear only the switch between unchanged and
// changed: ten edits in a row after a save give one signal.
void ZnCGEditGlobalSetting::SetFileChanged(bool changed) {
  if (changed == fileChanged_)
    return;
  fileChanged_ = changed;
  emit signalFileChanged(fileChanged_);
}

void ZnCGEditGlobalSetting::ReadSafeFrame(SafeFrameSetting* frame, QColor* backColour) {
  const QString file = ConfigFilePath();
  const QString group = QLatin1String(kConfigGroup);
  auto read = [&](const char* key) { return ReadConfigValue(file, group, QLatin1String(key)); };
  // Any whole number other than 0 means on. Text that is not a number, such as "true", converts to
  // 0 and so means off, which is why SaveSafeFrame writes 1 or 0.
  frame->isLine = read("isLine").toInt() != 0;
  frame->TopWidth = read("TopWidth").toInt();
  frame->LeftWidth = read("LeftWidth").toInt();
  frame->LineWidth = double(read("LineWidth").toInt());
  *backColour = QColor(read("BackColour"));
  frame->LineColour = QColor(read("LineColour"));
}

// Uses the same file, group and keys as ReadSafeFrame; a key renamed in one of them has to be
// renamed in the other.
void ZnCGEditGlobalSetting::SaveSafeFrame() {
  const QString file = ConfigFilePath();
  const QString group = QLatin1String(kConfigGroup);
  auto write = [&](const char* key, const QString& value) {
    WriteConfigValue(file, group, QLatin1String(key), value);
  };
  write("isLine", safeFrame_.isLine ? QStringLiteral("1") : QStringLiteral("0"));
  write("TopWidth", QString::number(safeFrame_.TopWidth));
  write("LeftWidth", QString::number(safeFrame_.LeftWidth));
  write("LineWidth", QString::number(safeFrame_.LineWidth, 'g', 6));
  // name() gives the #rrggbb form, which the QColor constructor in ReadSafeFrame parses again;
  // alpha is not part of it.
  write("BackColour", backColour_.name());
  write("LineColour", safeFrame_.LineColour.name());
}

// The path plays no part in the result: the values come from the version record built into the
// program.
bool ZnCGEditGlobalSetting::ReadVersionInfo(const QString& programPath) {
  Q_UNUSED(programPath)
  return ReadVersionInfo(ZnVersionRecord::Built());
}

// False only for a record without strings. True may still mean a partial reading: fields after the
// first missing key keep the values they had before.
bool ZnCGEditGlobalSetting::ReadVersionInfo(const ZnVersionRecord& record) {
  if (record.strings.isEmpty())
    return false;
  // Keys in this order; the first missing one ends the reading.
  QString value;
  if (!record.find(QStringLiteral("ProductName"), &value))
    return true;
  productName_ = value;
  QString productVersion;
  if (!record.find(QStringLiteral("ProductVersion"), &productVersion))
    return true;
  if (!record.find(QStringLiteral("FileVersion"), &value))
    return true;
  // Set only once FileVersion was found too, though the text is the ProductVersion. A record with
  // ProductVersion 2.1 and no FileVersion leaves version_ as it was and ends before the company
  // name.
  version_ = productVersion;
  if (!record.find(QStringLiteral("CompanyName"), &value))
    return true;
  companyName_ = value;
  if (!record.find(QStringLiteral("LegalCopyright"), &value))
    return true;
  legalNotice_ = value;
  return true;
}

QString ZnCGEditGlobalSetting::GetCompanyAddress() const {
  return QStringLiteral(ZN_CONTACT_ADDRESS);
}

QString ZnCGEditGlobalSetting::GetTelephone() const {
  return QStringLiteral(ZN_CONTACT_TELEPHONE);
}

QString ZnCGEditGlobalSetting::GetEmail() const {
  return QStringLiteral(ZN_CONTACT_EMAIL);
}

void ZnCGEditGlobalSetting::StartSplash() {
  splash_->start();
}

void ZnCGEditGlobalSetting::WaitSplash(int ms) {
  splash_->wait(ms);
}

void ZnCGEditGlobalSetting::FinishSplash() {
  splash_->finish();
}

// The parent decides who deletes the model: this object for the prompt row, nobody for a source,
// whose record deletes it. The first row is again a prompt, with a row count of 0.
QStandardItemModel* ZnCGEditGlobalSetting::newColumnModel(QObject* parent) {
  auto* model = new QStandardItemModel(parent);
  auto* placeholder = new QStandardItem(QString::fromUtf8(kXDataColumnPlaceholder));
  placeholder->setData(0, kXDataRowCountRole);
  model->appendRow(placeholder);
  return model;
}

// Compares addresses, not contents, so the model passed in has to be alive still; otherwise a new
// model at the same address could match. Returns -1 when no row carries it.
int ZnCGEditGlobalSetting::modelRowOf(const QStandardItemModel* columnModel) const {
  for (int row = 1; row < xdataModel_->rowCount(); ++row) {
    if (columnModelOf(xdataModel_->item(row)) == columnModel)
      return row;
  }
  return -1;
}

// The returned pointer is borrowed: it lasts while the record stays in xdata_ or someone holds it
// through XDataTableRef. An empty uid text gets a fresh uid; text that does not parse gives the
// null uid, which then serves as the key.
STRU_XDATA_WIDGET_INFO* ZnCGEditGlobalSetting::AddXDataTable(const QString& name,
                                                             const QString& url, int dataType,
                                                             const QString& uidText,
                                                             const QString& weiboName) {
  std::shared_ptr<STRU_XDATA_WIDGET_INFO> record = makeRecord();
  STRU_XDATA_WIDGET_INFO* info = record.get();
  info->Name = name;
  info->weiboName = weiboName;
  info->Url = url;
  info->uid = uidText.isEmpty() ? QUuid::createUuid() : QUuid(uidText);
  info->dataType = dataType;
  // Has to come before the insert. Inserting over the same uid would release the old record and
  // its column model while the chooser row still pointed at that model.
  dropReplaced(info->uid);
  xdata_.insert(info->uid, record);
  store_->writeSource(*info);

  auto* item = new QStandardItem(name);
  // Without a parent, because the deleter set in makeRecord deletes it; a parent would be a second
  // owner.
  info->columnModel = newColumnModel(nullptr);
  item->setData(QVariant::fromValue(info->columnModel), kXDataColumnModelRole);
  xdataModel_->appendRow(item);
  return info;
}

std::shared_ptr<STRU_XDATA_WIDGET_INFO> ZnCGEditGlobalSetting::makeRecord() {
  // The record owns its column model (it has no parent): both go when the
  // record's last holder lets go.
  auto* info = new STRU_XDATA_WIDGET_INFO;
  return std::shared_ptr<STRU_XDATA_WIDGET_INFO>(info, [](STRU_XDATA_WIDGET_INFO* record) {
    delete record->columnModel;
    delete record;
  });
}

void ZnCGEditGlobalSetting::dropReplaced(const QUuid& uid) {
  // take() removes the entry but hands its holder over, so the old column model stays alive until
  // its row was found and removed. The store is not touched and no signal is sent.
  const std::shared_ptr<STRU_XDATA_WIDGET_INFO> old = xdata_.take(uid);
  if (!old)
    return;
  const int row = modelRowOf(old->columnModel);
  if (row >= 0)
    xdataModel_->removeRow(row);
}

// For callers that need the record to outlive a removal; GetXDataTable gives only a bare pointer.
std::shared_ptr<STRU_XDATA_WIDGET_INFO> ZnCGEditGlobalSetting::XDataTableRef(
    const QUuid& uid) const {
  return xdata_.value(uid);
}

void ZnCGEditGlobalSetting::RemoveXDataTable(const QUuid& uid) {
  auto it = xdata_.find(uid);
  if (it == xdata_.end())
    return;
  // This copy keeps the record alive past the erase below, as its model is still needed to find
  // the row and its name for the signal.
  const std::shared_ptr<STRU_XDATA_WIDGET_INFO> record = it.value();
  STRU_XDATA_WIDGET_INFO* info = record.get();
  xdata_.erase(it);
  // The row is found by the source's own column model: names may repeat.
  const int row = modelRowOf(info->columnModel);
  if (row >= 0)
    xdataModel_->removeRow(row);
  // By uid: other sources of the same name keep their rows.
  if (store_->removeSource(uid))
    emit signalDeleteXDataTableName(info->Name);
}

void ZnCGEditGlobalSetting::RenameXDataTable(const QUuid& uid, const QString& newName) {
  STRU_XDATA_WIDGET_INFO* info = GetXDataTable(uid);
  if (!info)
    return;
  // The store goes first: if it refuses, the record, the chooser row and the listeners all stay
  // with the old name.
  if (!store_->renameSource(uid, newName, info->Url, info->weiboName, info->dataType))
    return;
  // Sent while the record still has the old name, so a listener can find the source by it.
  emit signalUpdateXDataTableName(info->Name, newName);
  info = GetXDataTable(uid);  // a listener may have removed it
  if (!info)
    return;
  // The chooser row is found by the source's own column model: names may repeat.
  const int row = modelRowOf(info->columnModel);
  if (row >= 0)
    xdataModel_->item(row)->setText(newName);
  info->Name = newName;
}

// Works on the store alone; records already in xdata_ and their chooser rows stay.
bool ZnCGEditGlobalSetting::DeleteXDataByType(int dataType) {
  return store_->deleteByType(dataType);
}

std::vector<STRU_XDATA_WIDGET_INFO> ZnCGEditGlobalSetting::LoadXDataTables() {
  return store_->loadAll();
}

STRU_XDATA_WIDGET_INFO* ZnCGEditGlobalSetting::GetXDataTable(const QUuid& uid) const {
  return xdata_.value(uid).get();
}

// With repeated names the first record in the container's order wins, and the other methods that
// take a name inherit that choice.
STRU_XDATA_WIDGET_INFO* ZnCGEditGlobalSetting::GetXDataTableByName(const QString& name) const {
  for (const std::shared_ptr<STRU_XDATA_WIDGET_INFO>& info : xdata_) {
    if (info->Name == name)
      return info.get();
  }
  return nullptr;
}

bool ZnCGEditGlobalSetting::HasXDataTable(const QString& name) const {
  return GetXDataTableByName(name) != nullptr;
}

// Follows the container's order without wrapping round: with sources A, B and C in that order, B
// gives C and C gives null. An unknown uid gives null as well.
STRU_XDATA_WIDGET_INFO* ZnCGEditGlobalSetting::GetNextXDataTable(const QUuid& uid) const {
  if (xdata_.size() < 2)
    return nullptr;
  auto it = xdata_.constFind(uid);
  if (it == xdata_.constEnd())
    return nullptr;
  ++it;
  return it == xdata_.constEnd() ? nullptr : it.value().get();
}

// 0 stands both for an unknown name and for a source without rows.
int ZnCGEditGlobalSetting::GetXDataRowCount(const QString& name) const {
  const STRU_XDATA_WIDGET_INFO* info = GetXDataTableByName(name);
  return info ? info->rowCount : 0;
}

QStringList ZnCGEditGlobalSetting::GetXDataHeaders(const QString& name) const {
  QStringList titles;
  if (const STRU_XDATA_WIDGET_INFO* info = GetXDataTableByName(name)) {
    for (const STRU_XDATA_COLUMN_INFO& column : info->columns)
      titles.append(column.title);
  }
  return titles;
}

// The result is arranged by column: one list for each title that is not empty, with one cell for
// each row. Titles A, an empty one and C over 3 rows give 2 lists of 3 cells, so positions in the
// result can differ from those in titles.
std::vector<QStringList> ZnCGEditGlobalSetting::GetXDataContent(const QString& name,
                                                                const QStringList& titles) const {
  std::vector<QStringList> content;
  if (name.isEmpty() || titles.isEmpty())
    return content;
  const STRU_XDATA_WIDGET_INFO* info = GetXDataTableByName(name);
  if (!info)
    return content;
  for (const QString& title : titles) {
    if (title.isEmpty())
      continue;
    // A title without a column keeps -1. No column has that index, so each row yields an empty
    // cell and the list still has its full length.
    int index = -1;
    for (int i = 0; i < info->columns.size(); ++i) {
      if (info->columns.at(i).title == title) {
        index = i;
        break;
      }
    }
    QStringList cells;
    cells.reserve(info->rows.size());
    for (const QMap<int, QString>& row : info->rows)
      cells.append(row.value(index));
    content.push_back(cells);
  }
  return content;
}

QStringList ZnCGEditGlobalSetting::GetXDataTableNames() const {
  QStringList names;
  for (const std::shared_ptr<STRU_XDATA_WIDGET_INFO>& info : xdata_)
    names.append(info->Name);
  return names;
}

QList<STRU_XDATA_COLUMN_INFO> ZnCGEditGlobalSetting::GetXDataColumns(const QString& name) const {
  const STRU_XDATA_WIDGET_INFO* info = GetXDataTableByName(name);
  return info ? info->columns : QList<STRU_XDATA_COLUMN_INFO>();
}

STRU_XDATA_WIDGET_INFO* ZnCGEditGlobalSetting::GetXDataTableByUrl(const QString& url) const {
  for (const std::shared_ptr<STRU_XDATA_WIDGET_INFO>& info : xdata_) {
    if (info->Url == url)
      return info.get();
  }
  return nullptr;
}

bool ZnCGEditGlobalSetting::HasXDataTableUrl(const QString& url) const {
  return GetXDataTableByUrl(url) != nullptr;
}

// The titles cut out of the format choose the columns, in the order they are returned. A format
// that yields none gives an empty result through the check in GetXDataContent.
std::vector<QStringList> ZnCGEditGlobalSetting::GetXDataContentByFormat(
    const QString& name, const QString& format) const {
  return GetXDataContent(name, ExtractEnclosedStrings(format, QLatin1String(kTitleMarker)));
}
