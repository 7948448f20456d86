#pragma once

#include <QTreeWidget>

class ZnCGListWidgetItem;

// The template library as a tree: one header row per category folder of
// "example" beside the program, one row per template file in it. Templates
// of the category "自定义" are the user's: imported, renamed and deleted
// here; the others are built in and stay as they are.
class ZnCGTreeWidget : public QTreeWidget {
  Q_OBJECT

 public:
  static const QString kUserCategory;

  explicit ZnCGTreeWidget(QWidget* parent = nullptr);

  QString rootPath() const { return rootPath_; }
  // The file of a template: root/<category>/<name>.zn.
  QString templatePath(const QString& category, const QString& name) const;

  // Copies the file into "自定义" under a name no template there bears and
  // makes its row current.
  void importTemplate(const QString& file);
  // Deletes the current user template's file and row; false for any other row.
  bool deleteItem();
  QTreeWidgetItem* addCategory(const QString& name);
  QTreeWidgetItem* addTemplateRow(QTreeWidgetItem* category, int type, const QString& name);
  // candidate when free in the category, else base + " - 副本", then
  // base + " - 副本 (n)" for n = 2, 3, ... starting at the n-th of these.
  QString uniqueName(const QString& category, const QString& candidate, const QString& base,
                     int n) const;

  // The template row's widget, or null for a header row or no row.
  ZnCGListWidgetItem* templateOf(QTreeWidgetItem* row) const;
  QString categoryOf(QTreeWidgetItem* row) const;

 signals:
  void itemClicked_s(QString title, QString itemText);
  void noSelectItem();

 public slots:
  void updateItemName(ZnCGListWidgetItem* item, QString itemName);
  void expandList(QTreeWidgetItem* treeWidgetItem, bool collapse);
  void currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void loadTemplates();
  QTreeWidgetItem* rowOf(const ZnCGListWidgetItem* item) const;

  QString rootPath_;
  QTreeWidgetItem* userCategory_ = nullptr;
  bool shown_ = false;
};
