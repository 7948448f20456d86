#include "SourceItem/MovieThread.h"
#include "ZnCGGlobalSetting.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/TransportStreamFixture.h"

#include <platform/testsupport/TestAppDir.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

using MiniMoviePlayer::MoviePlayer;
using ZnCGTest::frameOf;

namespace {

constexpr int kFrames = 50;  // 2 s at 25 fps
const QSize kSize(64, 48);
// Generous: only a hang or a lost frame runs into it.
constexpr int kPatienceMs = 30000;

QByteArray engineLog() {
  QByteArray log;
  const QDir dir(qEnvironmentVariable("ZNCG_APP_DIR") + "/log");
  for (const QFileInfo& info : dir.entryInfoList({"ZnCG_DLL.*WARNING*"}, QDir::Files))
    log += ZnCGTest::readAll(info.filePath());
  return log;
}

// Polls until done() holds, calling step() in between; false on a hang.
bool pollUntil(const std::function<bool()>& done, const std::function<void()>& step = {}) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > kPatienceMs)
      return false;
    if (step)
      step();
    QTest::qWait(2);
  }
  return true;
}

// The program and frame of each new picture the player shows, and how long
// it took to come.
struct ProgramFrameReader {
  ProgramFrameReader(MoviePlayer& p, const ZnCGTest::TransportStreamSpec& s) : player(p), spec(s) {}
  MoviePlayer& player;
  const ZnCGTest::TransportStreamSpec& spec;
  QImage picture{spec.size, QImage::Format_ARGB32};
  qint64 pos = -1;
  QList<QPair<int, int>> seen;  // program, frame
  qint64 lastWaitMs = 0;

  // Waits for the next new picture; false on a hang.
  bool waitForNew() {
    QElapsedTimer timer;
    timer.start();
    const int before = seen.size();
    const bool shown = pollUntil([&] { return seen.size() > before; },
                                 [&] {
                                   if (player.CopyFrame(picture, pos) != 1)
                                     return;
                                   const auto f = ZnCGTest::programFrameOf(picture, spec.programs,
                                                                           spec.frames);
                                   seen << qMakePair(f.program, f.index);
                                 });
    lastWaitMs = timer.elapsed();
    return shown;
  }
};

// The frame index of the player's picture once a new one is shown.
struct FrameReader {
  explicit FrameReader(MoviePlayer& p, int count = kFrames) : player(p), frames(count) {}
  MoviePlayer& player;
  int frames;
  QImage picture{kSize, QImage::Format_ARGB32};
  qint64 pos = -1;
  QList<int> seen;

  // 1 when a new frame was copied.
  int poll() {
    const int r = player.CopyFrame(picture, pos);
    if (r == 1)
      seen << frameOf(picture, frames);
    return r;
  }
  // Waits for a newly shown frame with that index.
  bool waitFor(int index) {
    const int before = seen.size();
    return pollUntil([&] { return seen.size() > before && seen.last() == index; }, [&] { poll(); });
  }
  // Waits for any newly shown frame.
  bool waitForNew() {
    const int before = seen.size();
    return pollUntil([&] { return seen.size() > before; }, [&] { poll(); });
  }
};

}  // namespace

class tst_MovieThread : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void opensMedia_data();
  void opensMedia();
  void silentClipLogsOnce();
  void showsTheFirstFrameAndWaits();
  void seekPausedIsFrameExact_data();
  void seekPausedIsFrameExact();
  void rangeClamps();
  void playsWithinTheRange_data();
  void playsWithinTheRange();
  void stopPausesAndPlayResumes();
  void playBeforeAnyFrameStartsAtTheInPoint();
  void programsOfATransportStream();
  void transportStreamsSeekInTheirOwnTime_data();
  void transportStreamsSeekInTheirOwnTime();
  void unopenableFiles_data();
  void unopenableFiles();
  void mediaWithoutDurationOrRate();
  void fileDeletedWhilePlaying();
  void closeEndsAPlayingThread();
  void damagedMediaReplay();
  void uncompressedPicturesEitherWayUp_data();
  void uncompressedPicturesEitherWayUp();

 private:
  QString path(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
};

