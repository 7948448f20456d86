#pragma once

#include "dialogs/ZnCGBaseDlg.h"

#include <QSize>
#include <QString>

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class QWidget;
class ZnCG;
class ZnCGPreviewWidget;
class ZnCGWord;
class ZnListWidget;
class ZnPreseeDlg;
class ZnSubtitlesSetDlg;

// The simple subtitles tool: a list of subtitle lines, of which the chosen
// ones are drawn into the picture of one text layer on a private page and
// sent over the IP output link, or played in the preview window. The page
// is the main window's, handed over for the tool's life and never saved.
class ZnEasySubtitlesDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  static constexpr int kPreviewPeriodMs = 18;
  // Pictures this wide or high are refused.
  static constexpr int kMaxPictureSide = 8000;

  explicit ZnEasySubtitlesDlg(QWidget* parent = nullptr);
  ~ZnEasySubtitlesDlg() override;

  bool HasCG() const { return page_ != nullptr; }
  // Takes the page; ignored while one is attached.
  void AttachCG(ZnCG* page);
  // Gives the page back to the caller; null when none is attached.
  ZnCG* DetachCG();
  void UpdatePreseeSize();

  ZnCG* page() const { return page_; }
  ZnCGWord* wordLayer() const { return layer_; }
  ZnSubtitlesSetDlg* settingsDialog() const { return settings_; }
  ZnPreseeDlg* preseeDialog() const { return presee_; }
  ZnCGPreviewWidget* previewWidget() const { return preview_; }
  bool isPreviewing() const { return timer_ != nullptr; }
  bool isConnected() const { return connected_; }
  // The subtitle the chosen lines make; false (with the user told) when
  // none is chosen or its picture would be too large.
  bool PrepareSubtitle();
  bool RenderSubtitleImage(const QString& text);

  QWidget* m_pTitlebar = nullptr;
  QLabel* m_pTitle = nullptr;
  QPushButton* m_pClose = nullptr;
  ZnListWidget* m_pShowArea = nullptr;
  QTextEdit* m_pContent = nullptr;
  QPushButton* m_pPreSee = nullptr;
  QPushButton* m_pConnectButton = nullptr;
  QPushButton* m_pSendButton = nullptr;
  QPushButton* m_pCancleButton = nullptr;
  QPushButton* m_pInsertTxtButton = nullptr;
  QPushButton* m_pChange = nullptr;
  QPushButton* m_pDelete = nullptr;
  QPushButton* m_pClear = nullptr;
  QPushButton* m_pSetSubButton = nullptr;
  QPushButton* m_pInsert = nullptr;

 signals:
  void SignalConnect();
  void SignalDisconnect();

 public slots:
  void onClicStartButton();
  void onTimer();
  void slotStopPreSee();
  void slotStopGlobalPreview();
  void slotsConnect();
  void slotConnect(bool bSucess);
  void slotSend();
  void slotCancle();
  void slotInsert();
  void slotInsertTxt();
  void slotChange();
  void slotDelete();
  void slotClear();
  void slotSetSubcribe();
  void slotChangeWidthAndHeight(QSize size);

 private:
  void setupUi();
  void connectControls();
  void appendLine(const QString& text);
  // Asks for a subtitle file; empty when none was chosen.
  QString askFile();

  ZnCG* page_ = nullptr;
  ZnCGWord* layer_ = nullptr;
  ZnSubtitlesSetDlg* settings_ = nullptr;
  ZnPreseeDlg* presee_ = nullptr;
  // Shows the page's shared output as the preview timer renders it.
  ZnCGPreviewWidget* preview_ = nullptr;
  QTimer* timer_ = nullptr;
  bool connected_ = false;
};
