#pragma once

#include "ZnCGBaseDlg.h"
#include "core/ZnConfig.h"

#include <QList>
#include <QSize>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;

// "工程设置": decides what the editor works on, a new project (name, page
// size, frame rate) or a project file (recent list or file dialog). It only
// collects the choice; the caller acts on it after Accepted.
class ZnProSetDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  enum Mode { ModeStartUp = 0, ModeNewProject = 1 };
  enum Choice { ChoiceNew = 1, ChoiceOpen = 2 };

  // ModeNewProject: only the new-project part, with a cancel button; any
  // other mode also offers the recent files and the open button.
  explicit ZnProSetDlg(int mode, QWidget* parent = nullptr);
  ~ZnProSetDlg() override;

  // Valid after Accepted.
  int m_nMode = 0;       // ChoiceNew or ChoiceOpen
  QString m_strText;     // the new name, or the file path
  QSize m_size{-1, -1};  // new project only
  int m_nFps = 25;       // new project only
  QList<ResolutionPreset> m_presets;

  QWidget* m_pTitleBar = nullptr;
  QPushButton* m_pClose = nullptr;
  QWidget* m_uiOpenFile = nullptr;
  QListWidget* m_uiListLastOpenFile = nullptr;
  QPushButton* m_uiBtnOpenFile = nullptr;
  QWidget* m_uiNew = nullptr;
  QLineEdit* m_uiCGName = nullptr;
  QLineEdit* m_widthEdit = nullptr;
  QLineEdit* m_heightEdit = nullptr;
  QLineEdit* m_fpsEdit = nullptr;
  QComboBox* m_PresetComBox = nullptr;
  QPushButton* m_uiCancle = nullptr;
  QPushButton* m_pSure = nullptr;

 public slots:
  void onClickSure();
  void onPresent(int index);
  void slotOpenCGFile();
  void slotOpenFile(QListWidgetItem* item);

 private:
  void setupUi();
  void acceptFile(const QString& path);
};
