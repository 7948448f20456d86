/*
 * Ties each source type to a factory for its fetcher, to whether it is read over the network and
 * to what it needs from the cloud session. The rows sit in one static table built on first use;
 * lookups scan it and return pointers into it, so these stay valid while the table lives. The
 * readiness check reads the login singleton at the moment of the call and keeps no state of its
 * own.
 */
#include "XDataKind.h"

#include "IRequest.h"
#include "RequestExcelData.h"
#include "RequestMicroLiveData.h"
#include "RequestRssData.h"
#include "RequestWeatherData.h"
#include "RequestWeiboData.h"
#include "ZnXWeiboDataLogin.h"

namespace {

// Gives the table plain function pointers of one type; Excel and CSV share an instantiation.
template <typename Fetcher>
IRequest* newFetcher() {
  return new Fetcher;
}

}  // namespace

const std::vector<XDataKind>& XDataKind::all() {
  // clang-format off
  static const std::vector<XDataKind> kinds{
      // type            fetcher                                 network  cloud account
      {XDataBlank,        nullptr,                                false,   Cloud::None},
      {XDataExcel,        &newFetcher<RequestExcelData>,          false,   Cloud::None},
      {XDataCsv,          &newFetcher<RequestExcelData>,          false,   Cloud::None},
      {XDataRss,          &newFetcher<RequestRssData>,            true,    Cloud::None},
      {XDataWeibo,        &newFetcher<RequestWeiboData>,          true,    Cloud::MicroblogToken},
      {XDataLiveComments, &newFetcher<RequestMicroLiveData>,      true,    Cloud::Login},
      {XDataWeather,      &newFetcher<RequestWeatherData>,        true,    Cloud::None},
  };
  // clang-format on
  return kinds;
}

const XDataKind* XDataKind::of(int type) {
  for (const XDataKind& kind : all()) {
    if (kind.type == type)
      return &kind;
  }
  return nullptr;
}

bool XDataKind::cloudReady() const {
  switch (cloud) {
    case Cloud::Login:
      return ZnXWeiboDataLogin::instance()->isLogin();
    case Cloud::MicroblogToken:
      // Being logged in is not enough: the token comes from a separate call, and the end of a
      // session clears it.
      return !ZnXWeiboDataLogin::instance()->getWeiboAccessToken().isEmpty();
    case Cloud::None:
      break;
  }
  return true;
}