void tst_MovieThread::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().SetCGFps(25);
  QVERIFY(dir_.isValid());
  // Near lossless, with reordered frames; flat frames keep their colours.
  const QStringList h264 = {
      "-c:v", "libx264", "-qp",      "4",      "-x264-params", "bframes=2:b-adapt=0",
      "-g",   "12",      "-pix_fmt", "yuv420p"};
  QVERIFY(ZnCGTest::makeColourClip(path("clip.mp4"), kFrames, 25, kSize, h264));
  QVERIFY(ZnCGTest::makeColourClip(
      path("audio.mp4"), kFrames, 25, kSize,
      {"-c:v", "libx264", "-qp", "0", "-bf", "0", "-pix_fmt", "yuv420p", "-c:a", "aac",
       "-shortest"},
      {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2"}));
  // Program 1 shows the colours, program 2 stays white.
  QVERIFY(ZnCGTest::makeColourClip(path("programs.ts"), kFrames, 25, kSize,
                                   {"-map", "0:v", "-map", "1:v", "-c:v", "mpeg2video", "-q:v", "1",
                                    "-program", "program_num=1:title=News:st=0", "-program",
                                    "program_num=2:title=Sport:st=1", "-f", "mpegts"},
                                   {"-f", "lavfi", "-i", "color=c=white:s=64x48:r=25:d=2"}));
  QVERIFY(ZnCGTest::runFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=25", "-frames:v", "1",
                               "-c:v", "mpeg2video", path("one.ts")}));
  QVERIFY(ZnCGTest::runFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=25:d=1", "-c:v", "mjpeg",
                               "-f", "mjpeg", path("raw.mjpeg")}));
}

void tst_MovieThread::opensMedia_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<qint64>("duration");
  QTest::addColumn<int>("fps");
  QTest::addColumn<QStringList>("programs");
  QTest::addColumn<bool>("reordered");
  QTest::newRow("silent clip") << "clip.mp4" << qint64(2000) << 25 << QStringList{""} << true;
  QTest::newRow("clip with audio") << "audio.mp4" << qint64(2000) << 25 << QStringList{""} << false;
  QTest::newRow("transport stream") << "programs.ts" << qint64(2000) << 25
                                    << QStringList{"News[FFmpeg]", "Sport[FFmpeg]"} << true;
}

void tst_MovieThread::opensMedia() {
  QFETCH(QString, file);
  QFETCH(qint64, duration);
  QFETCH(int, fps);
  QFETCH(QStringList, programs);
  QFETCH(bool, reordered);
  MoviePlayer player;
  QCOMPARE(player.GetDuration(), qint64(0));
  QVERIFY(player.Open(path(file), 0));
  QVERIFY(player.isRunning());
  // Audio may run a few ms past the last frame.
  QVERIFY2(qAbs(player.GetDuration() - duration) < 50,
           qPrintable(QString::number(player.GetDuration())));
  QCOMPARE(player.GetFps(), fps);
  QCOMPARE(player.GetSize(), kSize);
  QCOMPARE(player.GetProgramNames().toList(), programs);
  QCOMPARE(player.GetCurProgram(), 0);
  QCOMPARE(player.HasBFrame(), reordered);
  QCOMPARE(player.GetTimeIn(), qint64(0));
  QCOMPARE(player.GetTimeOut(), player.GetDuration());
  QVERIFY(player.IsLoop());
  QVERIFY(!player.IsPlaying());
}

void tst_MovieThread::silentClipLogsOnce() {
  const QByteArray warning = "the file dont have audio channel!";
  const int before = engineLog().count(warning);
  {
    MoviePlayer player;
    QVERIFY(player.Open(path("audio.mp4"), 0));
  }
  QCOMPARE(engineLog().count(warning), before);
  {
    MoviePlayer player;
    QVERIFY(player.Open(path("clip.mp4"), 0));
  }
  QCOMPARE(engineLog().count(warning), before + 1);
}

