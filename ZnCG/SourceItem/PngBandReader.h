#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

// Reads the usual kind of PNG (8 bits a channel, RGB or RGBA, not
// interlaced, without palette, grey or transparency key) a band of rows at
// a time, as the pixels Qt's reader makes of it: RGB32 with an opaque
// filler, or straight ARGB32. A picture can so go into its texture without
// a decoded copy of the whole. Files of other kinds are not taken: Qt's
// reader reads those. Any thread; one reader per thread.
class PngBandReader {
 public:
  // Refers to file's bytes, which must outlive the reader.
  explicit PngBandReader(const QByteArray& file);
  ~PngBandReader();
  PngBandReader(const PngBandReader&) = delete;
  PngBandReader& operator=(const PngBandReader&) = delete;

  // False for a file of another kind or with a damaged header.
  bool Taken() const;
  QSize Size() const;
  QImage::Format Format() const;
  // Reads the next rows into band (of the picture's width and format), as
  // many as band has lines, fewer at the end: the number read, 0 after the
  // last row, -1 when the file is damaged.
  int ReadRows(QImage* band);

  struct State;

 private:
  std::unique_ptr<State> state_;
};
