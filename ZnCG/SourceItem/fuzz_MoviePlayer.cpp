// Movie files come from anywhere. Whatever the demultiplexer opens goes the
// way a movie layer takes it: the player probes it and opens its program,
// shows the first frame, is sought while paused, plays a stretch of a range,
// changes program and converts what it shows to 32-bit pictures, at the
// frame's own size and at another; then it closes.
#include "SourceItem/MovieThread.h"

#include <platform/testsupport/FuzzApplication.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using MiniMoviePlayer::MoviePlayer;

namespace {

// Bounds every wait for the player's thread, so that an input that never
// shows a frame still ends quickly.
constexpr int kFrameWaitMs = 50;
// Pictures larger than this are copied into a smaller one only.
constexpr int kMaxPictureSide = 2048;

QString inputPath() {
  static const QString path =
      QDir::temp().filePath(QStringLiteral("fuzz_MoviePlayer.%1").arg(::getpid()));
  return path;
}

bool writeInput(const uint8_t* data, size_t size) {
  QFile file(inputPath());
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

// Copies frames until one newer than pos came, or the wait ran out.
void copyNewFrame(MoviePlayer& player, QImage& picture, qint64& pos) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < kFrameWaitMs) {
    const int copied = player.CopyFrame(picture, pos);
    if (copied == 1 || copied < 0)
      return;
    QThread::msleep(1);
  }
}

QSize pictureSize(const QSize& frame) {
  if (frame.width() <= 0 || frame.height() <= 0)
    return QSize(16, 16);
  return frame.boundedTo(QSize(kMaxPictureSide, kMaxPictureSide));
}

void play(MoviePlayer& player) {
  QImage picture(pictureSize(player.GetSize()), QImage::Format_ARGB32);
  QImage other(pictureSize(player.GetSize()) / 2 + QSize(1, 1), QImage::Format_ARGB32);
  if (picture.isNull() || other.isNull())
    std::abort();
  qint64 pos = -1;
  qint64 otherPos = -1;
  copyNewFrame(player, picture, pos);

  const qint64 duration = player.GetDuration();
  if (duration < 0 || player.GetTimeOut() < player.GetTimeIn())
    std::abort();
  player.SeekPaused(duration / 2);
  copyNewFrame(player, other, otherPos);
  player.SeekPaused(duration + 1000);
  copyNewFrame(player, picture, pos);

  player.SetTimeIn(duration / 4);
  player.SetTimeOut(duration / 2);
  if (player.GetTimeOut() <= player.GetTimeIn())
    std::abort();  // an empty range would never show a frame
  player.SetLoop(true);
  player.Play();
  copyNewFrame(player, picture, pos);
  copyNewFrame(player, other, otherPos);
  const int programs = player.GetProgramNames().size();
  if (programs > 1) {
    player.ChangeProgram((player.GetCurProgram() + 1) % programs);
    copyNewFrame(player, picture, pos);
  }
  player.Stop();
  player.SeekTo(0);
  copyNewFrame(player, picture, pos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZnTest::FuzzApplication();
  if (!writeInput(data, size))
    return 0;
  {
    MoviePlayer player;
    if (player.Open(inputPath(), 0))
      play(player);
    player.Close();
    if (player.isRunning())
      std::abort();  // the thread outlived its close
  }
  QFile::remove(inputPath());
  return 0;
}
