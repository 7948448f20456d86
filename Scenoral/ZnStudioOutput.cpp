/*
 * Connects the editor to one output at a time, IP or SDI, and sends the current page to it. The
 * output mode in the global settings decides which way connecting, disconnecting and sending take.
 * After a change, UpdateSendButton() redraws the send button from that mode and the page's send
 * state. The subtitles dialog has its own page and uses the same IP toggle; while it is open the
 * main window is hidden.
 */
#include "ZnStudioOutput.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "ZnOnair_StudioUi.h"
#include "IpOutput/ZnCGTransClass.h"
#include "IpOutput/ZnNetworkDiscovery.h"
#include "SDIOutput/SDI_CG_Runner.h"
#include "ZnWidget/ZnDeviceConnectDlg.h"
#include "ZnWidget/ZnEasySubtitlesDlg.h"
#include "dialogs/ZnMsgDlg.h"

#include <ZnCG/ZnCG.h>

#include <QEvent>
#include <QPushButton>
#include <QStyle>

namespace {

constexpr int kEasySubtitlePage = 10001;

ZnCGEditGlobalSetting* settings() {
  return ZnCGEditGlobalSetting::instance();
}

}  // namespace

ZnStudioOutput::ZnStudioOutput(ZnOnair_Studio* window, const ZnOnair_StudioUi& ui)
    : QObject(window), window_(window), ui_(ui) {
  // Binds its port and announces the editor to the CG servers.
  ZnNetworkDiscovery::instance();
  // Made without a parent, so no window deletes it; deleteEasySubtitles() has to.
  easySubtitles_ = new ZnEasySubtitlesDlg(nullptr);
  easySubtitles_->installEventFilter(this);
  // Both signals lead to one slot because the link itself toggles: the same call connects or
  // disconnects depending on its state.
  connect(easySubtitles_, &ZnEasySubtitlesDlg::SignalConnect, this,
          &ZnStudioOutput::slotsIpConnect);
  connect(easySubtitles_, &ZnEasySubtitlesDlg::SignalDisconnect, this,
          &ZnStudioOutput::slotsIpConnect);
}

bool ZnStudioOutput::eventFilter(QObject* watched, QEvent* event) {
  // Brings back the main window that slotsEasyCG() hid. The event is not consumed, so the dialog
  // still closes.
  if (watched == easySubtitles_ && event->type() == QEvent::Close)
    window_->showMaximizedWindow();
  return QObject::eventFilter(watched, event);
}

void ZnStudioOutput::closeLink() {
  if (ZnCGTransClass* link = ZnCGTransClass::instance())
    link->CloseConnection();
}

void ZnStudioOutput::deleteEasySubtitles() {
  delete easySubtitles_;
  // Cleared so that a second call deletes nothing.
  easySubtitles_ = nullptr;
}

// A true answer means the caller must give up its action; the user has been told by then.
bool ZnStudioOutput::refuseWhileConnected() {
  if (settings()->GetOutputMode() == kOutputNone)
    return false;
  ZnOnair_Studio::showMessage(QStringLiteral("当前已经连接输出设备,请断开后重试!"));
  return true;
}

void ZnStudioOutput::showConnectButton(bool connectShown) {
  ui_.m_connectButton->setVisible(connectShown);
  ui_.disconnect_button_->setVisible(!connectShown);
}

void ZnStudioOutput::slotsIpConnect() {
  ZnCGTransClass* link = ZnCGTransClass::instance();
  link->ToggleConnect();
  // Read after the toggle. A link still connecting already shows the disconnect button; if the
  // attempt fails, slotConnectRet(false) puts the connect button back.
  const int state = link->GetState();
  if (state == ZnCGTransClass::StateConnecting || state == ZnCGTransClass::StateLoggedIn)
    showConnectButton(false);
  UpdateSendButton();
}

