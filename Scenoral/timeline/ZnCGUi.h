#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <string>

#include "Storyboard.h"

class QWidget;
class ZnCG;
class ZnCGSubItem;
class ZnCGSubItemUi;

// The page controller: owns the page's storyboard (shown in the main
// window's storyboard stack while the page is current), keeps one companion
// per layer of the page, and keeps the page's data layers bound to the data
// sources when a source is renamed, deleted or gets new content.
class ZnCGUi : public QObject {
  Q_OBJECT

 public:
  // The storyboard is made with storyboardParent as its parent widget.
  explicit ZnCGUi(QWidget* storyboardParent);
  ~ZnCGUi() override;

  void setCG(ZnCG* page);
  void clearCG();
  ZnCG* getCG() const { return page_; }
  ZnScenoral::Storyboard* getStoryboard() const { return storyboard_; }
  ZnCGSubItemUi* getSubItemUi(ZnCGSubItem* layer) const;

 public slots:
  void slotItemInserted(int i, ZnCGSubItem* pItem);
  void slotItemDel(int i, ZnCGSubItem* p);
  void slotUpdateXDataTableName(QString oldTableName, QString newTableName);
  void slotDeleteXDataTableName(QString tableName);
  void slotUpdateXData(std::string tableName);

 private:
  template <typename F>
  void forDataLayersOf(const QString& tableName, F f);

  ZnCG* page_ = nullptr;
  QPointer<ZnScenoral::Storyboard> storyboard_;  // its parent may delete it first
  std::map<ZnCGSubItem*, ZnCGSubItemUi*> companions_;
};
