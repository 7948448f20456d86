/*
 * Looks up each service address, and the limit on fetch time, in the configuration file at the
 * moment of the call, and gives a built-in default when the key holds nothing usable. The address
 * getters share one reader that tidies the text, while the timeout checks its number itself.
 */
#include "ZnServiceSettings.h"

#include "core/ZnConfig.h"

namespace {

// The installation sets the real cloud address; the default names no host.
const char* const kDefaultCloudUrl = "https://cloud.zenara.example";
const char* const kDefaultCloudWebUrl = "https://www.zenara.example";
const char* const kDefaultCloudAdminUrl = "https://admin.zenara.example";
const char* const kDefaultWeiboApiUrl = "https://api.weibo.com";
const char* const kDefaultProbeHost = "www.baidu.com";
constexpr int kDefaultFetchTimeoutMs = 20000;

QString readOr(const char* key, const char* fallback) {
  QString value =
      ReadConfigValue(ConfigFilePath(), QLatin1String(kConfigGroup), QLatin1String(key)).trimmed();
  if (value.isEmpty())
    value = QString::fromLatin1(fallback);
  while (value.endsWith(QLatin1Char('/')))
    value.chop(1);
  return value;
}

}  // namespace

QString CloudServiceBaseUrl() {
  return readOr("cloud_url", kDefaultCloudUrl);
}

QString CloudWebSiteUrl() {
  return readOr("cloud_web_url", kDefaultCloudWebUrl);
}

QString CloudAdminSiteUrl() {
  return readOr("cloud_admin_url", kDefaultCloudAdminUrl);
}

QString WeiboApiBaseUrl() {
  return readOr("weibo_api_url", kDefaultWeiboApiUrl);
}

QString ConnectivityProbeHost() {
  return readOr("probe_host", kDefaultProbeHost);
}

int DataFetchTimeoutMs() {
  bool ok = false;
  const int ms = ReadConfigValue(ConfigFilePath(), QLatin1String(kConfigGroup),
                                 QStringLiteral("fetch_timeout_ms"))
                     .toInt(&ok);
  // An empty value, "20s", "0" and "-5" all end as 20000, so a caller gets a positive time.
  return ok && ms > 0 ? ms : kDefaultFetchTimeoutMs;
}
