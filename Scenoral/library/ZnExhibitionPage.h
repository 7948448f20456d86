#pragma once

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGNamespace.h>

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class ZnCGLineEditLabel;
class ZnLabel;
class ZnYellowButton;

// The page-list item of one open page: number, name (renamed in place), a
// thumbnail of the page's output whose look tells its send state, and over
// it a send button shown on the selected item under the mouse. Sends and
// withdraws through the output the editor is connected to; follows its page
// through the page's signals only.
class ZnExhibitionPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kThumbnailWidth = 160;
  static constexpr int kThumbnailHeight = 90;

  explicit ZnExhibitionPage(QWidget* parent = nullptr);
  ~ZnExhibitionPage() override;

  // Binds the item to the page and to the list row that holds it; a null
  // page leaves it unbound.
  void SetCG(ZnCG* page, QListWidgetItem* row);
  ZnCG* GetCG() const { return page_; }
  QListWidgetItem* GetListWidgetItem() const { return row_; }
  void SetSelected(bool selected);
  bool IsSelected() const { return selected_; }

  QString GetName() const { return name_; }
  int GetIndex() const { return index_; }
  void SetName(const QString& name);
  // The picture stored with the page (PNG bytes), shown until the page is
  // first drawn. Decoded away from the GUI thread; bytes that are no
  // picture leave the thumbnail as it is.
  void ShowStoredPicture(const QByteArray& png);

  QLabel* numberLabel() const { return number_; }
  QLabel* nameLabel() const;
  ZnCGLineEditLabel* nameEditLabel() const { return nameLabel_; }
  QLabel* thumbnailLabel() const;
  QWidget* sendButton() const;

 signals:
  void signalDelExhibitionPage(int iIndex);

 public slots:
  void slotRightClickCGList(QPoint pos);
  void slotDelExhibitionPage();
  void slotPublish();
  void slotCancelPublish();
  void slotItemNameEditfinished(QString itemName);
  void slotCopy();
  void slotDetachCG();
  void slotCGUpdate(ZnCG_NS::CG_Update_Level level);
  void SetDisPlayPicture();
  int GetSendStatus();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void ShowPicture(const QImage& image);
  void ShowThumbnail(const QImage& thumb);
  void ShowSendStatus(int state);
  // Shown on the selected item under the pointer.
  void showSendButtonUnderPointer();
  void send();
  void withdraw();
  void refreshNumber();
  int number() const;

  bool selected_ = false;
  int index_ = -1;
  QString name_;
  QPointer<ZnCG> page_;
  ZnCGLineEditLabel* nameLabel_ = nullptr;
  QLabel* number_ = nullptr;
  ZnLabel* thumbnail_ = nullptr;
  ZnYellowButton* sendButton_ = nullptr;
  QPixmap sendingPicture_;
  // The stored picture as a thumbnail, until the page gives its own.
  QImage storedThumbnail_;
  bool sending_ = false;
  QListWidgetItem* row_ = nullptr;
  QPointer<QListWidget> list_;
};
