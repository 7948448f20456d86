/*
 * Keeps one TCP link to a CG server: connects, logs in, exchanges framed binary JSON messages,
 * publishes pages and withdraws them. Errors, timeouts and a requested disconnect lead to a common
 * teardown in slotDestroyConnection, while a new Connect drops the earlier socket silently.
 * generation_ changes with each new connection and each teardown, so a method that let a modal
 * text or a signal receiver run can tell that its link is gone. errorText_ holds the reason for a
 * failure until the teardown shows it.
 */
#include "ZnCGTransClass.h"

#include "Dump/ZnLog.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "dialogs/ZnMsgDlg.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/resource_pool/ResourcePool.h>

#include <QCoreApplication>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <QtEndian>

#include <sys/socket.h>

namespace {

const char* const kWaitText = "正在登录，请等待...";
const char* const kAskDisconnectText = "是否断开连接";
const char* const kSizeQuestion =
    "警告!当前CG字幕页尺寸（%1 X %2）跟目标工程尺寸（%3 X %4)不一致，发布可能会出现拉伸或缩放!";
const char* const kNotLoggedInPublishText = "未登录CG服务器，请登录后，发布CG内容.";
const char* const kNoPagePublishText = "无发布CG内容.";
const char* const kNotLoggedInWithdrawText = "CG服务器连接已经断开,请重新连接.";
const char* const kNoPageWithdrawText = "没有选中CG页.";
const char* const kFailedPublishText = "发布失败! \n可能的原因:录播系统显卡资源不足!";
// A block that cannot be built or framed: nothing is sent.
const char* const kTooLargeText = "发布失败,CG素材过大,无法发送!";

const char* const kConnectTimeoutText = "连接超时,请重试";
const char* const kSilenceText = "服务端响应超时";
const char* const kMalformedText = "录播系统版本过低,连接已断开,请联系Zenara客服!";
const char* const kUnknownCommandText = "通讯数据异常,连接已断开!";
const char* const kBlacklistedText = "连接失败，当前设备已被加入黑名单，请修改远程黑名单设置。";
const char* const kWrongPasswordText = "连接失败，密码不正确。";
const char* const kKickedBlacklistText = "远程断开连接，当前设备已被加入黑名单。";
const char* const kKickedCheckText = "远程断开连接，请检查远程连接设置和网络状况后重试。";
const char* const kRefusedText = "远程拒绝连接或连接超时,请检查远程连接设置和网络状况后重试。";
const char* const kBadAddressText = "无效地址。";

// A frame's 32-bit length is never written at 2^31 or above.
constexpr qint64 kMaxSentPayloadBytes = qint64(1) << 31;

QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// A refusal, a remote close and an unavailable address reuse the texts of the login timeout, of
// kick type 3 and of an invalid port, so those pairs look the same to the user.
QString socketErrorText(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return text(kRefusedText);
    case QAbstractSocket::RemoteHostClosedError:
      return text(kKickedCheckText);
    case QAbstractSocket::HostNotFoundError:
      return QStringLiteral("无法找到主机。");
    case QAbstractSocket::SocketAccessError:
      return QStringLiteral("套接字操作失败，因为应用程序缺乏所需的权限。");
    case QAbstractSocket::SocketResourceError:
      return QStringLiteral("资源耗尽，本地接口不足。");
    case QAbstractSocket::SocketTimeoutError:
      return QStringLiteral("连接超时。");
    case QAbstractSocket::DatagramTooLargeError:
      return QStringLiteral("数据报大于操作系统的限制。");
    case QAbstractSocket::NetworkError:
      return QStringLiteral("网络错误。");
    case QAbstractSocket::AddressInUseError:
      return QStringLiteral("地址被占用。");
    case QAbstractSocket::SocketAddressNotAvailableError:
      return text(kBadAddressText);
    case QAbstractSocket::UnsupportedSocketOperationError:
      return QStringLiteral("不支持该操作。");
    case QAbstractSocket::UnfinishedSocketOperationError:
      return QStringLiteral("操作还在运行。");
    case QAbstractSocket::OperationError:
      return QStringLiteral("操作错误。");
    default:
      return QStringLiteral("未知错误。");
  }
}

