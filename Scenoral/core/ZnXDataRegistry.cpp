/*
 * Keeps the data sources in three places that have to agree: the sources_ map by uid, the chooser
 * rows in model_, and the table behind store_. Adding, removing and renaming go through all three,
 * while the queries read the map alone. A record and its chooser row are tied by the column model
 * pointer that both hold, which is how the row is found again. Lookups by name or URL walk the map
 * in uid order, and loading only hands back stored definitions without registering them.
 */
#include "ZnXDataRegistry.h"

#include "ExtractEnclosedStrings.h"
#include "ZnXDataStore.h"

#include <platform/AppDir.h>
#include <platform/ProcessObject.h>

#include <QApplication>
#include <QStandardItem>
#include <QStandardItemModel>

namespace {

const char* const kSourcePlaceholder = "请选择数据源";
const char* const kTitleMarker = "##";

QStandardItemModel* columnModelOf(const QStandardItem* item) {
  return item ? item->data(kXDataColumnModelRole).value<QStandardItemModel*>() : nullptr;
}

}  // namespace

ZnXDataRegistry* ZnXDataRegistry::instance() {
  // The application object is needed only to make the registry; once IfMade finds one, the call
  // goes on to Get without it.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) &&
      !ZnPlatform::ProcessObject<ZnXDataRegistry>::IfMade())
    return nullptr;
  return ZnPlatform::ProcessObject<ZnXDataRegistry>::Get(
      [] { return new ZnXDataRegistry(ZnPlatform::AppFilePath(QStringLiteral("zncg.db"))); });
}

ZnXDataRegistry::ZnXDataRegistry(const QString& databasePath, QObject* parent)
    : QObject(parent), store_(std::make_unique<ZnXDataStore>(databasePath)) {
  model_ = new QStandardItemModel(this);
  auto* placeholder = new QStandardItem(QString::fromUtf8(kSourcePlaceholder));
  // Row 0 stands for no source, yet carries a column model like the rows below it; no record owns
  // this one, so the registry is its parent.
  placeholder->setData(QVariant::fromValue(newColumnModel(this)), kXDataColumnModelRole);
  model_->appendRow(placeholder);
}

ZnXDataRegistry::~ZnXDataRegistry() {
  sources_.clear();
  store_.reset();
}

QStandardItemModel* ZnXDataRegistry::newColumnModel(QObject* parent) {
  auto* model = new QStandardItemModel(parent);
  auto* placeholder = new QStandardItem(QString::fromUtf8(kXDataColumnPlaceholder));
  placeholder->setData(0, kXDataRowCountRole);
  model->appendRow(placeholder);
  return model;
}

int ZnXDataRegistry::modelRowOf(const QStandardItemModel* columnModel) const {
  // Starts at 1 because row 0 is the placeholder, whose column model belongs to no source.
  for (int row = 1; row < model_->rowCount(); ++row) {
    if (columnModelOf(model_->item(row)) == columnModel)
      return row;
  }
  return -1;
}

STRU_XDATA_WIDGET_INFO* ZnXDataRegistry::AddXDataTable(const QString& name,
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
  // Must come before the insert: dropReplaced takes whatever the map holds under this uid, which
  // afterwards would be the new record. A replaced source moves to the end of the chooser, since
  // its new row is appended.
  dropReplaced(info->uid);
  sources_.insert(info->uid, record);
  store_->writeSource(*info);

  auto* item = new QStandardItem(name);
  // Without a parent, because the record's deleter frees it; a parent destroyed first would leave
  // that deleter a dead pointer.
  info->columnModel = newColumnModel(nullptr);
  item->setData(QVariant::fromValue(info->columnModel), kXDataColumnModelRole);
  model_->appendRow(item);
  return info;
}

std::shared_ptr<STRU_XDATA_WIDGET_INFO> ZnXDataRegistry::makeRecord() {
  // The record owns its column model (it has no parent): both go when the
  // record's last holder lets go.
  auto* info = new STRU_XDATA_WIDGET_INFO;
  return std::shared_ptr<STRU_XDATA_WIDGET_INFO>(info, [](STRU_XDATA_WIDGET_INFO* record) {
    delete record->columnModel;
    delete record;
  });
}

void ZnXDataRegistry::dropReplaced(const QUuid& uid) {
  // Held until the end of the method, so the column model survives the row search even when the
  // map had the last reference.
  const std::shared_ptr<STRU_XDATA_WIDGET_INFO> old = sources_.take(uid);
  if (!old)
    return;
  const int row = modelRowOf(old->columnModel);
  if (row >= 0)
    model_->removeRow(row);
}

std::shared_ptr<STRU_XDATA_WIDGET_INFO> ZnXDataRegistry::XDataTableRef(
    const QUuid& uid) const {
  return sources_.value(uid);
}

