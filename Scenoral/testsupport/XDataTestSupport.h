#pragma once

#include "core/ZnXDataSourceInfo.h"
#include "requestData/IRequest.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Helpers of the data-source tests.
namespace ZnTest {

// Sets a key of group "config" in the test's "config.ini".
void SetConfig(const QString& key, const QString& value);

// Adds a source to the editor settings' store.
STRU_XDATA_WIDGET_INFO* AddSource(const QString& name, const QString& url, int type);
// Removes every source of the store.
void RemoveAllSources();

// The cells of a record as rows of texts, column by column.
QVector<QStringList> CellTexts(const STRU_XDATA_WIDGET_INFO* record);
// The titles of its columns.
QStringList ColumnTitles(const STRU_XDATA_WIDGET_INFO* record);
// The titles listed by its column model.
QStringList ModelTitles(const STRU_XDATA_WIDGET_INFO* record);

// What a fetch reported.
struct FetchOutcome {
  int calls = 0;
  STRU_XDATA_WIDGET_INFO* record = nullptr;
  bool ok = false;
};
XDataRequestDone Recorder(FetchOutcome* outcome);
// Refreshes the record from its locator and waits for the completion; a
// completion that never comes is a failure of the test.
FetchOutcome Fetch(IRequest* fetcher, STRU_XDATA_WIDGET_INFO* record);

// Whether every picture download has ended and its picture been stored (or
// refused): what one test started cannot reach the next.
bool PicturesSettled();

// A picture of the given size as file bytes, PNG unless named otherwise.
QByteArray PictureBytes(int width, int height, const char* format = "PNG");
// A grey PNG of any size, written row by row without the picture ever being
// in memory: a 12000 by 12000 one takes about 140 KB.
QByteArray GreyPngBytes(int width, int height);

}  // namespace ZnTest
