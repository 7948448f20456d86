#pragma once

#include "dialogs/ZnCGBaseDlg.h"

#include <QMap>
#include <QString>

class ZnComboBox;
class ZnGrayButton;
class ZnLabel;
class ZnLineEdit;
class ZnYellowButton;

// The modal dialog in which a microblog source (the comments of one post of
// the bound microblog account) is added or edited. Before it is shown the
// caller fetches the microblog access token when the session has none, and
// the account's recent posts. The locator it composes holds no token.
class ZnXWeiboDataLoadDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  ZnXWeiboDataLoadDlg(QString name, QString url, QString weiboName, QWidget* parent = nullptr);

  // Asks the cloud service for the access token of the bound account.
  bool fetchAccessToken();
  // Loads the account's posts into the post choice.
  bool loadTimeline();
  void setEditMode(bool edit);
  QString getName() const;
  QString getUrl() const;
  QString getWeiboName() const;
  QString postIdOfText(QString text) const;

  ZnComboBox* kindChoice() const { return kind_; }
  ZnLineEdit* nameEdit() const { return name_; }
  ZnComboBox* postChoice() const { return post_; }
  ZnLineEdit* maximumEdit() const { return maximum_; }
  ZnLabel* errorLabel() const { return errorLabel_; }
  ZnYellowButton* okButton() const { return ok_; }
  ZnGrayButton* cancelButton() const { return cancel_; }

 public slots:
  void slotAddXData();
  void currentIndexChanged(int index);
  void selectAppointWeibo(int index);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildForm();
  void applyStoredLocator();

  QString apiPath_;
  QString postId_;
  QMap<QString, QString> posts_;
  QString storedUrl_;
  QString openingName_;
  QString storedPostText_;
  bool editMode_ = false;

  ZnComboBox* kind_ = nullptr;
  ZnLineEdit* name_ = nullptr;
  ZnComboBox* post_ = nullptr;
  ZnLineEdit* maximum_ = nullptr;
  ZnLabel* errorLabel_ = nullptr;
  ZnYellowButton* ok_ = nullptr;
  ZnGrayButton* cancel_ = nullptr;
};