void tst_MovieThread::showsTheFirstFrameAndWaits() {
  MoviePlayer player;
  QImage picture(kSize, QImage::Format_ARGB32);
  qint64 pos = -1;
  QCOMPARE(player.CopyFrame(picture, pos), 0);
  QVERIFY(player.Open(path("clip.mp4"), 0));
  QVERIFY(pollUntil([&] { return player.CopyFrame(picture, pos) == 1; }));
  QCOMPARE(frameOf(picture, kFrames), 0);
  // Paused on it: the same frame is reported unchanged.
  QTest::qWait(100);
  QCOMPARE(player.CopyFrame(picture, pos), 2);

  player.FreeLastFrame();
  QCOMPARE(player.CopyFrame(picture, pos), 0);
  // A picture of another size gets the rows and columns that fit.
  QImage small(QSize(10, 5), QImage::Format_ARGB32);
  player.SeekPaused(400);
  qint64 smallPos = -1;
  QVERIFY(pollUntil([&] { return player.CopyFrame(small, smallPos) == 1; }));
  QCOMPARE(frameOf(small, kFrames), 10);
}

void tst_MovieThread::seekPausedIsFrameExact_data() {
  QTest::addColumn<QList<qint64>>("targets");
  QTest::addColumn<QList<int>>("frames");
  QTest::newRow("on frames") << QList<qint64>{400, 40, 1960} << QList<int>{10, 1, 49};
  QTest::newRow("between frames: the next one") << QList<qint64>{41, 799} << QList<int>{2, 20};
  QTest::newRow("backwards over key frames")
      << QList<qint64>{1500, 1000, 480, 0} << QList<int>{38, 25, 12, 0};
  QTest::newRow("before the start") << QList<qint64>{800, -100} << QList<int>{20, 0};
  QTest::newRow("beyond every frame: the last") << QList<qint64>{1990, 5000} << QList<int>{49, 49};
}

void tst_MovieThread::seekPausedIsFrameExact() {
  QFETCH(QList<qint64>, targets);
  QFETCH(QList<int>, frames);
  MoviePlayer player;
  QVERIFY(player.Open(path("clip.mp4"), 0));
  FrameReader reader(player);
  QVERIFY(reader.waitFor(0));
  for (int i = 0; i < targets.size(); ++i) {
    player.SeekPaused(targets[i]);
    const bool shown = reader.waitFor(frames[i]);
    QStringList text;
    for (int f : qAsConst(reader.seen))
      text << QString::number(f);
    QVERIFY2(shown,
             qPrintable(QStringLiteral("target %1, seen %2").arg(targets[i]).arg(text.join(' '))));
  }
  QTest::qWait(100);
  QCOMPARE(reader.poll(), 2);  // paused again
  QVERIFY(!player.IsPlaying());
}

void tst_MovieThread::rangeClamps() {
  MoviePlayer player;
  player.SetTimeIn(500);  // before a file is open: ignored
  player.SetTimeOut(900);
  QCOMPARE(player.GetTimeIn(), qint64(0));
  QCOMPARE(player.GetTimeOut(), std::numeric_limits<qint64>::min());

  QVERIFY(player.Open(path("clip.mp4"), 0));
  player.SetTimeOut(1000);
  player.SetTimeIn(1500);  // beyond the out-point: one frame of range
  QCOMPARE(player.GetTimeIn(), qint64(960));
  player.SetTimeIn(-20);
  QCOMPARE(player.GetTimeIn(), qint64(0));
  player.SetTimeIn(400);
  player.SetTimeOut(100);  // below the in-point: one frame
  QCOMPARE(player.GetTimeOut(), qint64(440));
  player.SetTimeOut(99999);  // stops at the duration
  QCOMPARE(player.GetTimeOut(), qint64(2000));
}

