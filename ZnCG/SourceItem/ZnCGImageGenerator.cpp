/*
 * Renders table rows to images one by one through the web engine and serves the collected images
 * as strips or pages. startJob stores the job and starts the thread; run sends a row, sleeps on
 * answered_ and goes on once onRowImage has stored the answer. The caller, the worker and the
 * answering thread share the job, the images and the page position under mutex_. started_ stays
 * set after the last row, so stopJob has to come before a startJob that is to render from row 0
 * again.
 */
#include "ZnCGImageGenerator.h"

#include "ZnPageScript.h"
#include "ZnWebEngineView.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>

#include <cstring>

// Answers reach the generator through this gate, which the generator closes
// when it goes: an answer that arrives after its layer was deleted, on
// whatever thread that happened, finds the gate closed.
struct ZnCGImageGenerator::AnswerGate {
  QMutex mutex;
  ZnCGImageGenerator* owner = nullptr;

  // The gate stays locked for the whole delivery, so the destructor cannot finish while an answer
  // is still using the owner. SignalStartPreview also goes out under this lock: a directly
  // connected slot must not delete the generator.
  void deliver(quint64 generation, QImage image) {
    QMutexLocker lock(&mutex);
    if (owner)
      owner->onRowImage(generation, std::move(image));
  }
};

ZnCGImageGenerator::ZnCGImageGenerator(EngineSource engine)
    : engineSource_(std::move(engine)), gate_(std::make_shared<AnswerGate>()) {
  gate_->owner = this;
}

ZnCGImageGenerator::~ZnCGImageGenerator() {
  // The worker is joined first, while the members it uses still exist. An answer that slips in
  // before the gate closes is dropped because started_ is already false.
  stopJob();
  QMutexLocker lock(&gate_->mutex);
  gate_->owner = nullptr;
}

void ZnCGImageGenerator::setImages(const Pictures& pictures) {
  // The copy is made before locking and is never changed afterwards, so run can go on reading its
  // old snapshot while a new one is put in place.
  auto copy = std::make_shared<const Pictures>(pictures);
  QMutexLocker lock(&mutex_);
  pictures_ = std::move(copy);
}

void ZnCGImageGenerator::startJob(const QString& rowTemplate, const Columns& columns,
                                  const QStringList& headers, int displayType, QSize imageSize,
                                  int rowCount, int alignment, const QString& cgId) {
  // Resolved here: the generator's thread never reaches for engine settings.
  ZnWebEngineView* engine = engineSource_ ? engineSource_() : nullptr;
  {
    QMutexLocker lock(&mutex_);
    // Stored even while a job runs; run reads it again before its next row, and the images made so
    // far are kept.
    job_ = Job{rowTemplate, columns,   headers, displayType, imageSize,
               rowCount,    alignment, cgId,    engine};
    if (started_)
      return;
    rowImages_.clear();
    pageIndex_ = 0;
    pageOffset_ = 0;
    started_ = true;
    pending_ = true;
    // A new number makes answers still under way for an earlier job fail isCurrent.
    ++generation_;
  }
  start(QThread::InheritPriority);
}

void ZnCGImageGenerator::stopJob() {
  {
    QMutexLocker lock(&mutex_);
    // The flag changes and the wake-up goes out under the mutex renderRow waits with, so the
    // worker either sees the flag or is woken.
    started_ = false;
    pending_ = false;
    answered_.wakeAll();
  }
  quit();
  wait();
  QMutexLocker lock(&mutex_);
  // Cleared only after the join, when the worker can no longer send a row.
  rowImages_.clear();
  pageIndex_ = 0;
  pageOffset_ = 0;
}

int ZnCGImageGenerator::rowImageCount() {
  QMutexLocker lock(&mutex_);
  return rowImages_.size();
}

// Caller holds the mutex.
bool ZnCGImageGenerator::isCurrent(quint64 generation) const {
  return started_ && generation == generation_;
}

// ---- the thread ----

