#pragma once

#include "ZnXDataSourceInfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <vector>

class QStandardItemModel;
class ZnXDataStore;

// The data sources of the editor, addressed by uid (data layers bind to them
// by name), with the model of the data-source choosers and the rows kept in
// "zncg.db". The pointers handed out stay valid until the source is removed
// or replaced (added again under its uid): keep the uid across events, or
// hold the record with XDataTableRef. GUI thread only.
class ZnXDataRegistry : public QObject {
  Q_OBJECT

 public:
  // The editor's sources, kept in the application directory's "zncg.db";
  // null once destroyed at exit, and in programs without a widget
  // application object.
  static ZnXDataRegistry* instance();

  // Opens the store of the database file at that path.
  explicit ZnXDataRegistry(const QString& databasePath, QObject* parent = nullptr);
  ~ZnXDataRegistry() override;

  STRU_XDATA_WIDGET_INFO* AddXDataTable(const QString& name, const QString& url, int dataType,
                                        const QString& uidText, const QString& weiboName);
  void RemoveXDataTable(const QUuid& uid);
  void RenameXDataTable(const QUuid& uid, const QString& newName);
  bool DeleteXDataByType(int dataType);
  std::vector<STRU_XDATA_WIDGET_INFO> LoadXDataTables();
  STRU_XDATA_WIDGET_INFO* GetXDataTable(const QUuid& uid) const;
  // The record with that uid, kept alive by the holder after it is removed
  // or replaced; null when none.
  std::shared_ptr<STRU_XDATA_WIDGET_INFO> XDataTableRef(const QUuid& uid) const;
  STRU_XDATA_WIDGET_INFO* GetXDataTableByName(const QString& name) const;
  bool HasXDataTable(const QString& name) const;
  STRU_XDATA_WIDGET_INFO* GetNextXDataTable(const QUuid& uid) const;
  int GetXDataRowCount(const QString& name) const;
  QStringList GetXDataHeaders(const QString& name) const;
  std::vector<QStringList> GetXDataContent(const QString& name, const QStringList& titles) const;
  QStringList GetXDataTableNames() const;
  QList<STRU_XDATA_COLUMN_INFO> GetXDataColumns(const QString& name) const;
  STRU_XDATA_WIDGET_INFO* GetXDataTableByUrl(const QString& url) const;
  bool HasXDataTableUrl(const QString& url) const;
  // The columns whose titles format names between "##" marks.
  std::vector<QStringList> GetXDataContentByFormat(const QString& name,
                                                   const QString& format) const;
  QStandardItemModel* GetXDataModel() const { return model_; }

 signals:
  // After a rename has reached the database; listeners may remove the source.
  void sourceRenamed(QString oldName, QString newName);
  // After the source's row left the database.
  void sourceDeleted(QString name);

 private:
  QStandardItemModel* newColumnModel(QObject* parent);
  static std::shared_ptr<STRU_XDATA_WIDGET_INFO> makeRecord();
  // A source added again under a uid the store holds replaces the earlier
  // record: its chooser row goes, and the record goes with its last holder.
  void dropReplaced(const QUuid& uid);
  // The chooser row whose item holds that column model; -1 when none.
  int modelRowOf(const QStandardItemModel* columnModel) const;

  std::unique_ptr<ZnXDataStore> store_;
  QMap<QUuid, std::shared_ptr<STRU_XDATA_WIDGET_INFO>> sources_;
  QStandardItemModel* model_ = nullptr;
};
