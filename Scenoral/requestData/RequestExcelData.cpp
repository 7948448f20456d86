#include "RequestExcelData.h"

#include "Dump/ZnLog.h"
#include "XDataTableBuild.h"
#include "ZnCGEditGlobalSetting.h"

bool RequestExcelData::splitLocator(const QString& locator, QString* path, QString* sheet) {
  const int mark = locator.lastIndexOf(QLatin1Char('?'));
  if (mark < 0)
    return false;
  *path = locator.left(mark);
  *sheet = locator.mid(mark + 1);
  return true;
}

void RequestExcelData::request(const QString& url, const QUuid& uid, XDataRequestDone done) {
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  STRU_XDATA_WIDGET_INFO* record = settings ? settings->GetXDataTable(uid) : nullptr;
  QString path;
  QString sheet;
  if (!record || !splitLocator(url, &path, &sheet)) {
    done(record, false);
    return;
  }
  QString error;
  ZnPlatform::SheetCells cells;
  const auto reader = ZnPlatform::WorkbookReader::open(path, &error);
  if (!reader || !reader->usedRange(sheet, &cells, &error)) {
    ZN_LOG("RequestExcelData::request, %s", error.toLocal8Bit().constData());
    done(record, false);
    return;
  }
  XDataTableBuild table;
  toTable(cells, &table);
  table.commit(record, nullptr);
  done(record, true);
}

void RequestExcelData::toTable(const ZnPlatform::SheetCells& cells, XDataTableBuild* table) {
  // A used range of one cell has never made a table.
  if (cells.isEmpty() || (cells.size() == 1 && cells.first().size() == 1))
    return;
  for (const QVariant& cell : cells.first()) {
    const QString text = cell.toString();
    QString key = text;
    for (int n = 1; table->hasColumn(key, 0); ++n)
      key = QStringLiteral("%1(%2)").arg(text).arg(n);
    table->addColumn(key, key, 0);
  }
  for (int r = 1; r < cells.size(); ++r) {
    XDataTableBuild::Row row;
    const QVector<QVariant>& values = cells.at(r);
    for (int c = 0; c < values.size(); ++c)
      row.insert(c, XDataTableBuild::withoutTags(values.at(c).toString()));
    table->appendRow(row);
  }
}