void ZnXDataRegistry::RemoveXDataTable(const QUuid& uid) {
  auto it = sources_.find(uid);
  if (it == sources_.end())
    return;
  // This copy keeps the record alive past the erase, for the row search and the name in the
  // signal.
  const std::shared_ptr<STRU_XDATA_WIDGET_INFO> record = it.value();
  STRU_XDATA_WIDGET_INFO* info = record.get();
  sources_.erase(it);
  // The row is found by the source's own column model: names may repeat.
  const int row = modelRowOf(info->columnModel);
  if (row >= 0)
    model_->removeRow(row);
  // By uid: other sources of the same name keep their rows.
  if (store_->removeSource(uid))
    emit sourceDeleted(info->Name);
}

void ZnXDataRegistry::RenameXDataTable(const QUuid& uid, const QString& newName) {
  STRU_XDATA_WIDGET_INFO* info = GetXDataTable(uid);
  if (!info)
    return;
  // The database goes first: if it refuses, the map, the chooser and the listeners see no change.
  if (!store_->renameSource(uid, newName, info->Url, info->weiboName, info->dataType))
    return;
  // Listeners run while the record and its chooser row still show the old name.
  emit sourceRenamed(info->Name, newName);
  info = GetXDataTable(uid);  // a listener may have removed it
  if (!info)
    return;
  // The chooser row is found by the source's own column model: names may repeat.
  const int row = modelRowOf(info->columnModel);
  if (row >= 0)
    model_->item(row)->setText(newName);
  info->Name = newName;
}

// Clears stored rows only; sources already in the map and their chooser rows stay.
bool ZnXDataRegistry::DeleteXDataByType(int dataType) {
  return store_->deleteByType(dataType);
}

std::vector<STRU_XDATA_WIDGET_INFO> ZnXDataRegistry::LoadXDataTables() {
  return store_->loadAll();
}

STRU_XDATA_WIDGET_INFO* ZnXDataRegistry::GetXDataTable(const QUuid& uid) const {
  return sources_.value(uid).get();
}

// With repeated names the lowest uid wins, not the source added first, because QMap iterates in
// key order.
STRU_XDATA_WIDGET_INFO* ZnXDataRegistry::GetXDataTableByName(const QString& name) const {
  for (const std::shared_ptr<STRU_XDATA_WIDGET_INFO>& info : sources_) {
    if (info->Name == name)
      return info.get();
  }
  return nullptr;
}

bool ZnXDataRegistry::HasXDataTable(const QString& name) const {
  return GetXDataTableByName(name) != nullptr;
}

// Follows uid order and does not wrap: with uids sorted as A, B, C, A gives B, B gives C, and C
// gives null, as does an unknown uid.
STRU_XDATA_WIDGET_INFO* ZnXDataRegistry::GetNextXDataTable(const QUuid& uid) const {
  if (sources_.size() < 2)
    return nullptr;
  auto it = sources_.constFind(uid);
  if (it == sources_.constEnd())
    return nullptr;
  ++it;
  return it == sources_.constEnd() ? nullptr : it.value().get();
}

int ZnXDataRegistry::GetXDataRowCount(const QString& name) const {
  const STRU_XDATA_WIDGET_INFO* info = GetXDataTableByName(name);
  return info ? info->rowCount : 0;
}

QStringList ZnXDataRegistry::GetXDataHeaders(const QString& name) const {
  QStringList titles;
  if (const STRU_XDATA_WIDGET_INFO* info = GetXDataTableByName(name)) {
    for (const STRU_XDATA_COLUMN_INFO& column : info->columns)
      titles.append(column.title);
  }
  return titles;
}

// Returns columns, not rows: one list per title that is not empty, each as long as info->rows.
// With three rows and the titles a, an empty one and x, where only a exists, the result is two
// lists: the cells of a, then three empty strings, because index stays -1 for x.
std::vector<QStringList> ZnXDataRegistry::GetXDataContent(const QString& name,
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

QStringList ZnXDataRegistry::GetXDataTableNames() const {
  QStringList names;
  for (const std::shared_ptr<STRU_XDATA_WIDGET_INFO>& info : sources_)
    names.append(info->Name);
  return names;
}

QList<STRU_XDATA_COLUMN_INFO> ZnXDataRegistry::GetXDataColumns(const QString& name) const {
  const STRU_XDATA_WIDGET_INFO* info = GetXDataTableByName(name);
  return info ? info->columns : QList<STRU_XDATA_COLUMN_INFO>();
}

STRU_XDATA_WIDGET_INFO* ZnXDataRegistry::GetXDataTableByUrl(const QString& url) const {
  for (const std::shared_ptr<STRU_XDATA_WIDGET_INFO>& info : sources_) {
    if (info->Url == url)
      return info.get();
  }
  return nullptr;
}

bool ZnXDataRegistry::HasXDataTableUrl(const QString& url) const {
  return GetXDataTableByUrl(url) != nullptr;
}

std::vector<QStringList> ZnXDataRegistry::GetXDataContentByFormat(
    const QString& name, const QString& format) const {
  // Text between two marked titles is dropped: ##a##b##c## asks for columns a and c.
  return GetXDataContent(name, ExtractEnclosedStrings(format, QLatin1String(kTitleMarker)));
}
