/*
 * Marks a network access manager as accessible when the target is a loopback host or the probe
 * host's name resolves. run settles the quick cases itself and otherwise puts a probe on its
 * stack, whose lookup runs a local event loop until onLookupHost or a timer ends it.
 */
#include "ConnectivityProbe.h"

#include "ZnServiceSettings.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrl>

namespace {

bool isLoopbackHost(const QUrl& url) {
  const QString host = url.host();
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
    return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

}  // namespace

void ConnectivityProbe::run(QNetworkAccessManager* manager, const QUrl& target) {
  if (manager->networkAccessible() == QNetworkAccessManager::Accessible)
    return;
  // The machine's own services are reachable whatever the outside network does.
  if (isLoopbackHost(target)) {
    manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
    return;
  }
  ConnectivityProbe probe(manager);
  probe.lookup();
}

void ConnectivityProbe::lookup() {
  const int id =
      QHostInfo::lookupHost(ConnectivityProbeHost(), this, SLOT(onLookupHost(QHostInfo)));
  if (!answered_) {
    QTimer::singleShot(kLookupWaitMs, &loop_, &QEventLoop::quit);
    loop_.exec(QEventLoop::ExcludeUserInputEvents);
  }
  // The probe is about to leave run's stack, so a late answer is called off and the manager keeps
  // its state.
  if (!answered_)
    QHostInfo::abortHostLookup(id);
}

void ConnectivityProbe::onLookupHost(const QHostInfo& host) {
  if (host.error() == QHostInfo::NoError)
    manager_->setNetworkAccessible(QNetworkAccessManager::Accessible);
  answered_ = true;
  loop_.quit();
}
