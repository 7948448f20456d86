#pragma once

#include "IRequest.h"

#include <platform/workbook/WorkbookReader.h>

#include <QObject>

class XDataTableBuild;

// Fetcher of Excel and CSV sources: reads one sheet of a local workbook.
// The first row of the sheet's used range gives the column titles, every
// further row a table row. The read is synchronous: the completion has been
// called when request returns.
class RequestExcelData : public QObject, public IRequest {
 public:
  RequestExcelData() = default;

  void request(const QString& url, const QUuid& uid, XDataRequestDone done) override;

  // The file path and the sheet name of a locator "path?sheet"; false
  // without a "?". A path may itself hold "?", a sheet name may not.
  static bool splitLocator(const QString& locator, QString* path, QString* sheet);
  // The cells of a used range as a table.
  static void toTable(const ZnPlatform::SheetCells& cells, XDataTableBuild* table);
};
