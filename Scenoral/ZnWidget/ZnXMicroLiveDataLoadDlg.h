#pragma once

#include "dialogs/ZnCGBaseDlg.h"

#include <QMap>
#include <QString>

class ZnComboBox;
class ZnGrayButton;
class ZnLabel;
class ZnLineEdit;
class ZnYellowButton;

// The modal dialog in which a live comments source (the comments of one of
// the user's unfinished live activities) is added or edited. The caller
// loads the activities before showing it. The locator it composes holds no
// token.
class ZnXMicroLiveDataLoadDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  ZnXMicroLiveDataLoadDlg(QString name, QString url, QWidget* parent = nullptr);

  // Loads the activity list page by page; true when the list request
  // succeeded.
  bool loadActivities();
  void setEditMode(bool edit);
  QString getName() const;
  QString getUrl() const;

  ZnLineEdit* nameEdit() const { return name_; }
  ZnComboBox* activityChoice() const { return activity_; }
  ZnLineEdit* maximumEdit() const { return maximum_; }
  ZnLabel* errorLabel() const { return errorLabel_; }
  ZnYellowButton* okButton() const { return ok_; }
  ZnGrayButton* cancelButton() const { return cancel_; }

 public slots:
  void slotAddXData();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildForm();
  void loadActivityPages(int pageTotal);

  QMap<QString, QString> activities_;  // id to name
  QString openingName_;
  QString storedUrl_;

  ZnLineEdit* name_ = nullptr;
  ZnComboBox* activity_ = nullptr;
  ZnLineEdit* maximum_ = nullptr;
  ZnLabel* errorLabel_ = nullptr;
  ZnYellowButton* ok_ = nullptr;
  ZnGrayButton* cancel_ = nullptr;
};