QByteArray binary(const QJsonObject& object) {
  return QJsonDocument(object).toBinaryData();
}

// Pages are looked up again for every use: one may close while a text is up.
QList<QPointer<ZnCG>> openPages() {
  QList<QPointer<ZnCG>> pages;
  ZnCGManager* registry = ZnCGManager::instance();
  // Without a registry the list is empty and the callers' loops do nothing.
  if (!registry)
    return pages;
  for (const CGInfo& info : registry->GetCGInfoList()) {
    if (info.cg)
      pages << QPointer<ZnCG>(info.cg);
  }
  return pages;
}

// Every text is modal: nested event loops run while it is up.
void showText(const QString& text) {
  ZnMsgDlg dialog(text, 0);
  dialog.exec();
}

// True when the user chose "是".
bool askYes(const QString& question) {
  ZnMsgDlg dialog(question, 1);
  return dialog.exec() == QDialog::Accepted;
}

// Built on first use and empty until SetConnectionDialog fills it, which ToggleConnect tests
// before calling it.
ZnCGTransClass::ConnectionDialog& connectionDialog() {
  static ZnCGTransClass::ConnectionDialog dialog;
  return dialog;
}

// Ends the connection at once: what neither the socket nor the kernel has
// sent yet is dropped, and the server gets a reset rather than waiting
// behind bytes it may never read.
void abortDroppingQueued(QTcpSocket* socket) {
  const qintptr descriptor = socket->socketDescriptor();
  // Linger switched on with 0 seconds turns the close into a reset. It is set only while the
  // socket still holds unsent bytes; otherwise abort() closes plainly, and what the kernel already
  // took can still go out.
  if (descriptor >= 0 && socket->bytesToWrite() > 0) {
    const linger now{1, 0};
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &now, sizeof(now));
  }
  socket->abort();
}

void setOutputMode(int mode) {
  if (ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance())
    settings->SetOutputMode(mode);
}

}  // namespace

void ZnCGTransClass::SetConnectionDialog(ConnectionDialog dialog) {
  connectionDialog() = std::move(dialog);
}

// Sets up four timers: single-shot bounds on connecting, on the login reply and on closing, and a
// repeating heartbeat whose interval comes with the login reply. As children of this object they
// are deleted with it.
ZnCGTransClass::ZnCGTransClass() : QObject(nullptr) {
  connectTimer_ = new QTimer(this);
  connectTimer_->setSingleShot(true);
  // Coarse timers may fire early; the bounds are the user's to rely on.
  connectTimer_->setTimerType(Qt::PreciseTimer);
  connectTimer_->setInterval(kConnectTimeoutMs);
  connect(connectTimer_, &QTimer::timeout, this, &ZnCGTransClass::slotTimeOut);
  heartbeatTimer_ = new QTimer(this);
  connect(heartbeatTimer_, &QTimer::timeout, this, &ZnCGTransClass::slotHeartBeatTimeOut);
  loginTimer_ = new QTimer(this);
  loginTimer_->setSingleShot(true);
  loginTimer_->setTimerType(Qt::PreciseTimer);
  loginTimer_->setInterval(kLoginReplyTimeoutMs);
  connect(loginTimer_, &QTimer::timeout, this, &ZnCGTransClass::slotLoginTimeOut);
  closeTimer_ = new QTimer(this);
  closeTimer_->setSingleShot(true);
  closeTimer_->setTimerType(Qt::PreciseTimer);
  closeTimer_->setInterval(kDisconnectBoundMs);
  connect(closeTimer_, &QTimer::timeout, this, &ZnCGTransClass::slotCloseTimeOut);
}

ZnCGTransClass::~ZnCGTransClass() {
  // Deleting a connected socket reports a disconnection: not to this
  // half-destroyed object, and nothing is sent.
  if (socket_)
    disconnect(socket_, nullptr, this, nullptr);
}

