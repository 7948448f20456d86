#include "XDataTestSupport.h"

#include "ZnCGEditGlobalSetting.h"
#include "ZnConfig.h"

#include <QBuffer>
#include <QImage>
#include <QStandardItemModel>
#include <QTest>

namespace ZnTest {

void SetConfig(const QString& key, const QString& value) {
  WriteConfigValue(ConfigFilePath(), QLatin1String(kConfigGroup), key, value);
}

STRU_XDATA_WIDGET_INFO* AddSource(const QString& name, const QString& url, int type) {
  return ZnCGEditGlobalSetting::instance()->AddXDataTable(name, url, type, QString(), QString());
}

void RemoveAllSources() {
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  for (const QString& name : settings->GetXDataTableNames()) {
    while (STRU_XDATA_WIDGET_INFO* info = settings->GetXDataTableByName(name))
      settings->RemoveXDataTable(info->uid);
  }
}

QVector<QStringList> CellTexts(const STRU_XDATA_WIDGET_INFO* record) {
  QVector<QStringList> rows;
  for (const auto& row : record->rows) {
    QStringList cells;
    for (int c = 0; c < record->columns.size(); ++c)
      cells.append(row.value(c));
    rows.append(cells);
  }
  return rows;
}

QStringList ColumnTitles(const STRU_XDATA_WIDGET_INFO* record) {
  QStringList titles;
  for (const auto& column : record->columns)
    titles.append(column.title);
  return titles;
}

QStringList ModelTitles(const STRU_XDATA_WIDGET_INFO* record) {
  QStringList titles;
  for (int r = 0; record->columnModel && r < record->columnModel->rowCount(); ++r)
    titles.append(record->columnModel->item(r)->text());
  return titles;
}

XDataRequestDone Recorder(FetchOutcome* outcome) {
  return [outcome](STRU_XDATA_WIDGET_INFO* record, bool ok) {
    ++outcome->calls;
    outcome->record = record;
    outcome->ok = ok;
  };
}

FetchOutcome Fetch(IRequest* fetcher, STRU_XDATA_WIDGET_INFO* record) {
  FetchOutcome outcome;
  fetcher->request(record->Url, record->uid, Recorder(&outcome));
  if (!QTest::qWaitFor([&outcome] { return outcome.calls > 0; }, 30000))
    QTest::qFail("the fetch never completed", __FILE__, __LINE__);
  return outcome;
}

QByteArray PictureBytes(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

}  // namespace ZnTest