void ZnCGImageGenerator::run() {
  quint64 generation = 0;
  Job job;
  {
    QMutexLocker lock(&mutex_);
    generation = generation_;
    job = job_;
  }
  // A format without columns is rendered once, as it is.
  if (job.columns.empty()) {
    renderRow(generation, job, QString());
    return;
  }
  std::shared_ptr<const Pictures> pictures;
  // The end is tested against the latest job: if rowCount drops from 5 to 3 while row 3 is being
  // rendered, the loop ends at row 4.
  for (int row = 0;; ++row) {
    {
      QMutexLocker lock(&mutex_);
      if (!isCurrent(generation))
        return;
      // A job stored while this one runs is taken from the next row on.
      job = job_;
      pictures = pictures_;
    }
    if (row >= job.rowCount)
      return;
    const QString data = rowJson(job.headers, job.columns, row, pictures ? *pictures : Pictures());
    if (!renderRow(generation, job, data))
      return;
  }
}

bool ZnCGImageGenerator::renderRow(quint64 generation, const Job& job, const QString& rowData) {
  {
    QMutexLocker lock(&mutex_);
    if (!isCurrent(generation) || !job.engine)
      return false;
    // Set before the request goes out, because the answer may arrive before getPixmaps returns;
    // set later, it would wipe out that answer and the wait would not end.
    pending_ = true;
  }
  // The callback holds the gate rather than this, so it may outlive the generator.
  std::shared_ptr<AnswerGate> gate = gate_;
  job.engine->getPixmaps(
      job.rowTemplate, rowData, job.displayType, job.imageSize.width(), job.imageSize.height(), 0,
      job.alignment,
      [gate, generation](QImage image) { gate->deliver(generation, std::move(image)); }, job.cgId);
  // An answer that never comes keeps this wait until the job is stopped.
  QMutexLocker lock(&mutex_);
  // The loop tests again after each wake-up, since a condition may wake without cause and stopJob
  // wakes it without an answer.
  while (pending_ && isCurrent(generation))
    answered_.wait(&mutex_);
  return isCurrent(generation);
}

void ZnCGImageGenerator::onRowImage(quint64 generation, QImage image) {
  bool first = false;
  {
    QMutexLocker lock(&mutex_);
    if (!isCurrent(generation))
      return;
    // Held in the views' format, so that no frame has to convert it.
    if (!image.isNull() && image.format() != QImage::Format_ARGB32)
      image = image.convertToFormat(QImage::Format_ARGB32);
    // A null image is stored too: the row counts as answered and the worker moves on to the next
    // one.
    rowImages_.append(std::move(image));
    pending_ = false;
    answered_.wakeAll();
    first = rowImages_.size() == 1;
  }
  // Emitted after mutex_ is released, so a directly connected slot can call the views.
  if (first)
    emit SignalStartPreview();
}

// ---- the row ----

QString ZnCGImageGenerator::cellText(const QString& cell) {
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n|\n\r|\t"));
  QString text = cell;
  // Nothing takes the place of a break: "a", tab, "b" becomes "ab".
  text.remove(breaks);
  // The page shows the row as HTML: markup from a feed must stay text.
  return ZnPageScript::htmlText(text);
}

