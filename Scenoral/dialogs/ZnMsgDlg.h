#pragma once

#include "ZnCGBaseDlg.h"

class QLabel;
class QPushButton;
class QWidget;

// The editor's modal message box: a title, a text and one to three buttons.
// Title and text are shown as plain text.
// Run with exec(); m_nResult then says 0 yes, 1 no, 2 cancel (also for the
// close button, Escape and the window system's close).
class ZnMsgDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  enum Result { ResultYes = 0, ResultNo = 1, ResultCancel = 2 };
  // type 0 (or less): "是"; 1: "否", "是"; 2 (or more): "取消", "否", "是".
  explicit ZnMsgDlg(const QString& text, int type = 0);

  void setTitle(const QString& title);

  int m_nResult = ResultYes;

  QWidget* m_pTitleBar = nullptr;
  QLabel* label = nullptr;
  QPushButton* m_pClose = nullptr;
  QLabel* m_uiMsg = nullptr;
  QPushButton* m_pCancle = nullptr;
  QPushButton* m_pNo = nullptr;
  QPushButton* m_pYes = nullptr;

 public slots:
  void slotNo();
  void slotCancel();
  void slotYes();
  void reject() override;

 private:
  void setupUi();

  int m_nType = 0;
};