// One action whose meaning follows the state: a wait text while connecting, a question before
// disconnecting, otherwise the address dialog and Connect. StateDisconnecting also gets the
// dialog, so a new link can be asked for while the old one is still closing; Connect then drops
// that one.
void ZnCGTransClass::ToggleConnect() {
  if (state_ == StateConnecting) {
    showText(text(kWaitText));
    return;
  }
  if (state_ == StateLoggedIn) {
    // The state is read again, as the link may have ended while the question was up.
    if (askYes(text(kAskDisconnectText)) && state_ == StateLoggedIn)
      DisConnect();
    return;
  }
  QString host;
  int port = 0;
  QString password;
  // An unset dialog and a cancelled one both end here, before anything has changed.
  if (!connectionDialog() || !connectionDialog()(&host, &port, &password))
    return;
  Connect(host, password, port);
}

void ZnCGTransClass::Connect(QString host, QString password, int port) {
  ZN_LOG("connect to host:%s port:%d", qPrintable(host), port);
  // A late report of an earlier socket must not tear this connection down.
  dropSocket();
  stopTimers();
  host_ = host;
  password_ = password;
  port_ = port;
  // Outdates whatever still waits on the previous link, such as a frame's handling held up by a
  // modal text.
  ++generation_;
  // Taken as 16 bits, another number would reach a port nobody chose, and
  // the password with it.
  if (port < 1 || port > 65535) {
    // Cut to 16 bits, 65616 would become port 80, for instance.
    showText(text(kBadAddressText));
    return;
  }
  socket_ = new QTcpSocket(this);
  connect(socket_, &QTcpSocket::connected, this, &ZnCGTransClass::slotConnectSuc);
  connect(socket_, &QTcpSocket::disconnected, this, &ZnCGTransClass::slotDestroyConnection);
  connect(socket_, &QTcpSocket::readyRead, this, &ZnCGTransClass::slotReadMesg);
  // Called after the slots are connected, so that no early signal is lost. It returns at once:
  // success arrives in slotConnectSuc, and an attempt that ends without a disconnected signal is
  // finished by connectTimer_.
  socket_->connectToHost(host, quint16(port));
  connectTimer_->start();
  state_ = StateConnecting;
  setOutputMode(kOutputIp);
}

// The TCP link stands, but the state stays StateConnecting until the login reply is accepted, so
// other known commands are still ignored.
void ZnCGTransClass::slotConnectSuc() {
  if (!socket_)
    return;
  ZN_LOG("connect ok!");
  connectTimer_->stop();
  // Looks for the interface whose IP this connection uses, so a machine with several adapters
  // reports the one that reaches the server. With no match deviceMac_ keeps its former value.
  const QHostAddress local = socket_->localAddress();
  bool found = false;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      if (entry.ip() == local) {
        deviceMac_ = iface.hardwareAddress();
        found = true;
        break;
      }
    }
    if (found)
      break;
  }
  // Takes over from connectTimer_: from here on the wait for the reply is bounded, not the
  // connect.
  loginTimer_->start();
  SendLogin();
}

// Without settings the login still goes out, with 0 fps, an empty uuid and -1 for width and
// height, the values of a default QSize.
void ZnCGTransClass::SendLogin() {
  QSize size;
  int fps = 0;
  QString clientUuid;
  if (ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance()) {
    size = settings->GetCGResolution();
    fps = settings->GetCGFps();
    clientUuid = settings->GetClientUuid();
  }
  const QString hostName = QHostInfo::localHostName();
  QJsonObject login{{"cmd", "login"},
                    {"cmd_ver", 1},
                    {"username", hostName},
                    {"pwd", password_},
                    {"width", size.width()},
                    {"height", size.height()},
                    {"fps", fps},
                    {"clientUuid", clientUuid},
                    {"deviceType", "PC"},
                    {"deviceMac", deviceMac_},
                    {"deviceName", hostName}};
  SendData(binary(login));
}

