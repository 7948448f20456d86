#pragma once

#include "dialogs/ZnCGBaseDlg.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class ZnComboBoxListView;

// The modal dialog in which a blank (0), Excel (1), CSV (2) or RSS (3)
// source is added or edited: its name and its locator, checked before the
// dialog accepts. Workbook sources pick one of the file's sheets, listed
// when a file is chosen, when a typed path is finished and at the latest on
// "确定"; a file that gives no sheet is refused with the reason. It stores
// and fetches nothing.
class ZnXDataSetDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  ZnXDataSetDlg(int type, QString name, QString url, QWidget* parent = nullptr);

  // Fields that name the source's address become read-only.
  void setEditMode(bool edit);
  QString getName() const;
  QString getUrl() const;

  QWidget* m_pTitleBar = nullptr;
  QPushButton* m_pClose = nullptr;
  QLineEdit* m_uiXDataName = nullptr;
  QLineEdit* m_uiRss = nullptr;
  QLineEdit* m_uiOpenfilePath = nullptr;
  QPushButton* m_uiOpenBtn = nullptr;
  QLabel* labelSelectSheet = nullptr;
  ZnComboBoxListView* m_comboBox = nullptr;
  QFrame* line = nullptr;
  QPushButton* m_uiSure = nullptr;
  QPushButton* m_uiCancle = nullptr;

 public slots:
  void slotAddXData();
  void slotOpenFile();
  // The path field was edited and left (or Return pressed).
  void slotPathEdited();

 private:
  void setupUi();
  // Lists the file's sheets in workbook order, the preferred one selected
  // when the file has it, else the first; empty when the file cannot be
  // read. The file is opened on a thread of its own: a large workbook does
  // not stop the dialog.
  void loadSheetNames(const QString& path, const QString& preferred = QString());
  void showSheetNames(const QStringList& names, const QString& why, const QString& preferred);

  int type_;
  QString openingName_;
  QString lastFolder_;
  // The latest listing; the answers of earlier ones are dropped.
  quint64 listing_ = 0;
  bool listingRunning_ = false;
  // The path of the latest listing, and why it gave no sheet.
  QString listedPath_;
  QString listingFailure_;
  // "确定" was clicked while the sheets were being listed.
  bool confirmWhenListed_ = false;
};
