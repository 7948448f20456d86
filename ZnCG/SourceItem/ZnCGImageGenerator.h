#pragma once

#include "ZnCGNamespace.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class ZnWebEngineView;

// Turns the rows of a data layer into pictures, one row at a time, through
// the web text engine, on a thread of its own; the data layer's displays read
// the pictures that have arrived so far through the three views.
class ZnCGImageGenerator : public QThread {
  Q_OBJECT

 public:
  using Columns = std::vector<QStringList>;
  using Pictures = std::map<QString, ZnCG_NS::ImageInfo>;
  using EngineSource = std::function<ZnWebEngineView*()>;

  explicit ZnCGImageGenerator(EngineSource engine);
  ~ZnCGImageGenerator() override;

  void setImages(const Pictures& pictures);
  void startJob(const QString& rowTemplate, const Columns& columns, const QStringList& headers,
                int displayType, QSize imageSize, int rowCount, int alignment, const QString& cgId);
  void stopJob();

  // The strip of row images laid left to right (top to bottom): draws the
  // part inside source and leaves in source what lies past the strip's end.
  QImage composeHorizontal(QRect& source);
  QImage composeVertical(QRect& source);
  // The next table page of the window's size; null once the rows are shown
  // and loop is off.
  QImage nextPageImage(QRect window, bool loop);

  // The JSON text of one row as the page takes it.
  static QString rowJson(const QStringList& headers, const Columns& columns, int row,
                         const Pictures& pictures);
  // A feed's cell text as it may enter the row's HTML: one line, escaped by
  // ZnPageScript::htmlText.
  static QString cellText(const QString& cell);

  int rowImageCount();

  // Puts the pixels of from (a part of source) at at in target, replacing
  // what was there; both 32-bit ARGB. The parts of a strip never overlap, so
  // the views copy instead of blending.
  static void copyPixels(QImage& target, QPoint at, const QImage& source, QRect from);

 signals:
  void SignalStartPreview();

 protected:
  void run() override;

 private:
  struct Job {
    QString rowTemplate;
    Columns columns;
    QStringList headers;
    int displayType = 0;
    QSize imageSize;
    int rowCount = 0;
    int alignment = 0;
    QString cgId;
    ZnWebEngineView* engine = nullptr;
  };
  struct AnswerGate;

  void onRowImage(quint64 generation, QImage image);
  // Sends one row and waits for its answer; false when the job ended.
  bool renderRow(quint64 generation, const Job& job, const QString& rowData);
  bool isCurrent(quint64 generation) const;
  QImage compose(QRect& source, Qt::Orientation axis);

  EngineSource engineSource_;
  std::shared_ptr<AnswerGate> gate_;

  // Guards everything below.
  QMutex mutex_;
  QWaitCondition answered_;
  QList<QImage> rowImages_;
  std::shared_ptr<const Pictures> pictures_;
  int pageIndex_ = 0;
  bool started_ = false;
  int pageOffset_ = 0;
  Job job_;
  bool pending_ = true;
  // Stamped on every request: an answer of an earlier job is dropped.
  quint64 generation_ = 0;
};