// Writes one frame whose payload is the parts joined: parts of 10 and 20 bytes travel behind a
// header saying 30. The size is checked before the first write, so a refusal leaves no half frame
// in the stream. True means handed to the socket, not received by the server.
bool ZnCGTransClass::sendFrame(const QList<QByteArray>& parts) {
  if (!socket_)
    return false;
  qint64 size = 0;
  for (const QByteArray& part : parts)
    size += part.size();
  if (size >= kMaxSentPayloadBytes)
    return false;
  uchar header[ZnCGFrameReader::kHeaderBytes];
  qToLittleEndian<quint32>(quint32(size), header);
  // Consecutive writes with no event in between: one frame on the wire. Large
  // parts are taken by the socket without a copy.
  socket_->write(reinterpret_cast<const char*>(header), sizeof(header));
  for (const QByteArray& part : parts)
    socket_->write(part);
  return true;
}

void ZnCGTransClass::SendData(const QByteArray& payload) {
  sendFrame({payload});
}

void ZnCGTransClass::slotReadMesg() {
  if (!socket_)
    return;
  reader_.Append(socket_->readAll());
  // One frame's handling, also while it waits for the user, is never
  // interrupted by another's: the running loop takes the new bytes.
  if (handling_)
    return;
  handling_ = true;
  // The number of the link these bytes belong to. A teardown or a new connection during the
  // handling changes it, which the check after the loop relies on.
  const quint64 generation = generation_;
  QByteArray payload;
  while (connectionAlive(generation)) {
    const ZnCGFrameReader::Status status = reader_.Next(&payload);
    if (status == ZnCGFrameReader::NeedMore)
      break;
    if (status == ZnCGFrameReader::TooLarge) {
      ZN_LOG("ZnCGTransClass::slotReadMesg, frame length beyond the limit");
      errorText_ = text(kUnknownCommandText);
      DisConnect();
      break;
    }
    // False means that this link is ending or already gone, so frames behind this one are left
    // unhandled.
    if (!ParasJsonData(payload))
      break;
  }
  handling_ = false;
  // No handling is left on the stack that could be inside these sockets' signals, so those set
  // aside by retireSocket can go.
  for (QTcpSocket* socket : qAsConst(retired_))
    socket->deleteLater();
  retired_.clear();
  // A new connection made while a text was up may have bytes waiting.
  if (generation != generation_ && socket_ && reader_.Buffered() > 0)
    QMetaObject::invokeMethod(this, &ZnCGTransClass::slotReadMesg, Qt::QueuedConnection);
}

// Checks one payload and dispatches it by command; false tells slotReadMesg to stop. The order of
// the checks matters: a malformed or unknown message ends the link even before the login, while a
// known command that comes too early is only ignored.
bool ZnCGTransClass::ParasJsonData(const QByteArray& payload) {
  QJsonObject message;
  const ZnCGFrameReader::Parse parse = ZnCGFrameReader::ParsePayload(payload, &message);
  if (parse != ZnCGFrameReader::Message) {
    ZN_LOG(parse == ZnCGFrameReader::NotAnObject
               ? "ZnCGTransClass::ParasJsonData,parse_doucment is null"
               : "ZnCGTransClass::ParasJsonData,cmd is missing or not a string");
    // Set before DisConnect, since the teardown that shows it may run inside that call.
    errorText_ = text(kMalformedText);
    DisConnect();
    return false;
  }
  const QString cmd = message.value(QStringLiteral("cmd")).toString();
  static const QStringList known{"login",   "cgstatus",          "heartBeat",
                                 "kickOff", "closeCGfromServer", "resourceAdd"};
  if (!known.contains(cmd)) {
    ZN_LOG("ZnCGTransClass::ParasJsonData, unknown cmd = %s", qPrintable(cmd));
    errorText_ = text(kUnknownCommandText);
    DisConnect();
    return false;
  }
  // Until the login is accepted nothing but its reply may change pages.
  if (state_ != StateLoggedIn && cmd != QLatin1String("login")) {
    ZN_LOG("ZnCGTransClass::ParasJsonData::cmd = %s before login, ignored", qPrintable(cmd));
    return true;
  }
  if (cmd == QLatin1String("login"))
    return handleLoginReply(message);
  if (cmd == QLatin1String("cgstatus")) {
    handleCgStatus(message);
    return true;
  }
  if (cmd == QLatin1String("heartBeat")) {
    ZN_LOG("ZnCGTransClass::ParasJsonData::cmd = heartBeat,receive");
    // Only this command and an accepted login restart the silence clock; other messages do not
    // count as a sign of life.
    silence_.start();
    return true;
  }
  if (cmd == QLatin1String("kickOff")) {
    ZN_LOG("receive kick off!");
    // Queues the answer before DisConnect, whose close() still sends what is waiting.
    DealKickOff(message);
    DisConnect();
    return false;
  }
  // closeCGfromServer and resourceAdd end up here: they are accepted and logged, with no further
  // effect.
  ZN_LOG("ZnCGTransClass::ParasJsonData::cmd = %s,receive", qPrintable(cmd));
  return true;
}

