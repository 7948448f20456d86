#include "IRequest.h"
#include "RequestExcelData.h"
#include "RequestMicroLiveData.h"
#include "RequestRssData.h"
#include "RequestWeatherData.h"
#include "RequestWeiboData.h"
#include "core/ZnXDataSourceInfo.h"

IRequest* createRequest(int type) {
  switch (type) {
    case XDataExcel:
    case XDataCsv:
      return new RequestExcelData;
    case XDataRss:
      return new RequestRssData;
    case XDataWeibo:
      return new RequestWeiboData;
    case XDataLiveComments:
      return new RequestMicroLiveData;
    case XDataWeather:
      return new RequestWeatherData;
    default:
      return nullptr;
  }
}