void tst_MovieThread::playsWithinTheRange_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<bool>("loop");
  QTest::newRow("looping") << "clip.mp4" << true;
  QTest::newRow("once") << "clip.mp4" << false;
  QTest::newRow("looping with audio") << "audio.mp4" << true;
}

// Playback may show a frame late on a loaded machine but never one outside
// the range; with loop it starts over at the in-point, without it pauses on
// the last frame of the range.
void tst_MovieThread::playsWithinTheRange() {
  QFETCH(QString, file);
  QFETCH(bool, loop);
  MoviePlayer player;
  QVERIFY(player.Open(path(file), 0));
  FrameReader reader(player);
  QVERIFY(reader.waitFor(0));
  player.SetLoop(loop);
  player.SetTimeIn(400);
  player.SetTimeOut(800);  // frames 10 to 20
  reader.seen.clear();
  player.Play();  // the shown frame lies outside: playback starts at the in-point
  QVERIFY(player.IsPlaying());
  const auto wrapped = [&] {
    const int last = reader.seen.lastIndexOf(20);
    return last >= 0 && reader.seen.indexOf(10, last) > last;
  };
  QVERIFY(pollUntil([&] { return loop ? wrapped() : reader.seen.contains(20); },
                    [&] { reader.poll(); }));
  for (int frame : qAsConst(reader.seen))
    QVERIFY2(frame >= 10 && frame <= 20, qPrintable(QString::number(frame)));
  if (!loop) {
    QTest::qWait(200);
    QCOMPARE(reader.poll(), 2);
    QCOMPARE(reader.seen.last(), 20);
  }
  player.Stop();
  QVERIFY(!player.IsPlaying());
}

void tst_MovieThread::stopPausesAndPlayResumes() {
  MoviePlayer player;
  QVERIFY(player.Open(path("clip.mp4"), 0));
  FrameReader reader(player);
  QVERIFY(reader.waitFor(0));
  player.Play();
  QVERIFY(pollUntil([&] { return !reader.seen.isEmpty() && reader.seen.last() >= 5; },
                    [&] { reader.poll(); }));
  player.Stop();
  reader.poll();
  const int stoppedAt = reader.seen.last();
  QTest::qWait(150);
  reader.poll();
  QVERIFY(reader.seen.last() <= stoppedAt + 1);  // at most the frame being shown
  const int held = reader.seen.last();
  // Play again goes on from the frame inside the range.
  player.Play();
  QVERIFY(pollUntil([&] { return reader.seen.last() > held; }, [&] { reader.poll(); }));
  QVERIFY(reader.seen.last() < held + 25);
}

// Asked to play while a seek outside the range is still pending and no
// frame was shown yet, the player starts at the in-point.
void tst_MovieThread::playBeforeAnyFrameStartsAtTheInPoint() {
  MoviePlayer player;
  QVERIFY(player.Open(path("clip.mp4"), 0));
  player.SetLoop(false);
  player.SetTimeIn(400);
  player.SetTimeOut(800);
  player.SeekPaused(1200);
  player.Play();
  FrameReader reader(player);
  QVERIFY(reader.waitFor(20));
  for (int frame : qAsConst(reader.seen))
    QVERIFY2(frame >= 10 && frame <= 20, qPrintable(QString::number(frame)));
}

void tst_MovieThread::programsOfATransportStream() {
  MoviePlayer player;
  QVERIFY(player.Open(path("programs.ts"), 0));
  FrameReader reader(player);
  QVERIFY(reader.waitFor(0));
  // A transport stream is sought by time, not to a key frame before it: the
  // first whole frame at or after the target is shown.
  player.SeekPaused(400);
  QVERIFY(reader.waitForNew());
  QVERIFY(reader.seen.last() >= 10);

  player.ChangeProgram(0);  // the current one: nothing
  player.ChangeProgram(2);  // no such entry
  QCOMPARE(player.GetCurProgram(), 0);
  player.ChangeProgram(1);
  // Paused: one frame of the new program at the same place.
  QVERIFY(pollUntil([&] { return player.GetCurProgram() == 1 && reader.poll() == 1; }));
  const QColor c = reader.picture.pixelColor(32, 24);
  QVERIFY2(c.red() > 240 && c.green() > 240 && c.blue() > 240, qPrintable(c.name()));
}