// Accepts the login only when msg is "ok". Otherwise the link is closed, with a text of its own
// for codes -1 and -2; other codes set none.
bool ZnCGTransClass::handleLoginReply(const QJsonObject& reply) {
  if (reply.value(QStringLiteral("msg")).toString() != QLatin1String("ok")) {
    const int code = reply.value(QStringLiteral("code")).toInt();
    if (code == -1)
      errorText_ = text(kBlacklistedText);
    else if (code == -2)
      errorText_ = text(kWrongPasswordText);
    DisConnect();
    return false;
  }
  const quint64 generation = generation_;
  loginTimer_->stop();
  // States left from an earlier link must not count on this one. Done before signalConnect, so
  // that its receivers see them cleared.
  ResetAllCGSendState();
  state_ = StateLoggedIn;
  // Receivers called directly run inside this line and may close the link, hence the check after
  // it.
  emit signalConnect(true);
  if (!connectionAlive(generation))
    return false;
  const int width = reply.value(QStringLiteral("width")).toInt();
  const int height = reply.value(QStringLiteral("height")).toInt();
  ZN_LOG("server width is:%d, server height is :%d", width, height);
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  const QSize project = settings ? settings->GetCGResolution() : QSize();
  // A server at 1920 x 1080 and a project at 1280 x 720 raise the question; equal sizes go on
  // silently. Missing fields read as 0 and so differ from a real size.
  if (width != project.width() || height != project.height()) {
    const QString question =
        text(kSizeQuestion).arg(project.width()).arg(project.height()).arg(width).arg(height);
    const bool goOn = askYes(question);
    // The connection may have gone while the question was up.
    if (!connectionAlive(generation))
      return false;
    if (!goOn) {
      DisConnect();
      return false;
    }
  }
  // Started after the question, so the time the user takes to answer does not count as server
  // silence.
  silence_.start();
  // Without this field the heartbeat timer is not started, and the server's silence is then not
  // checked either, as that happens in the timer's slot.
  if (reply.contains(QStringLiteral("keepaliveInterval"))) {
    const int seconds = qBound(
        kMinKeepaliveS, reply.value(QStringLiteral("keepaliveInterval")).toInt(), kMaxKeepaliveS);
    heartbeatTimer_->start(seconds * 1000);
  }
  return true;
}

// A report without a data array gives an empty list, with which UpdateCGSendState still sets back
// pages that are not awaiting an answer.
void ZnCGTransClass::handleCgStatus(const QJsonObject& report) {
  QList<CGStatusEntry> entries;
  for (const QJsonValue& value : report.value(QStringLiteral("data")).toArray()) {
    const QJsonObject element = value.toObject();
    entries << CGStatusEntry{element.value(QStringLiteral("uuid")).toString(),
                             element.value(QStringLiteral("status")).toInt()};
  }
  UpdateCGSendState(entries);
}

