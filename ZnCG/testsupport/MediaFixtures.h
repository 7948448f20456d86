#pragma once

// Media fixtures made by the tests themselves with the ffmpeg program:
// clips and animations whose frame i has a colour of its own, so that a
// decoded picture tells which frame it is, and damaged copies of files.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSize>
#include <QStringList>

namespace ZnCGTest {

// Hues far enough apart to survive lossy 4:2:0 coding and a GIF palette.
inline QColor frameColour(int index, int count) {
  return QColor::fromHsv((index * 360 / qMax(1, count)) % 360, 255, 255);
}

// Index of the frame colour nearest to c; -1 for a null picture.
inline int frameOf(const QImage& picture, int count) {
  if (picture.isNull())
    return -1;
  const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
  int best = -1;
  int bestDistance = INT_MAX;
  for (int i = 0; i < count; ++i) {
    const QColor f = frameColour(i, count);
    const int d = qAbs(f.red() - c.red()) + qAbs(f.green() - c.green()) + qAbs(f.blue() - c.blue());
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// Raw BGRA frames of the frame colours, for ffmpeg's standard input.
inline QByteArray colourFrames(int count, const QSize& size) {
  QByteArray raw;
  for (int i = 0; i < count; ++i) {
    QImage frame(size, QImage::Format_ARGB32);
    frame.fill(frameColour(i, count));
    raw.append(reinterpret_cast<const char*>(frame.constBits()), int(frame.sizeInBytes()));
  }
  return raw;
}

// ffmpeg's input options for colourFrames on its standard input.
inline QStringList rawInput(const QSize& size, int fps) {
  return {"-f",       "rawvideo",
          "-pix_fmt", "bgra",
          "-s",       QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
          "-r",       QString::number(fps),
          "-i",       "-"};
}

// Runs ffmpeg quietly with input fed on its standard input; true when it
// made its output.
inline bool runFfmpeg(const QStringList& args, const QByteArray& input = QByteArray()) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
  if (!ffmpeg.waitForStarted(-1))
    return false;
  if (!input.isEmpty())
    ffmpeg.write(input);
  ffmpeg.closeWriteChannel();
  ffmpeg.waitForFinished(-1);
  if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
    qWarning("ffmpeg failed: %s", ffmpeg.readAllStandardError().constData());
    return false;
  }
  return true;
}

// A clip of count frames at fps, frame i in frameColour(i, count).
inline bool makeColourClip(const QString& path, int count, int fps, const QSize& size,
                           const QStringList& codecArgs, const QStringList& extraInputs = {}) {
  return runFfmpeg(rawInput(size, fps) + extraInputs + codecArgs + QStringList{path},
                   colourFrames(count, size));
}

inline QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Damaged copies of a file: cut short at several lengths, and with bytes
// overwritten at seeded random places (the same copies on every run).
inline QList<QByteArray> damagedCopies(const QByteArray& bytes, int flippedCopies = 8) {
  QList<QByteArray> out;
  for (int percent : {1, 10, 50, 90})
    out << bytes.left(int(qint64(bytes.size()) * percent / 100));
  QRandomGenerator random(20240611);
  for (int copy = 0; copy < flippedCopies && !bytes.isEmpty(); ++copy) {
    QByteArray damaged = bytes;
    const int flips = 1 + copy * 4;
    for (int i = 0; i < flips; ++i)
      damaged[int(random.bounded(damaged.size()))] = char(random.bounded(256));
    out << damaged;
  }
  return out;
}

}  // namespace ZnCGTest
