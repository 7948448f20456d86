#pragma once

#include <QEventLoop>
#include <QHostInfo>
#include <QObject>

class QNetworkAccessManager;
class QUrl;

// Before a request: when the manager does not report the network as
// accessible, a lookup of the probe host decides whether it is, so that the
// manager does not refuse the request. The wait is bounded and excludes user
// input. A request to a loopback host needs no lookup.
class ConnectivityProbe : public QObject {
  Q_OBJECT

 public:
  // Longest wait for the probe host's lookup.
  static constexpr int kLookupWaitMs = 3000;

  // Returns once the manager may be asked to send to target.
  static void run(QNetworkAccessManager* manager, const QUrl& target);

 private slots:
  void onLookupHost(const QHostInfo& host);

 private:
  explicit ConnectivityProbe(QNetworkAccessManager* manager) : manager_(manager) {}
  void lookup();

  QNetworkAccessManager* manager_;
  QEventLoop loop_;
  bool answered_ = false;
};