// Answers the request and picks the text the teardown will show; the caller disconnects. Kick
// types other than 1 and 3 leave errorText_ as it is.
void ZnCGTransClass::DealKickOff(const QJsonObject& request) {
  QJsonObject response;
  MakeResponse(response, request, QJsonObject(), 0, QString());
  SendData(binary(response));
  const int kickType =
      request.value(QStringLiteral("value")).toObject().value(QStringLiteral("kickType")).toInt();
  if (kickType == 1)
    errorText_ = text(kKickedBlacklistText);
  else if (kickType == 3)
    errorText_ = text(kKickedCheckText);
}

// The response repeats the request's cmd and is told apart from it by cmdType.
void ZnCGTransClass::MakeResponse(QJsonObject& out, const QJsonObject& request,
                                  const QJsonObject& value, int code, const QString& codeInfo) {
  out.insert(QStringLiteral("cmd"), request.value(QStringLiteral("cmd")));
  out.insert(QStringLiteral("cmdType"), QStringLiteral("response"));
  out.insert(QStringLiteral("code"), code);
  out.insert(QStringLiteral("codeInfo"), codeInfo);
  out.insert(QStringLiteral("value"), value);
}

void ZnCGTransClass::DisConnect() {
  ZN_LOG("disconnect!");
  heartbeatTimer_->stop();
  loginTimer_->stop();
  if (!socket_)
    return;
  // With nothing left to send the teardown runs inside close(); otherwise
  // the socket goes on sending, for a bounded time.
  socket_->close();
  state_ = StateDisconnecting;
  // A socket still set here has bytes to send, as the teardown would have cleared it; closeTimer_
  // bounds that wait.
  if (socket_)
    closeTimer_->start();
}

// Runs when close() could not finish sending within kDisconnectBoundMs, for instance because the
// server no longer reads.
void ZnCGTransClass::slotCloseTimeOut() {
  if (!socket_ || state_ != StateDisconnecting)
    return;
  ZN_LOG("disconnect: %lld bytes not sent, dropped", socket_->bytesToWrite());
  // Reports the disconnection, which runs the teardown.
  abortDroppingQueued(socket_);
}

// Discards the current socket without a report: its slots are cut off before the abort, which
// would otherwise run slotDestroyConnection with its signal and text. Received bytes not yet taken
// as frames go too, so the next link starts with an empty reader.
void ZnCGTransClass::dropSocket() {
  if (!socket_)
    return;
  disconnect(socket_, nullptr, this, nullptr);
  abortDroppingQueued(socket_);
  retireSocket();
  reader_.Clear();
}

void ZnCGTransClass::retireSocket() {
  QTcpSocket* socket = socket_;
  // Cleared at once, so slots that test socket_ return early while the deletion is still pending.
  socket_ = nullptr;
  // A frame's handling may be waiting for the user inside this socket's
  // readyRead: a deletion run by that nested event loop would pull the
  // socket from under it. It goes once the handling has returned.
  if (handling_)
    retired_ << socket;
  else
    socket->deleteLater();
}

void ZnCGTransClass::stopTimers() {
  connectTimer_->stop();
  heartbeatTimer_->stop();
  loginTimer_->stop();
  closeTimer_->stop();
}

// The common teardown, reached through the socket's disconnected signal, a connect timeout or
// CloseConnection. It gets rid of the socket first, then stops the timers and resets the output
// mode, and only then reports. Called while idle, it neither resets pages nor emits the signal.
void ZnCGTransClass::slotDestroyConnection() {
  ZN_LOG("The server connect is closed.");
  if (socket_) {
    // UnknownSocketError is what a socket holds before any error, so a plain close keeps the text
    // set earlier; a real error replaces it.
    if (socket_->error() != QAbstractSocket::UnknownSocketError)
      slotDisplayError(socket_->error());
    // Comes before the abort, which would otherwise report the disconnection and enter this method
    // again.
    disconnect(socket_, nullptr, this, nullptr);
    // A link torn down without the socket's own report (a timeout,
    // CloseConnection) leaves nothing of itself queued either.
    abortDroppingQueued(socket_);
    retireSocket();
  }
  reader_.Clear();
  ++generation_;
  // Nothing of the old connection may run on.
  stopTimers();
  setOutputMode(kOutputNone);
  if (state_ != StateIdle) {
    // Set before the signal: a receiver may call Connect at once, and the state of that new link
    // must stay.
    state_ = StateIdle;
    ResetAllCGSendState();
    emit signalConnect(false);
  }
  if (errorText_.isEmpty())
    return;
  // Taken out before the delay, so the text appears once and the next link starts without it.
  const QString shown = errorText_;
  errorText_.clear();
  // Shown from the event loop: the teardown may run inside the socket's own
  // signals, which a modal loop must not outlast.
  QTimer::singleShot(0, this, [shown] { showText(shown); });
}

