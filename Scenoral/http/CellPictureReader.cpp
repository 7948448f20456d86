/*
 * Decodes pictures on a single worker thread and hands each result back on the thread this object
 * lives in. read() files the callback under a number, the worker runs decode(), and a queued call
 * to finish() delivers the image. The callback table is touched only on the object's own thread,
 * so it needs no lock.
 */
#include "CellPictureReader.h"

#include <ZnCG/SourceItem/PictureLimit.h>
#include <platform/ProcessObject.h>

#include <QBuffer>
#include <QImageReader>
#include <QThread>

CellPictureReader* CellPictureReader::instance() {
  return ZnPlatform::ProcessObject<CellPictureReader>::Get([] { return new CellPictureReader; });
}

CellPictureReader::CellPictureReader() : QObject(nullptr) {
  threads_.setMaxThreadCount(1);
}

CellPictureReader::~CellPictureReader() {
  // A worker that ends now posts to this object, whose posted events go
  // with it.
  threads_.waitForDone();
}

QImage CellPictureReader::decode(const QByteArray& data, const QSize& within,
                                 ZnCG_NS::MediaFault* fault) {
  ZnCG_NS::MediaFault unused;
  ZnCG_NS::MediaFault& verdict = fault ? *fault : unused;
  verdict = ZnCG_NS::MediaFault();
  // Damaged is the verdict until proven otherwise, so a failed open reports it too.
  verdict.status = ZnCG_NS::MediaDamaged;
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly))
    return QImage();
  QImageReader reader(&buffer);
  // Judged from the header alone: no pixel is decoded yet.
  QSize size;
  verdict.status = PictureLimit().Check(reader, 1, &size);
  verdict.size = size;
  if (verdict.status != ZnCG_NS::MediaOk)
    return QImage();
  // Pictures are only shrunk: 4000x1000 within 200x200 becomes 200x50. Very flat ones would round
  // to a height of 0, hence the minimum of 1.
  if (within.isValid() && (size.width() > within.width() || size.height() > within.height()))
    reader.setScaledSize(size.scaled(within, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  const QImage image = reader.read();
  if (image.isNull())
    verdict.status = ZnCG_NS::MediaDamaged;
  return image;
}

void CellPictureReader::read(const QByteArray& data, const QSize& within,
                             std::function<void(QImage)> done) {
  Q_ASSERT(QThread::currentThread() == thread());
  const quint64 id = ++nextId_;
  done_.insert(id, std::move(done));
  threads_.start([this, id, data, within] {
    const QImage image = decode(data, within);
    QMetaObject::invokeMethod(
        this, [this, id, image] { finish(id, image); }, Qt::QueuedConnection);
  });
}

void CellPictureReader::finish(quint64 id, const QImage& image) {
  // The entry is removed before the call, so the callback runs once and may call read() again.
  const std::function<void(QImage)> done = done_.take(id);
  if (done)
    done(image);
}