void ZnStudioOutput::slotsDeviceConnect() {
  ZnDeviceConnectDlg dialog(nullptr);
  if (dialog.exec() == QDialog::Accepted) {
    // The SDI mode is set once the dialog is accepted; cancelling leaves the mode as it was.
    settings()->SetOutputMode(kOutputSdi);
    showConnectButton(false);
  }
  UpdateSendButton();
}

void ZnStudioOutput::SlotDisConnectClicked() {
  // With no output connected neither branch runs, so calling this on an idle editor just refreshes
  // the send button.
  const int mode = settings()->GetOutputMode();
  if (mode == kOutputIp) {
    ZnCGTransClass* link = ZnCGTransClass::instance();
    link->ToggleConnect();
    const int state = link->GetState();
    if (state == ZnCGTransClass::StateIdle || state == ZnCGTransClass::StateDisconnecting)
      showConnectButton(true);
  } else if (mode == kOutputSdi) {
    // Any answer but yes keeps the card running and the buttons unchanged.
    if (ZnOnair_Studio::showMessage(QStringLiteral("断开连接将会停止输出,是否继续?"), 1) !=
        ZnMsgDlg::ResultYes)
      return;
    SDI_CG_Runner* sdi = SDI_CG_Runner::instance();
    // The page on air is stopped while the mode is still SDI; the mode is dropped last.
    if (ZnCG* onAir = sdi->GetCurrentCG())
      sdi->Stop(onAir);
    showConnectButton(true);
    settings()->SetOutputMode(kOutputNone);
  }
  UpdateSendButton();
}

void ZnStudioOutput::slotSend() {
  ZnCG* cg = ZnCGManager::instance()->GetCurCG();
  const int mode = settings()->GetOutputMode();
  if (!cg || mode == kOutputNone)
    return;
  // One button both sends and withdraws: a page with any send state other than SendNone is taken
  // off, otherwise it is put out.
  const bool onAir = cg->GetSend() != ZnCG_NS::SendNone;
  if (mode == kOutputIp) {
    if (onAir)
      ZnCGTransClass::instance()->CanclePublishCG(cg);
    else
      ZnCGTransClass::instance()->PublishCG(cg);
    return;
  }
  if (onAir)
    SDI_CG_Runner::instance()->Stop(cg);
  else
    SDI_CG_Runner::instance()->Start(cg);
}

// The tool's page is the tool's alone: outside the registry and the
// compositor, never saved.
void ZnStudioOutput::slotsEasyCG() {
  // The page is made on first use and kept by the dialog for later openings, until it is detached.
  if (!easySubtitles_->HasCG()) {
    ZnCG* page =
        ZnCG::createCg({kEasySubtitlePage, settings()->GetCGFps(), QStringLiteral("简单字幕")});
    if (!page) {
      ZnOnair_Studio::showMessage(GetCGErrorText(-1));
      // Returns before the main window is hidden, so a failed page leaves the user where they
      // were.
      return;
    }
    easySubtitles_->AttachCG(page);
  }
  easySubtitles_->UpdatePreseeSize();
  window_->hide();
  easySubtitles_->show();
}

void ZnStudioOutput::slotConnectRet(bool connected) {
  UpdateSendButton();
  if (!connected)
    showConnectButton(true);
}

void ZnStudioOutput::slotPublishState(ZnCG* cg) {
  // The send button describes the current page, so news of another page is ignored.
  if (cg && cg == ZnCGManager::instance()->GetCurCG())
    UpdateSendButton();
}

void ZnStudioOutput::UpdateSendButton() {
  const int mode = settings()->GetOutputMode();
  ui_.disconnect_button_->setProperty("type", mode);
  // Setting the style again makes the style sheet re-evaluate rules that depend on the "type"
  // property; changing the property alone would not restyle the button.
  ui_.disconnect_button_->setStyle(ui_.disconnect_button_->style());
  ZnCG* cg = ZnCGManager::instance()->GetCurCG();
  if (!cg || mode == kOutputNone) {
    ui_.m_sendButton->hide();
    return;
  }
  ui_.m_sendButton->show();
  ui_.m_sendButton->setChecked(cg->GetSend() != ZnCG_NS::SendNone);
}