// Text goes under the title wrapped in ##, while pictures and empty cells go under the bare title:
// title Team with cell A gives "##Team##": "A". Of two columns that produce the same key, the
// later one wins.
QString ZnCGImageGenerator::rowJson(const QStringList& headers, const Columns& columns, int row,
                                    const Pictures& pictures) {
  static const QString kPictureUrl = QStringLiteral("data:image/png;base64,");
  QJsonObject object;
  // Headers without a column and columns without a header are left out.
  const int count = qMin(headers.size(), int(columns.size()));
  for (int c = 0; c < count; ++c) {
    const QString& title = headers.at(c);
    // A column shorter than the others yields an empty string here instead of an index error.
    const QString cell = columns[size_t(c)].value(row);
    if (cell.isEmpty()) {
      object.insert(title, QString());
      continue;
    }
    // Looked up with the raw cell, before cellText could alter the key.
    const auto picture = pictures.find(cell);
    if (picture != pictures.end()) {
      const QString& data = picture->second.data;
      object.insert(title, data.isEmpty() ? QString() : kPictureUrl + data);
      continue;
    }
    object.insert(QStringLiteral("##%1##").arg(title), cellText(cell));
  }
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// ---- views ----

QImage ZnCGImageGenerator::composeHorizontal(QRect& source) {
  return compose(source, Qt::Horizontal);
}

QImage ZnCGImageGenerator::composeVertical(QRect& source) {
  return compose(source, Qt::Vertical);
}

QImage ZnCGImageGenerator::compose(QRect& source, Qt::Orientation axis) {
  if (!source.isValid())
    return QImage();
  QList<QImage> images;
  {
    QMutexLocker lock(&mutex_);
    // The snapshot lets new rows arrive during drawing without changing this strip.
    images = rowImages_;  // shared, not copied
  }
  QImage out(source.size(), QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  const bool across = axis == Qt::Horizontal;
  int at = 0;    // where the current image starts along the strip
  int dest = 0;  // where the next part goes in the output
  for (const QImage& image : qAsConst(images)) {
    // A fully served source has shrunk to length 0, which QRect counts as invalid.
    if (!source.isValid())
      break;
    // A null answer has no length: it takes no place in the strip.
    if (image.isNull())
      continue;
    const QRect place = across ? QRect(at, 0, image.width(), image.height())
                               : QRect(0, at, image.width(), image.height());
    at += across ? image.width() : image.height();
    if (!place.contains(source.topLeft()))
      continue;
    if (across) {
      // right() is the last column inside, hence the + 1. With two images 100 wide and a source at
      // x 150, width 100, the first is skipped and the second gives min(200 - 150, 100) = 50
      // columns, taken from its column 50. The source is left at x 200 with width 50 for the
      // caller.
      const int width = qMin(place.right() + 1 - source.left(), source.width());
      copyPixels(out, QPoint(dest, 0), image,
                 QRect(source.left() - place.left(), 0, width, image.height()));
      source.setLeft(source.left() + width);
      dest += width;
    } else {
      const int height = qMin(place.bottom() + 1 - source.top(), source.height());
      copyPixels(out, QPoint(0, dest), image,
                 QRect(source.left(), source.top() - place.top(), source.width(), height));
      source.setTop(source.top() + height);
      dest += height;
    }
  }
  return out;
}

QImage ZnCGImageGenerator::nextPageImage(QRect window, bool loop) {
  if (window.width() <= 0)
    return QImage();
  QImage current;
  int offset = 0;
  {
    QMutexLocker lock(&mutex_);
    if (rowImages_.isEmpty())
      return QImage();
    if (pageIndex_ >= rowImages_.size()) {
      // The index stays past the end, so a row that arrives later is served by the next call.
      if (!loop)
        return QImage();
      pageIndex_ = 0;
      pageOffset_ = 0;
    }
    current = rowImages_.at(pageIndex_);
    offset = pageOffset_;
    // A row 250 high in a window of 100 gives pages at offsets 0, 100 and 200; the last has 50
    // lines left, so the next call moves on to the following row.
    if (current.height() - offset > window.height()) {
      pageOffset_ += window.height();  // the same row goes on on the next page
    } else {
      pageOffset_ = 0;
      ++pageIndex_;
      if (loop && pageIndex_ >= rowImages_.size())
        pageIndex_ = 0;
    }
  }
  QImage out(window.size(), QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  // The part may be taller or wider than the page; copyPixels clips it, and what the row does not
  // cover stays transparent.
  copyPixels(out, QPoint(0, 0), current,
             QRect(0, offset, current.width(), current.height() - offset));
  return out;
}

void ZnCGImageGenerator::copyPixels(QImage& target, QPoint at, const QImage& source, QRect from) {
  if (target.isNull() || source.isNull())
    return;
  if (target.format() != QImage::Format_ARGB32) {
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(at, source, from);
    return;
  }
  if (source.format() != QImage::Format_ARGB32) {
    // The converted source has the required format, so this recursion goes one level deep.
    copyPixels(target, at, source.convertToFormat(QImage::Format_ARGB32), from);
    return;
  }
  // Source coordinates plus shift give target coordinates; clipped to both.
  const QPoint shift = at - from.topLeft();
  // For a part starting at x 50 that goes to x 0, shift is -50; the clipped rectangle is in target
  // coordinates, and taking shift off again gives the source column 50. Without the clipping,
  // memcpy could run past a scan line.
  const QRect placed = from.intersected(source.rect()).translated(shift).intersected(target.rect());
  if (placed.isEmpty())
    return;
  const QPoint origin = placed.topLeft() - shift;
  const size_t bytes = size_t(placed.width()) * sizeof(QRgb);
  for (int y = 0; y < placed.height(); ++y) {
    std::memcpy(target.scanLine(placed.top() + y) + size_t(placed.left()) * sizeof(QRgb),
                source.constScanLine(origin.y() + y) + size_t(origin.x()) * sizeof(QRgb), bytes);
  }
}