void tst_MovieThread::transportStreamsSeekInTheirOwnTime_data() {
  QTest::addColumn<int>("codec");
  QTest::newRow("MPEG-2") << int(AV_CODEC_ID_MPEG2VIDEO);
  if (avcodec_find_encoder(AV_CODEC_ID_H264))
    QTest::newRow("H.264") << int(AV_CODEC_ID_H264);
}

void tst_MovieThread::transportStreamsSeekInTheirOwnTime() {
  QFETCH(int, codec);
  // Two programs, time stamps from 1.44 s, a key frame every 12 frames.
  ZnCGTest::TransportStreamSpec spec;
  spec.codec = AVCodecID(codec);
  const QString file = path(QStringLiteral("seek_%1.ts").arg(codec));
  QVERIFY(ZnCGTest::writeTransportStream(file, spec));
  MoviePlayer player;
  QVERIFY(player.Open(file, 0));
  QCOMPARE(player.GetProgramNames(), (QVector<QString>{"P1[Test]", "P2[Test]"}));
  QCOMPARE(player.GetDuration(), qint64(2000));
  ProgramFrameReader reader(player, spec);
  QVERIFY(reader.waitForNew());
  QCOMPARE(reader.seen.last(), qMakePair(0, 0));
  // Shown at once: a 64 x 48 picture decodes in no time; a seek that misses
  // its key frame shows nothing for seconds, or never. Empty when right.
  constexpr qint64 kPromptMs = 1500;
  const auto nextShown = [&](int program, int frame) -> QString {
    if (!reader.waitForNew())
      return QStringLiteral("nothing shown");
    const QPair<int, int> shown = reader.seen.last();
    if (shown != qMakePair(program, frame) || reader.lastWaitMs >= kPromptMs)
      return QStringLiteral("frame %1 of program %2 after %3 ms")
          .arg(shown.second)
          .arg(shown.first)
          .arg(reader.lastWaitMs);
    return QString();
  };
  const auto check = [](const QString& step, const QString& wrong) {
    return wrong.isEmpty() ? QString() : step + QStringLiteral(": ") + wrong;
  };
  // The first frame at or after each target, near the end too.
  const QList<QPair<qint64, int>> seeks{{400, 10}, {1201, 31}, {1900, 48}, {0, 0}, {1960, 49}};
  for (const auto& seek : seeks) {
    player.SeekPaused(seek.first);
    const QString wrong = check(QStringLiteral("seek to %1").arg(seek.first), nextShown(0, seek.second));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }
  // Played from there: the range ends at once and starts over.
  player.Play();
  QString wrong = check(QStringLiteral("play"), nextShown(0, 0));
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  player.Stop();
  // The other program, at the same place.
  player.SeekPaused(1500);
  wrong = check(QStringLiteral("seek to 1500"), nextShown(0, 38));
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  player.ChangeProgram(1);
  wrong = check(QStringLiteral("program change"), nextShown(1, 38));
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  QCOMPARE(player.GetCurProgram(), 1);
  player.SeekPaused(1960);
  wrong = check(QStringLiteral("seek to 1960 in the other program"), nextShown(1, 49));
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_MovieThread::unopenableFiles_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("exists");
  const QByteArray clip = ZnCGTest::readAll(path("clip.mp4"));
  QTest::newRow("missing file") << QByteArray() << false;
  QTest::newRow("empty file") << QByteArray() << true;
  QTest::newRow("not media") << QByteArray("plain words, nothing else\n").repeated(40) << true;
  QTest::newRow("cut to its first bytes") << clip.left(64) << true;
}

