#pragma once

#include "ZnCGBaseDlg.h"
#include "core/ZnCGEditGlobalSetting.h"

#include <QColor>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "设置": the canvas background and safe frame, edited on working copies
// that reach the editor settings only through "应用"; and the project save
// folder and the project file association, which take effect at once.
class ZnCGSetDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  explicit ZnCGSetDlg(QWidget* parent = nullptr);

  QColor workingBackground() const { return background_; }
  SafeFrameSetting workingSafeFrame() const { return safeFrame_; }

  QWidget* m_pTitleBar = nullptr;
  QPushButton* m_bTitle = nullptr;
  QLabel* label_3 = nullptr;
  QPushButton* m_pClose = nullptr;
  QTabWidget* tabWidget = nullptr;
  QWidget* m_uiSet = nullptr;
  QPushButton* m_pbBackColourButton = nullptr;
  QGroupBox* groupBox = nullptr;
  QPushButton* m_pbLineColourButton = nullptr;
  QLineEdit* m_LineWidthEdit = nullptr;
  QLineEdit* m_nLeftEdit = nullptr;
  QLineEdit* m_nTopEdit = nullptr;
  QPushButton* m_pReset = nullptr;
  QPushButton* m_uiCancel = nullptr;
  QPushButton* m_uiSure = nullptr;
  QWidget* m_uiFileCorre = nullptr;
  QLineEdit* m_uiSavePath = nullptr;
  QPushButton* m_uiChooseAddr = nullptr;
  QPushButton* m_pRepair = nullptr;

 public slots:
  void slotSelectAddr();
  void slotSaveAddr();
  void OnSure();
  void slotLineColour();
  void slotBackColour();
  void slotReset();
  void slotSetReg();

 private:
  void setupUi();
  QWidget* buildDisplayTab();
  QWidget* buildGlobalTab();
  void refreshControls();

  QColor background_;
  SafeFrameSetting safeFrame_;
};
