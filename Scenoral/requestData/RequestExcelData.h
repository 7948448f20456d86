#pragma once

#include "IRequest.h"
#include "XDataTableBuild.h"

#include <platform/workbook/WorkbookReader.h>

#include <QHash>
#include <QObject>

#include <memory>

// Fetcher of Excel and CSV sources: reads one sheet of a local workbook.
// The first row of the sheet's used range gives the column titles, every
// further row a table row. The file is read and the table built on a
// thread of its own, so the editor keeps drawing; the table is committed
// and the completion called on the GUI thread. A read that fails keeps the
// table that was there, and what failed for its caller (failureOf): the
// caller decides whether to tell the user.
class RequestExcelData : public QObject, public IRequest {
 public:
  RequestExcelData() = default;

  void request(const QString& url, const QUuid& uid, XDataRequestDone done) override;
  QString failureOf(const QUuid& uid) const override { return failures_.value(uid); }

  // The file path and the sheet name of a locator "path?sheet"; false
  // without a "?". A path may itself hold "?", a sheet name may not.
  static bool splitLocator(const QString& locator, QString* path, QString* sheet);
  // The workbook at path; null, with why as the text to show the user, when
  // the file cannot be opened or is no workbook that can be read. GUI-free.
  static std::unique_ptr<ZnPlatform::WorkbookReader> openWorkbook(const QString& path,
                                                                  QString* why);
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
  // Why the latest read of a source failed; none after a read that worked.
  QHash<QUuid, QString> failures_;
};