void tst_MovieThread::unopenableFiles() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, exists);
  const QString file =
      path(QStringLiteral("bad_%1.mp4").arg(QTest::currentDataTag()).replace(' ', '_'));
  if (exists)
    QVERIFY(ZnCGTest::writeAll(file, bytes));
  const int before = engineLog().count("open movie file failed!");
  MoviePlayer player;
  QVERIFY(!player.Open(file, 0));
  QVERIFY(!player.isRunning());
  QCOMPARE(engineLog().count("open movie file failed!"), before + 1);
  QCOMPARE(player.GetDuration(), qint64(0));
  QVERIFY(player.GetProgramNames().isEmpty());
  QCOMPARE(player.GetCurProgram(), -1);
  QVERIFY(!player.HasBFrame());
  QImage picture(kSize, QImage::Format_ARGB32);
  qint64 pos = -1;
  QCOMPARE(player.CopyFrame(picture, pos), 0);
  player.SeekPaused(100);
  player.Play();
  // A failed open may be followed by a good one.
  QVERIFY(player.Open(path("clip.mp4"), 0));
  QVERIFY(pollUntil([&] { return player.CopyFrame(picture, pos) == 1; }));
}

// Streams that name no duration or average rate still open, show a frame
// and keep their range sane.
void tst_MovieThread::mediaWithoutDurationOrRate() {
  for (const QString& file : {QStringLiteral("one.ts"), QStringLiteral("raw.mjpeg")}) {
    MoviePlayer player;
    QVERIFY2(player.Open(path(file), 0), qPrintable(file));
    QVERIFY(player.GetFps() > 0);
    QVERIFY(player.GetDuration() >= 0);
    QVERIFY(player.GetTimeOut() >= 0);
    QImage picture(kSize, QImage::Format_ARGB32);
    qint64 pos = -1;
    QVERIFY(pollUntil([&] { return player.CopyFrame(picture, pos) == 1; }));
    QVERIFY(picture.pixelColor(32, 24).red() > 240);
    player.SetTimeIn(100);
    player.SetTimeOut(50);
    QVERIFY(player.GetTimeIn() >= 0);
    QVERIFY(player.GetTimeOut() > player.GetTimeIn());
    player.Play();
    QTest::qWait(50);
    player.SeekPaused(10000);
    QTest::qWait(50);
  }
}

void tst_MovieThread::fileDeletedWhilePlaying() {
  const QString copy = path("doomed.mp4");
  QVERIFY(QFile::copy(path("clip.mp4"), copy));
  MoviePlayer player;
  QVERIFY(player.Open(copy, 0));
  FrameReader reader(player);
  player.SetLoop(true);
  player.Play();
  QVERIFY(pollUntil([&] { return reader.seen.size() >= 3; }, [&] { reader.poll(); }));
  QVERIFY(QFile::remove(copy));
  // It goes on from what it has open, and still stops.
  const int shown = reader.seen.size();
  QVERIFY(pollUntil([&] { return reader.seen.size() >= shown + 3; }, [&] { reader.poll(); }));
  player.Close();
  QVERIFY(!player.isRunning());
}

void tst_MovieThread::closeEndsAPlayingThread() {
  auto player = std::make_unique<MoviePlayer>();
  QVERIFY(player->Open(path("audio.mp4"), 0));
  player->Play();
  QTest::qWait(30);
  player->Close();
  QVERIFY(player->isFinished());
  QCOMPARE(player->GetDuration(), qint64(0));
  // Opened again after a close, it plays; deleted while playing, it stops.
  QVERIFY(player->Open(path("clip.mp4"), 0));
  QImage picture(kSize, QImage::Format_ARGB32);
  qint64 pos = -1;
  QVERIFY(pollUntil([&] { return player->CopyFrame(picture, pos) == 1; }));
  player->Play();
  player.reset();
}

