#pragma once

#include <ZnCG/ZnCGNamespace.h>

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <functional>

// Turns the bytes of a downloaded cell picture into a picture, away from the
// GUI thread. The size a picture's header gives is checked against the
// engine's limit of a picture before any pixel is decoded, so that a small
// file that unpacks into a huge picture is refused; the others are decoded
// straight at the size the cell shows, where the format's reader can scale
// while it decodes. One picture is decoded at
// a time, which bounds the memory a burst of downloads can take.
class CellPictureReader : public QObject {
  Q_OBJECT

 public:
  static CellPictureReader* instance();
  ~CellPictureReader() override;

  // The picture, no larger than within (its aspect kept; any size for an
  // invalid within); null when the bytes are no picture, do not tell their
  // size, or exceed the bound. fault, when given, gets the verdict and, for
  // a picture over the bound, its declared size.
  static QImage decode(const QByteArray& data, const QSize& within,
                       ZnCG_NS::MediaFault* fault = nullptr);

  // Decodes on the reader's thread; done then runs on the GUI thread, unless
  // the reader goes first. GUI thread only.
  void read(const QByteArray& data, const QSize& within, std::function<void(QImage)> done);
  // Reads whose done has not run yet.
  int pending() const { return done_.size(); }

 private:
  CellPictureReader();
  void finish(quint64 id, const QImage& image);

  QThreadPool threads_;
  quint64 nextId_ = 0;
  QHash<quint64, std::function<void(QImage)>> done_;  // GUI thread only
};
