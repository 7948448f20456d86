#pragma once

#include "ZnCGBaseDlg.h"

class QLabel;
class QPushButton;

// "关于": the program's name, version, maker and legal notice, read from the
// editor settings once, when the dialog is built.
class ZnCGAboutDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  explicit ZnCGAboutDlg(QWidget* parent = nullptr);

  QWidget* m_pTitleBar = nullptr;
  QLabel* label = nullptr;
  QPushButton* m_pClose = nullptr;
  QLabel* m_uiProductName = nullptr;
  QLabel* m_uiVersion = nullptr;
  QLabel* m_uiCompanyName = nullptr;
  QLabel* m_uiCompanyAddr = nullptr;
  QLabel* m_uiTel = nullptr;
  QLabel* m_uiMail = nullptr;
  QLabel* m_uiCopyRight = nullptr;

 private:
  void setupUi();
  QLabel* addRow(const char* captionName, const QString& caption, const char* valueName);
};