// Damaged copies of every fixture go through open, scrubbing, playback and
// close: nothing crashes or hangs, whatever opens still stops.
void tst_MovieThread::damagedMediaReplay() {
  int opened = 0;
  int total = 0;
  for (const QString& name : {"clip.mp4", "audio.mp4", "programs.ts", "raw.mjpeg"}) {
    const QList<QByteArray> copies = ZnCGTest::damagedCopies(ZnCGTest::readAll(path(name)), 12);
    for (int i = 0; i < copies.size(); ++i) {
      const QString file = path(QStringLiteral("damaged_%1_%2").arg(i).arg(name));
      QVERIFY(ZnCGTest::writeAll(file, copies[i]));
      ++total;
      MoviePlayer player;
      if (!player.Open(file, i % 2))
        continue;
      ++opened;
      QImage picture(player.GetSize().isValid() ? player.GetSize() : kSize, QImage::Format_ARGB32);
      qint64 pos = -1;
      for (qint64 target : {0, 700, 1990, 300})
        player.SeekPaused(target);
      player.CopyFrame(picture, pos);
      player.SetTimeIn(200);
      player.SetTimeOut(600);
      player.Play();
      QTest::qWait(30);
      player.CopyFrame(picture, pos);
      player.ChangeProgram((player.GetCurProgram() + 1) % qMax(1, player.GetProgramNames().size()));
      QTest::qWait(10);
      player.Stop();
      player.CopyFrame(picture, pos);
    }
  }
  qInfo("%d of %d damaged files opened", opened, total);
  QVERIFY(opened > 0);
}

// Uncompressed 32-bit pictures are stored top down or, as their header
// says with a positive height, bottom up: either way each is shown as its
// file means it, at its own size and at another.
void tst_MovieThread::uncompressedPicturesEitherWayUp_data() {
  QTest::addColumn<bool>("bottomUp");
  QTest::addColumn<QColor>("top");
  QTest::addColumn<QColor>("bottom");
  // Written top down, red above blue; read bottom up, the same rows give
  // blue above red.
  QTest::newRow("top down") << false << QColor(Qt::red) << QColor(Qt::blue);
  QTest::newRow("bottom up") << true << QColor(Qt::blue) << QColor(Qt::red);
}

void tst_MovieThread::uncompressedPicturesEitherWayUp() {
  QFETCH(bool, bottomUp);
  QFETCH(QColor, top);
  QFETCH(QColor, bottom);
  const QString file = path(bottomUp ? "bottomup.avi" : "topdown.avi");
  QVERIFY(ZnCGTest::runFfmpeg({"-f", "lavfi", "-i",
                               "color=c=red:s=16x8:r=25:d=0.12,pad=16:16:0:0:blue", "-c:v",
                               "rawvideo", "-pix_fmt", "bgra", file}));
  QByteArray avi = ZnCGTest::readAll(file);
  // The bitmap header: its size, width and height, the height negative.
  const int header = avi.indexOf("strf") + 8;
  QVERIFY(header > 8 && header + 12 <= avi.size());
  qint32 height = 0;
  std::memcpy(&height, avi.constData() + header + 8, sizeof height);
  QCOMPARE(height, -16);
  height = bottomUp ? 16 : -16;
  std::memcpy(avi.data() + header + 8, &height, sizeof height);
  QVERIFY(ZnCGTest::writeAll(file, avi));

  MoviePlayer player;
  QVERIFY(player.Open(file, 0));
  for (const QSize& size : {QSize(16, 16), QSize(9, 16), QSize(24, 20)}) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    qint64 pos = -1;
    QVERIFY(pollUntil([&] { return player.CopyFrame(picture, pos) == 1; }));
    // The colour source rounds through YUV by a step or two.
    const auto near = [](const QColor& a, const QColor& b) {
      return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 &&
             qAbs(a.blue() - b.blue()) < 8;
    };
    QVERIFY(near(picture.pixelColor(0, 0), top));
    QVERIFY(near(picture.pixelColor(qMin(size.width(), 16) - 1, 15), bottom));
  }
}

QTEST_GUILESS_MAIN(tst_MovieThread)
#include "tst_MovieThread.moc"
