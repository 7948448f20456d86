#pragma once

#include <QApplication>
#include <QPointer>

#include "ZnUIUtility_global.h"

class QLocalServer;
class QLocalSocket;
class QWidget;

// Application object that finds out through a named local socket whether
// another instance already runs. The running instance brings its window to
// the front when a second one starts and quits when a client of the same
// user sends "close".
class ZNUIUTILITY_EXPORT OnlyOneApplication : public QApplication {
  Q_OBJECT
 public:
  OnlyOneApplication(int& argc, char** argv, const QString& serverName);

  bool isRunning() const { return m_isRunning; }

  static OnlyOneApplication* instance() { return s_instance; }
  static void setInstance(OnlyOneApplication* app) { s_instance = app; }

  // The window a second start brings to the front; set by the owner.
  // Guarded, so a window closed and deleted earlier is simply skipped.
  QPointer<QWidget> mainWindow;

 private slots:
  void _newLocalConnection();

 private:
  void _initLocalConnection();
  void _newLocalServer();
  void _activateWindow();
  void readMessage(QLocalSocket* socket);

  bool m_isRunning = false;
  QLocalServer* m_localServer = nullptr;
  QString m_serverName;

  static OnlyOneApplication* s_instance;
};
