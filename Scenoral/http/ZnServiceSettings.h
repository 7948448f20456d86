#pragma once

#include <QString>

// Addresses of the outside peers and the bound on data fetches, read from
// group "config" of "config.ini" at each use so that a changed file takes
// effect without a restart. Empty keys give the defaults.

// Scheme and host of the cloud service, without a trailing "/"
// (key "cloud_url").
QString CloudServiceBaseUrl();
// Scheme and host of the cloud service's web site, which holds the user
// agreement (key "cloud_web_url").
QString CloudWebSiteUrl();
// Address of the cloud administration site, where a microblog account is
// bound (key "cloud_admin_url").
QString CloudAdminSiteUrl();
// Scheme and host of the microblog open API (key "weibo_api_url").
QString WeiboApiBaseUrl();
// A public host whose name lookup tells whether the internet can be reached
// (key "probe_host").
QString ConnectivityProbeHost();
// Longest time a data-source fetch may take before it fails
// (key "fetch_timeout_ms").
int DataFetchTimeoutMs();
