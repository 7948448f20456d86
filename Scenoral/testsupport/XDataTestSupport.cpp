/*
 * Lets a test put sources into the shared registry, run a request on one of them to its end and
 * read the resulting record back. Fetch hands the record's Url and uid to the fetcher with a
 * Recorder callback, then runs the event loop until that callback has counted a call. The text
 * helpers flatten a record into string lists that compare directly with expected ones. The picture
 * helpers build file bytes, one through QImage and one straight through zlib.
 */
#include "XDataTestSupport.h"

#include "core/ZnXDataRegistry.h"
#include "core/ZnConfig.h"
#include "http/CellPictureReader.h"
#include "http/HttpDownloadService.h"

#include <QBuffer>
#include <QImage>
#include <QStandardItemModel>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

#include <vector>

namespace ZnTest {

void SetConfig(const QString& key, const QString& value) {
  WriteConfigValue(ConfigFilePath(), QLatin1String(kConfigGroup), key, value);
}

STRU_XDATA_WIDGET_INFO* AddSource(const QString& name, const QString& url, int type) {
  return ZnXDataRegistry::instance()->AddXDataTable(name, url, type, QString(), QString());
}

void RemoveAllSources() {
  ZnXDataRegistry* sources = ZnXDataRegistry::instance();
  for (const QString& name : sources->GetXDataTableNames()) {
    // Looks the name up again after each removal, so several sources sharing one name all go.
    while (STRU_XDATA_WIDGET_INFO* info = sources->GetXDataTableByName(name))
      sources->RemoveXDataTable(info->uid);
  }
}

QVector<QStringList> CellTexts(const STRU_XDATA_WIDGET_INFO* record) {
  QVector<QStringList> rows;
  for (const auto& row : record->rows) {
    QStringList cells;
    // The columns set the width: a row with fewer cells is filled up with empty texts, and cells
    // beyond the last column are left out.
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

// The callback keeps the bare pointer, so the outcome has to outlive the request. Calls are
// counted rather than flagged, which lets a test notice a completion reported twice.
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
  // qWaitFor keeps processing events while it waits, which a completion delivered through the
  // event loop depends on. qFail marks the test as failed but does not leave this function.
  if (!QTest::qWaitFor([&outcome] { return outcome.calls > 0; }, 30000))
    QTest::qFail("the fetch never completed", __FILE__, __LINE__);
  return outcome;
}

bool PicturesSettled() {
  return HttpDownloadService::liveCount() == 0 && CellPictureReader::instance()->pending() == 0;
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

namespace {

// A PNG chunk is length, type, data and CRC. The length counts the data alone while the CRC covers
// type and data, so the empty IEND chunk has length 0 and takes 12 bytes.
void appendChunk(QByteArray* png, const char* type, const QByteArray& data) {
  uchar length[4];
  qToBigEndian(quint32(data.size()), length);
  png->append(reinterpret_cast<const char*>(length), 4);
  const QByteArray body = QByteArray(type, 4) + data;
  png->append(body);
  uchar crc[4];
  qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                             uInt(body.size()))),
               crc);
  png->append(reinterpret_cast<const char*>(crc), 4);
}

}  // namespace

QByteArray GreyPngBytes(int width, int height) {
  QByteArray header(13, '\0');
  qToBigEndian(quint32(width), header.data());
  qToBigEndian(quint32(height), header.data() + 4);
  header[8] = 8;  // bits per sample; colour type 0 (grey), no interlace
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::vector<Bytef> row(size_t(width) + 1, 0x80);
  row[0] = 0;  // no filter
  std::vector<Bytef> out(1 << 16);
  QByteArray pixels;
  // One pass more than there are rows: with height 2, passes 0 and 1 feed the same row again and
  // pass 2 feeds nothing but asks zlib to finish the stream.
  for (int y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = last ? nullptr : row.data();
    z.avail_in = last ? 0 : uInt(row.size());
    // A completely filled output buffer may mean that more output is pending, so deflate is called
    // again until it leaves room.
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      pixels.append(reinterpret_cast<const char*>(out.data()), int(out.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  appendChunk(&png, "IHDR", header);
  appendChunk(&png, "IDAT", pixels);
  appendChunk(&png, "IEND", QByteArray());
  return png;
}

}  // namespace ZnTest
