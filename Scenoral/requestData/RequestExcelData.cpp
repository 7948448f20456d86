/*
 * Loads one sheet of a workbook into the table of a data source. A request reads the file on a
 * worker thread into an Outcome shared with its completion; finish then commits that Outcome to
 * the source's record. The reading half works only on the locator and its own Outcome, while the
 * registry, latest_ and failures_ are left to request and finish. An empty message in the Outcome
 * is what marks a read as successful.
 */
#include "RequestExcelData.h"

#include "Dump/ZnLog.h"
#include "FetchMessage.h"
#include "WorkerThread.h"
#include "core/ZnXDataRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

namespace {

// Smaller tables are freed where they are let go.
constexpr int kRowsFreedInPlace = 10000;

// Looked up by uid before and again after the read, because the record may go away while the
// worker runs.
STRU_XDATA_WIDGET_INFO* recordOf(const QUuid& uid) {
  ZnXDataRegistry* sources = ZnXDataRegistry::instance();
  return sources ? sources->GetXDataTable(uid) : nullptr;
}

// Below the limit nothing is moved out, so the caller's list keeps the rows and frees them at the
// end of its scope.
void releaseElsewhere(QList<XDataTableBuild::Row>&& rows) {
  if (rows.size() < kRowsFreedInPlace)
    return;
  // Emptying the list in the body makes the freeing happen on the worker, wherever the closure
  // itself is destroyed.
  StartWorkerThread([rows = std::move(rows)]() mutable { rows = {}; });
}

}  // namespace

// Splits at the last '?', so the path may contain one: "D:/a.xlsx?Sheet1" gives "D:/a.xlsx" and
// "Sheet1". Without a mark both outputs stay untouched.
bool RequestExcelData::splitLocator(const QString& locator, QString* path, QString* sheet) {
  const int mark = locator.lastIndexOf(QLatin1Char('?'));
  if (mark < 0)
    return false;
  *path = locator.left(mark);
  *sheet = locator.mid(mark + 1);
  return true;
}

void RequestExcelData::request(const QString& url, const QUuid& uid, XDataRequestDone done) {
  if (!recordOf(uid)) {
    done(nullptr, false);
    return;
  }
  const quint64 serial = ++serial_;
  latest_.insert(uid, serial);
  auto outcome = std::make_shared<Outcome>();
  // A read that ends after this fetcher is gone tells nobody.
  StartWorkerThread([url, outcome] { *outcome = read(url); }, this,
                    [this, uid, serial, outcome, done] { finish(uid, serial, *outcome, done); });
}

std::unique_ptr<ZnPlatform::WorkbookReader> RequestExcelData::openWorkbook(const QString& path,
                                                                           QString* why) {
  const QString fileName = QFileInfo(path).fileName();
  QFile file(path);
  // This trial open only tells an unreadable file from one that is no workbook; the reader opens
  // the path itself.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    *why = QString::fromUtf8(kWorkbookUnreadableText).arg(fileName);
    ZN_LOG("RequestExcelData::openWorkbook, cannot open %s", qUtf8Printable(path));
    return nullptr;
  }
  file.close();
  QString error;
  auto reader = ZnPlatform::WorkbookReader::open(path, &error);
  if (!reader) {
    *why = QString::fromUtf8(kNotAWorkbookText).arg(fileName);
    ZN_LOG("RequestExcelData::openWorkbook, %s: %s", qUtf8Printable(path), qUtf8Printable(error));
  }
  return reader;
}

RequestExcelData::Outcome RequestExcelData::read(const QString& locator) {
  Outcome outcome;
  QString path;
  QString sheet;
  if (!splitLocator(locator, &path, &sheet)) {
    outcome.message = QString::fromUtf8(kLoadSourceFailedText);
    return outcome;
  }
  const auto reader = openWorkbook(path, &outcome.message);
  if (!reader)
    return outcome;
  const QString fileName = QFileInfo(path).fileName();
  QString error;
  ZnPlatform::SheetCells cells;
  if (!reader->sheetNames().contains(sheet)) {
    outcome.message = QString::fromUtf8(kSheetMissingText).arg(fileName, sheet);
  } else if (!reader->usedRange(sheet, &cells, &error)) {
    outcome.message = QString::fromUtf8(kSheetUnreadableText).arg(sheet, fileName);
  }
  if (!outcome.message.isEmpty()) {
    ZN_LOG("RequestExcelData::read, %s: %s", qUtf8Printable(path), qUtf8Printable(error));
    return outcome;
  }
  toTable(std::move(cells), &outcome.table);
  return outcome;
}

void RequestExcelData::finish(const QUuid& uid, quint64 serial, const Outcome& outcome,
                              const XDataRequestDone& done) {
  // If requests 4 and 5 overlap for one source, 4 fails this test whenever it ends, and only 5 may
  // change the table.
  if (latest_.value(uid) != serial) {
    done(nullptr, false);  // a newer request of the source decides
    return;
  }
  latest_.remove(uid);
  failures_.remove(uid);
  STRU_XDATA_WIDGET_INFO* record = recordOf(uid);
  if (!record) {
    done(nullptr, false);
    return;
  }
  if (!outcome.message.isEmpty()) {
    // Stored before done runs, since the completion may ask failureOf for it.
    failures_.insert(uid, outcome.message);
    done(record, false);
    return;
  }
  // The table replaced may be large: its last reference goes on a thread
  // of its own, so that freeing it does not stop the editor.
  QList<XDataTableBuild::Row> replaced = record->rows;
  outcome.table.commit(record, nullptr);
  releaseElsewhere(std::move(replaced));
  done(record, true);
}

// The first row names the columns and the others become data. For an empty sheet the table stays
// empty, yet finish commits it and reports success.
void RequestExcelData::toTable(ZnPlatform::SheetCells&& cells, XDataTableBuild* table) {
  // A used range of one cell has never made a table.
  if (cells.isEmpty() || (cells.size() == 1 && cells.first().size() == 1))
    return;
  for (const QVariant& cell : cells.first()) {
    const QString text = cell.toString();
    QString key = text;
    // Keys must be unique: three headers "A" become "A", "A(1)" and "A(2)".
    for (int n = 1; table->hasColumn(key, 0); ++n)
      key = QStringLiteral("%1(%2)").arg(text).arg(n);
    table->addColumn(key, key, 0);
  }
  for (int r = 1; r < cells.size(); ++r) {
    XDataTableBuild::Row row;
    // Each row of cells goes once it is in the table: the two are never
    // held whole at the same time.
    const QVector<QVariant> values = std::move(cells[r]);
    for (int c = 0; c < values.size(); ++c)
      row.insert(c, XDataTableBuild::withoutTags(values.at(c).toString()));
    table->appendRow(row);
  }
}
