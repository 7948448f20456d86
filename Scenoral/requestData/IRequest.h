#pragma once

#include <QString>
#include <QUuid>

#include <functional>

struct STRU_XDATA_WIDGET_INFO;

// Completion of a fetch: the source's record (null when the source went
// away meanwhile) and whether its table was rebuilt.
using XDataRequestDone = std::function<void(STRU_XDATA_WIDGET_INFO*, bool)>;

// Fetcher of one data-source type. Every request ends in exactly one call
// of its completion, on the GUI thread; a failed fetch leaves the table as
// it was. A fetcher never removes a source. A failure is either told by the
// fetcher in a message box of its own, or kept for its caller (failureOf),
// who knows whether the user asked for the fetch.
class IRequest {
 public:
  virtual ~IRequest() = default;
  // Fetches the source uid from its locator url.
  virtual void request(const QString& url, const QUuid& uid, XDataRequestDone done) = 0;
  // Why the latest fetch of the source failed, when the fetcher kept it for
  // its caller; empty otherwise. Valid when the completion runs.
  virtual QString failureOf(const QUuid& uid) const {
    Q_UNUSED(uid);
    return QString();
  }
};

// A new fetcher for the source type (1 to 6), owned by the caller; null for
// any other type.
IRequest* createRequest(int type);
