#pragma once

#include "IRequest.h"
#include "XDataTableBuild.h"

#include <platform/workbook/WorkbookReader.h>

#include <QHash>
#include <QObject>

// Fetcher of Excel and CSV sources: reads one sheet of a local workbook.
// The first row of the sheet's used range gives the column titles, every
// further row a table row. The file is read and the table built on a
// thread of its own, so the editor keeps drawing; the table is committed
// and the completion called on the GUI thread. A read that fails says what
// failed in a message box and keeps the table that was there.
class RequestExcelData : public QObject, public IRequest {
 public:
  RequestExcelData() = default;

  void request(const QString& url, const QUuid& uid, XDataRequestDone done) override;

  // The file path and the sheet name of a locator "path?sheet"; false
  // without a "?". A path may itself hold "?", a sheet name may not.
  static bool splitLocator(const QString& locator, QString* path, QString* sheet);
  // The cells of a used range as a table; the cells are used up.
  static void toTable(ZnPlatform::SheetCells&& cells, XDataTableBuild* table);

 private:
  struct Outcome {
    QString message;  // why the read failed; empty on success
    XDataTableBuild table;
  };
  // Reads the sheet a locator names; GUI-free.
  static Outcome read(const QString& locator);
  void finish(const QUuid& uid, quint64 serial, const Outcome& outcome,
              const XDataRequestDone& done);

  // The latest request of each source: an older read that ends later
  // must not replace its table.
  QHash<QUuid, quint64> latest_;
  quint64 serial_ = 0;
};
