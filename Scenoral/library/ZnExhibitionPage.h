#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class ZnCG;

// The page-list item of one open page: its thumbnail, number, name and send
// state, with a context menu to copy or delete the page.
class ZnExhibitionPage : public QWidget {
  Q_OBJECT

 public:
  explicit ZnExhibitionPage(QWidget* parent = nullptr);

  // Binds the item to the page and to the list row that holds it; a null
  // page leaves it unbound.
  void SetCG(ZnCG* page, QListWidgetItem* row);
  ZnCG* GetCG() const { return page_; }
  QListWidgetItem* GetListWidgetItem() const { return row_; }
  void SetSelected(bool selected);
  // The page's send state; 0 when no page is bound.
  int GetSendStatus() const;

  QLabel* numberLabel() const { return number_; }
  QLabel* nameLabel() const { return name_; }
  QLabel* thumbnailLabel() const { return thumbnail_; }

 signals:
  void signalDelExhibitionPage(int iIndex);

 public slots:
  void slotCopy();
  void slotPublish();
  void slotCancelPublish();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void refresh();
  int number() const;

  QPointer<ZnCG> page_;
  QListWidgetItem* row_ = nullptr;
  QPointer<QListWidget> list_;
  QLabel* thumbnail_ = nullptr;
  QLabel* number_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* state_ = nullptr;
};
