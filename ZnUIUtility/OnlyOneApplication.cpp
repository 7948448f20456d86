#include "OnlyOneApplication.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const int kConnectTimeoutMs = 500;
const int kMessageTimeoutMs = 1000;
const QByteArray kCloseMessage("close");
// Set on a connection once its message has been handled.
const char kAnsweredProperty[] = "znAnswered";

enum class NameState { Free, Live, Foreign };

// Where QLocalServer puts a name that is not an absolute path.
QString socketPath(const QString& name) {
  if (name.startsWith(QLatin1Char('/')))
    return name;
  return QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name;
}

// Tells a socket file left by a crashed instance (nobody accepts on it) from
// one a live instance listens on, without disturbing the live one.
NameState probeName(const QString& name) {
  const QByteArray path = QFile::encodeName(socketPath(name));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= static_cast<int>(sizeof(addr.sun_path)))
    return NameState::Foreign;
  std::memcpy(addr.sun_path, path.constData(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return NameState::Foreign;
  const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
  const int error = errno;
  ::close(fd);
  if (rc == 0)
    return NameState::Live;
  switch (error) {
    case ECONNREFUSED:
    case ENOENT:
      return NameState::Free;
    case EAGAIN:  // backlog full: someone listens but is busy
    case EINPROGRESS:
      return NameState::Live;
    default:  // not ours to remove (another user's, or not a socket)
      return NameState::Foreign;
  }
}

bool peerIsSameUser(const QLocalSocket* socket) {
  ucred cred{};
  socklen_t length = sizeof(cred);
  const int fd = static_cast<int>(socket->socketDescriptor());
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
    return false;
  return cred.uid == ::geteuid();
}
}  // namespace

OnlyOneApplication* OnlyOneApplication::s_instance = nullptr;

OnlyOneApplication::OnlyOneApplication(int& argc, char** argv, const QString& serverName)
    : QApplication(argc, argv), m_serverName(serverName) {
  _initLocalConnection();
}

void OnlyOneApplication::_initLocalConnection() {
  m_isRunning = false;
  QLocalSocket socket;
  socket.connectToServer(m_serverName);
  if (socket.waitForConnected(kConnectTimeoutMs)) {
    std::fprintf(stderr, "%s already running.\n", m_serverName.toLocal8Bit().constData());
    m_isRunning = true;
    return;
  }
  _newLocalServer();
}

void OnlyOneApplication::_newLocalServer() {
  m_localServer = new QLocalServer(this);
  connect(m_localServer, SIGNAL(newConnection()), this, SLOT(_newLocalConnection()));
  // Only processes of the same user may reach the running instance. With
  // this option Qt binds elsewhere and renames onto the name, which would
  // silently replace a live instance's socket: look at the name first.
  m_localServer->setSocketOptions(QLocalServer::UserAccessOption);
  switch (probeName(m_serverName)) {
    case NameState::Live:
      // An instance is there but did not answer in time: never take its name.
      std::fprintf(stderr, "%s already running.\n", m_serverName.toLocal8Bit().constData());
      m_isRunning = true;
      return;
    case NameState::Foreign:
      return;
    case NameState::Free:
      break;
  }
  if (m_localServer->listen(m_serverName))
    return;
  if (m_localServer->serverError() != QAbstractSocket::AddressInUseError)
    return;
  // Left behind by an instance that died without cleaning up.
  QLocalServer::removeServer(m_serverName);
  m_localServer->listen(m_serverName);
}

void OnlyOneApplication::_newLocalConnection() {
  while (QLocalSocket* socket = m_localServer->nextPendingConnection()) {
    if (!peerIsSameUser(socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Wait for a message without blocking the event loop; silence within the
    // timeout means a second start that wants the window.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    QPointer<QLocalSocket> guarded(socket);
    QTimer::singleShot(kMessageTimeoutMs, this, [this, guarded] {
      if (!guarded || guarded->property(kAnsweredProperty).toBool())
        return;
      guarded->deleteLater();
      _activateWindow();
    });
  }
}

void OnlyOneApplication::readMessage(QLocalSocket* socket) {
  if (socket->property(kAnsweredProperty).toBool())
    return;
  socket->setProperty(kAnsweredProperty, true);
  const QByteArray message = socket->readAll();
  socket->deleteLater();
  if (message != kCloseMessage)
    return;
  QLocalServer::removeServer(m_serverName);
  m_localServer->close();
  QCoreApplication::quit();
}

void OnlyOneApplication::_activateWindow() {
  if (!mainWindow)
    return;
  mainWindow->show();
  mainWindow->raise();
  mainWindow->activateWindow();
  if (mainWindow->isMinimized())
    mainWindow->showMaximized();
}