// Records the text and stops two timers; the rest of the teardown is left to
// slotDestroyConnection, which calls it.
void ZnCGTransClass::slotDisplayError(QAbstractSocket::SocketError stErr) {
  if (state_ == StateIdle)
    return;
  errorText_ = socketErrorText(stErr);
  heartbeatTimer_->stop();
  connectTimer_->stop();
}

// No connection came within kConnectTimeoutMs. A socket that never connected may not report a
// disconnection, so the teardown is called directly instead of through DisConnect.
void ZnCGTransClass::slotTimeOut() {
  if (state_ == StateLoggedIn)
    return;
  // If the socket holds an error of its own, the teardown replaces this text with that error's.
  errorText_ = text(kConnectTimeoutText);
  ZN_LOG("connect time out!");
  slotDestroyConnection();
}

// The link is up but the reply did not come in time. Any state other than StateConnecting means
// the login was settled or the link is already closing.
void ZnCGTransClass::slotLoginTimeOut() {
  if (state_ != StateConnecting)
    return;
  ZN_LOG("login reply time out!");
  errorText_ = text(kRefusedText);
  DisConnect();
}

// Sends a heartbeat at each tick, or gives up once the server has been silent too long. Silence is
// judged only at a tick, so a link can outlast the limit by up to one interval: with ticks every
// 20 s and a limit of 30 s, for instance, a silent server is dropped at 40 s.
void ZnCGTransClass::slotHeartBeatTimeOut() {
  if (silence_.isValid() && silence_.elapsed() <= kServerSilenceLimitMs) {
    SendData(binary(QJsonObject{{"cmd", "heartBeat"}}));
    ZN_LOG("ZnCGTransClass::slotHeartBeatTimeOut::cmd = heartBeat, send");
    return;
  }
  errorText_ = text(kSilenceText);
  DisConnect();
  ZN_LOG("ZnCGTransClass::slotHeartBeatTimeOut::cmd = heartBeat,DisConnect");
}

// Ends the link at once; unlike DisConnect, it does not wait for queued bytes to be sent.
void ZnCGTransClass::CloseConnection() {
  stopTimers();
  slotDestroyConnection();
}

