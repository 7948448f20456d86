#pragma once

#include <QItemSelection>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

class AnimatorItemWidget;

// The library of stored keyframe effects: four fixed group rows, one row per
// effect under its group. New, delete, regroup, and exchange-file export and
// import; the effect editor hosts it and follows its current row.
class AnimatorLeftWidget : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr int kGroupRole = Qt::UserRole;
  static constexpr int kIdRole = Qt::UserRole + 1;

  // The groups in their row order.
  static const QStringList& Groups();
  static QString CustomGroup();

  explicit AnimatorLeftWidget(QWidget* parent = nullptr);

  Q_INVOKABLE void NewEffect();
  Q_INVOKABLE void MoveToGroup(const QString& group);
  QString GetCurrentGroup() const;
  QString GetCurrentId() const;
  QString GetCurrentName() const;
  static bool IsGroupItem(const QTreeWidgetItem* item);
  void RenameCurrent(const QString& name);
  QTreeWidgetItem* AddEffectItem(const QString& group, const QPair<QString, QString>& nameAndId);
  void AddEffectItems(const QString& group, const QList<QPair<QString, QString>>& namesAndIds);

  QTreeWidgetItem* groupItem(const QString& group) const { return groups_.value(group); }

 signals:
  void SignalPreviewStop();
  void SignalRequestSave();

 public slots:
  void SlotexpandList(QTreeWidgetItem* item, bool expanded);
  void Slotdelete(QTreeWidgetItem* item);
  void SlotSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void SlotDatabaseDel();
  void SlotDatabaseImport();
  void SlotDatabaseExport();

 private:
  void buildGroups();
  void loadStoredEffects();
  AnimatorItemWidget* rowWidget(QTreeWidgetItem* item) const;
  void refreshRow(QTreeWidgetItem* item);
  void giveRowWidget(QTreeWidgetItem* item);
  void followGroupTitle(const QModelIndex& index);
  void showAsCurrent(QTreeWidgetItem* item);
  QList<QTreeWidgetItem*> selectedEffects() const;
  QString exportStartFolder() const;
  // The effects stored from one file, with the notice the file calls for.
  int importFile(const QString& path);
  bool importEffect(const QString& key, QJsonObject effect);

  QMap<QString, QTreeWidgetItem*> groups_;
};
