#pragma once

#include <QObject>

class ZnCG;
class ZnEasySubtitlesDlg;
class ZnOnair_Studio;
class ZnOnair_StudioUi;

// The main window's output: the IP link to the CG server, the SDI card, the
// send button of the current page and the simple subtitles tool, which sends
// through the same link. Owns that tool's dialog.
class ZnStudioOutput : public QObject {
  Q_OBJECT

 public:
  ZnStudioOutput(ZnOnair_Studio* window, const ZnOnair_StudioUi& ui);

  ZnEasySubtitlesDlg* easySubtitles() const { return easySubtitles_; }
  // Tells the user and answers true while an output is connected.
  bool refuseWhileConnected();
  // Steps of the window's shut-down, in its order.
  void closeLink();
  void deleteEasySubtitles();

  void slotsIpConnect();
  void slotsDeviceConnect();
  void SlotDisConnectClicked();
  void slotSend();
  void slotsEasyCG();
  void slotConnectRet(bool connected);
  void slotPublishState(ZnCG* cg);
  void UpdateSendButton();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showConnectButton(bool connectShown);

  ZnOnair_Studio* window_;
  const ZnOnair_StudioUi& ui_;
  // Lives as long as the window; owns the tool's private page.
  ZnEasySubtitlesDlg* easySubtitles_ = nullptr;
};