// Publishes a page in two frames: "resourceAdd", a small JSON document followed by the raw
// resource block, then "init" with the page's description. The page is marked SendRequest first,
// which UpdateCGSendState preserves until a report names the page with a status from 0 to 2.
void ZnCGTransClass::PublishCG(ZnCG* page) {
  if (state_ != StateLoggedIn) {
    showText(text(kNotLoggedInPublishText));
    return;
  }
  if (!page) {
    showText(text(kNoPagePublishText));
    return;
  }
  ZN_LOG("PublishCG!");
  QPointer<ZnCG> guard(page);
  const quint64 generation = generation_;
  page->SetSend(ZnCG_NS::SendRequest);
  ZnCG_NS::ResourcePool* pool = ZnCG_NS::ResourcePool::Instance();
  pool->StartProcedure();
  int lostLayers = 0;
  QJsonObject json = page->CGInfo2Json(lostLayers, true);
  // Chunks: the media are not copied into one array once more.
  const QList<QByteArray> block = pool->SerializationAdvance(true);
  pool->StopProcedure();
  qint64 blockSize = 0;
  for (const QByteArray& chunk : block)
    blockSize += chunk.size();
  if (lostLayers == 1)
    showText(GetCGErrorText(-2));
  // The text was modal: the page or the link may have gone meanwhile.
  if (!guard || !connectionAlive(generation))
    return;
  // Document and block share one frame: a 200-byte document and a 5000-byte block make a payload
  // of 5200 with resource_size 5000. Binary JSON carries its own size, so the receiver can tell
  // where the block starts.
  QList<QByteArray> parts{
      binary(QJsonObject{{"cmd", "resourceAdd"}, {"resource_size", blockSize}})};
  parts += block;
  // sendFrame refuses an oversized frame before writing anything, so the link stays usable: only
  // this page is set back, and no "init" follows.
  if (block.isEmpty() || !sendFrame(parts)) {
    ZN_LOG("PublishCG, resource block of %lld bytes cannot be sent", blockSize);
    page->SetSend(ZnCG_NS::SendNone);
    showText(text(kTooLargeText));
    return;
  }
  const QString uuid = page->GetUUID().toString(QUuid::WithBraces);
  json.insert(QStringLiteral("cmd"), QStringLiteral("init"));
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  json.insert(QStringLiteral("clientUuid"), settings ? settings->GetClientUuid() : QString());
  json.insert(QStringLiteral("cgUuid"), uuid);
  SendData(binary(json));
}

// Asks the server to delete the page and marks it as not sent at once, without waiting for an
// answer. UpdateCGSendState also uses it to withdraw a page whose publishing failed.
void ZnCGTransClass::CanclePublishCG(ZnCG* page) {
  if (state_ != StateLoggedIn) {
    showText(text(kNotLoggedInWithdrawText));
    return;
  }
  if (!page) {
    showText(text(kNoPageWithdrawText));
    return;
  }
  ZN_LOG("Cancle PublishCG!");
  const QJsonObject message{{"cmd", "delete"},
                            {"CG_Name", page->GetCGName()},
                            {"CG_UUID", page->GetUUID().toString(QUuid::WithBraces)}};
  page->SetSend(ZnCG_NS::SendNone);
  SendData(binary(message));
}

// Each QPointer is tested right before its use, as it turns null when its page is deleted during
// the loop.
void ResetAllCGSendState() {
  for (const QPointer<ZnCG>& page : openPages()) {
    if (page)
      page->SetSend(ZnCG_NS::SendNone);
  }
}

// Applies a report to all open pages, not just those it names: a page missing from it falls back
// to SendNone, unless it is still waiting as SendRequest. The first entry with the page's uuid
// decides; later duplicates are ignored.
void UpdateCGSendState(const QList<CGStatusEntry>& entries) {
  for (const QPointer<ZnCG>& page : openPages()) {
    if (!page)
      continue;
    int state = page->GetSend() == ZnCG_NS::SendRequest ? ZnCG_NS::SendRequest : ZnCG_NS::SendNone;
    const QUuid uuid = page->GetUUID();
    for (const CGStatusEntry& entry : entries) {
      // Compared as QUuid rather than as text, so letter case and missing braces make no
      // difference.
      if (QUuid(entry.uuid) != uuid)
        continue;
      // Status 0, 1 and 2 become states 1, 2 and 3. Other values, -1 included, keep the state
      // chosen above.
      if (entry.status >= 0 && entry.status <= 2) {
        state = entry.status + 1;
      } else if (entry.status == -1) {
        ZN_LOG("received failed publish CG!");
        // After the report's handling; the page may be closed by then.
        QPointer<ZnCG> failed = page;
        QTimer::singleShot(0, ZnCGTransClass::instance(), [failed] {
          // Looked up again when the call runs, since the page or the link may be gone by then.
          ZnCGTransClass* link = ZnCGTransClass::instance();
          if (!failed || !link)
            return;
          // Withdraws before showing the text, so the server need not wait for the user to close
          // it.
          link->CanclePublishCG(failed);
          showText(text(kFailedPublishText));
        });
      }
      break;
    }
    page->SetSend(ZnCG_NS::SendType(state));
  }
}
