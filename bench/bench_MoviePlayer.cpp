// Movie playback cost.
//
// Decoding: a 1920x1080 H.264 clip of 600 frames played through the movie
// player, against `ffmpeg -benchmark -threads 2` decoding the same file to
// the null muxer, in the same run. The clip's time stamps are 1 ms apart,
// so the player's clock never holds a frame back and it plays as fast as it
// decodes; a consumer copies the shown frame every 17 ms as the compositor
// does. Frames per second of each and their ratio, median of the rounds.
//
// A page: the same content at 50 frames per second in a movie layer of a
// previewing page on the OpenGL device, the layer framed every 20 ms: the
// conversion and upload of each new picture on the frame's thread, plus the
// player's decoding time per frame (wall time at two decoder threads, from
// the first part), as a share of the 20 ms frame.
#include "SourceItem/MovieThread.h"
#include "SourceItem/ZnCGMovieLayer.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"

#include <platform/testsupport/TestAppDir.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kFrames = 600;
constexpr int kDecoderThreads = 2;
constexpr int kCompositorPeriodMs = 17;
constexpr int kPageFrameMs = 20;
constexpr int kPageFrames = 250;
const QSize kSize(1920, 1080);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

bool ffmpeg(const QStringList& args, QByteArray* errors = nullptr) {
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-nostdin", "-y"} + args);
  if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitCode() != 0)
    return false;
  if (errors)
    *errors = p.readAllStandardError();
  return true;
}

// Frames per second of ffmpeg's own decoding of file, by its wall clock.
double ffmpegFps(const QString& file) {
  QByteArray report;
  if (!ffmpeg({"-benchmark", "-threads", QString::number(kDecoderThreads), "-i", file, "-an", "-f",
               "null", "-"},
              &report))
    return 0.0;
  const QString text = QString::fromUtf8(report);
  const auto frames = QRegularExpression(QStringLiteral("frame=\\s*(\\d+)")).globalMatch(text);
  int count = 0;
  for (auto it = frames; it.hasNext();)
    count = it.next().captured(1).toInt();
  const auto rtime = QRegularExpression(QStringLiteral("rtime=([0-9.]+)s")).match(text);
  const double seconds = rtime.captured(1).toDouble();
  return seconds > 0 ? count / seconds : 0.0;
}

// Frames per second of the player from its first frame to its last.
double playerFps(const QString& file) {
  MiniMoviePlayer::MoviePlayer player;
  if (!player.Open(file, 0))
    return 0.0;
  player.SetLoop(false);
  QImage picture(kSize, QImage::Format_ARGB32);
  qint64 shown = -1;
  while (player.CopyFrame(picture, shown) != 1)
    QThread::msleep(1);
  const qint64 first = shown;
  QElapsedTimer timer;
  timer.start();
  player.Play();
  // Frames are numbered as they are shown: the last is number first + 599.
  while (shown < first + kFrames - 1) {
    QThread::msleep(kCompositorPeriodMs);
    player.CopyFrame(picture, shown);
    if (timer.elapsed() > 120000)
      return 0.0;
  }
  return (kFrames - 1) * 1000.0 / timer.elapsed();
}

void finishGpu() {
  if (QOpenGLContext* context = QOpenGLContext::currentContext())
    context->functions()->glFinish();
}

// Median ms of a layer frame that brought a new picture (convert + upload).
double pageUploadMs(const QString& file, int* pictures) {
  ZnCGGlobalSetting::instance().setCGFileSize(kSize);
  ZnCGGlobalSetting::instance().SetCGFps(50);
  ZnCG_NS::CG_Common_Info info;
  info.frameRate = 50;
  info.name = QStringLiteral("bench");
  std::unique_ptr<ZnCG> page(ZnCG::createCg(info));
  if (!page)
    return -1.0;
  auto* layer = qobject_cast<ZnCGMovieLayer*>(page->AddCGItem(ZnCG_NS::CSoureType_Movie));
  if (!layer)
    return -1.0;
  layer->SetMovieFile(file);
  if (!layer->IsOpened())
    return -1.0;
  int newPictures = 0;
  QObject::connect(layer, &ZnCGSubItem::signalDataChanged, [&](ZnCG_NS::CG_Update_Level level) {
    if (level == ZnCG_NS::CG_Update_None)
      ++newPictures;
  });
  page->SetPreView(true, true);
  std::vector<double> uploadMs;
  QElapsedTimer clock;
  clock.start();
  for (int f = 0; f < kPageFrames; ++f) {
    const qint64 due = qint64(f) * kPageFrameMs;
    if (clock.elapsed() < due)
      QThread::msleep(ulong(due - clock.elapsed()));
    ZnCG_NS::ZnCGItemImage item;
    item.time = clock.elapsed();
    item.pageRect = QRectF(QPointF(0, 0), QSizeF(kSize));
    const int before = newPictures;
    QElapsedTimer timer;
    timer.start();
    item = layer->GetCGimageBylock(item);
    if (item.texture)
      layer->ReleaseImageLock();
    finishGpu();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (newPictures > before && f > 10)
      uploadMs.push_back(ms);
  }
  page->SetPreView(false, true);
  *pictures = int(uploadMs.size());
  return median(uploadMs);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  QTemporaryDir dir;
  const QString paced = dir.filePath("clip50.mp4");
  const QString fast = dir.filePath("fast.mp4");
  if (!ffmpeg({"-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=50:d=12", "-c:v",
               "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", paced}) ||
      !ffmpeg({"-loglevel", "error", "-itsscale", "0.05", "-i", paced, "-c", "copy", fast})) {
    std::printf("could not make the clips\n");
    return 1;
  }

  std::vector<double> ours, theirs, ratios;
  for (int r = 0; r < kRounds; ++r) {
    const double f = ffmpegFps(fast);
    const double p = playerFps(fast);
    theirs.push_back(f);
    ours.push_back(p);
    ratios.push_back(f > 0 ? p / f : 0.0);
    std::printf("round %d: player %.1f fps, ffmpeg %.1f fps, ratio %.3f\n", r + 1, p, f,
                ratios.back());
    std::fflush(stdout);
  }
  const double playerMedian = median(ours);
  std::printf("decode 1920x1080 H.264, %d threads: player %.1f fps, ffmpeg %.1f fps, ratio %.3f\n",
              kDecoderThreads, playerMedian, median(theirs), median(ratios));

  int pictures = 0;
  const double upload = pageUploadMs(paced, &pictures);
  const double decode = playerMedian > 0 ? 1000.0 / playerMedian : 0.0;
  std::printf(
      "1080p50 in a page: convert + upload %.2f ms per new picture (%d pictures), decode %.2f ms"
      " per frame; together %.1f%% of the %d ms frame\n",
      upload, pictures, decode, 100.0 * (upload + decode) / kPageFrameMs, kPageFrameMs);
  return 0;
}
