#pragma once

#include <platform/ProcessObject.h>

#include <QObject>
#include <QString>

// The object the text page reaches through the web channel as "bridge".
class ZnBridge : public QObject {
  Q_OBJECT

 public:
  static ZnBridge* instance();

 public slots:
  void XdataHeaders(const QString& headers);

 signals:
  void SignalXdataHeaders(const QString& headers);

 private:
  friend class ZnPlatform::ProcessObject<ZnBridge>;
  ZnBridge() = default;
  ~ZnBridge() override = default;
};
