#pragma once

#include "ZnCG_global.h"

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVProgram;
struct SwsContext;

namespace MiniMoviePlayer {

struct FFmpegDeleter {
  void operator()(AVPacket* packet) const;
  void operator()(AVFrame* frame) const;
  void operator()(AVCodecContext* context) const;
  void operator()(SwsContext* context) const;
};
using PacketPtr = std::unique_ptr<AVPacket, FFmpegDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FFmpegDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, FFmpegDeleter>;
using ScalerPtr = std::unique_ptr<SwsContext, FFmpegDeleter>;

// One playable group of streams of the file.
struct MovieProgram {
  int videoStream = -1;
  int audioStream = -1;
  QString name;
  AVProgram* program = nullptr;  // null for the entry standing for the whole file
};

// A decoded frame waiting to be shown or dropped.
struct QueuedFrame {
  FramePtr frame;
  // Video: ms of the stream (media time plus start offset), NaN without a
  // time stamp. Audio: the time stamp in samples.
  double time = 0.0;
};

// Presentation clock on the engine's monotonic clock.
struct PlayClock {
  static constexpr quint64 kUnset = ~quint64(0);
  qint64 lastMs = -1;
  qint64 originMs = -1;
  quint64 originStamp = kUnset;
  bool paused = false;

  void Reset();
  bool HasOrigin() const { return originStamp != kUnset; }
  // The origin time while paused; else it runs at normal speed from it.
  qint64 Read() const;
  void Present(qint64 ms);
  void Pause() { paused = true; }
  // Continues from the last presented frame.
  void Unpause();
};

// Plays one media file for one movie layer: demultiplexes and decodes on a
// thread of its own, times the video frames on its own clock and keeps the
// frame that is due as its last shown frame. Audio is decoded and dropped:
// nothing is played out and the video alone sets the pace. The player
// emits nothing; the layer asks it for its state and its frame.
class ZNCG_EXPORT MoviePlayer : public QThread {
  Q_OBJECT

 public:
  explicit MoviePlayer(QObject* parent = nullptr);
  ~MoviePlayer() override;

  // Opens the file and program entry, shows the first frame and starts the
  // thread; false (logged, everything closed) when it is no playable movie.
  bool Open(const QString& path, int program);
  // Ends the thread within one decode call or one interrupted read, then
  // closes decoders and input.
  void Close();

  void SetLoop(bool loop);
  bool IsLoop();
  // The play range in ms of media time; ignored while no file is open.
  void SetTimeIn(qint64 ms);
  void SetTimeOut(qint64 ms);
  qint64 GetTimeIn();
  qint64 GetTimeOut();
  // Container duration in ms; 0 while no file is open.
  qint64 GetDuration();
  int GetFps();
  QSize GetSize();
  bool HasBFrame();
  QVector<QString> GetProgramNames();
  int GetCurProgram();
  void ChangeProgram(int index);

  // Shows one frame at ms, then stays paused.
  void SeekPaused(qint64 ms);
  // Moves to ms; the play state is unchanged.
  void SeekTo(qint64 ms);
  void Play();
  void Stop();
  bool IsPlaying();

  // Copies the last shown frame into dst (32-bit ARGB): 0 no frame, 1
  // copied (pos becomes the frame's number), 2 the frame numbered pos is
  // still shown, -1 conversion failed.
  int CopyFrame(QImage& dst, qint64& pos);
  void FreeLastFrame();

 protected:
  void run() override;

 private:
  static int InterruptCallback(void* opaque);

  // Everything below runs with the player lock held unless it says so.
  void BuildProgramsL();
  bool OpenProgramL(int index);
  int OpenDecoderL(int streamIndex, CodecPtr& decoder);
  void CloseProgramL();
  void ClearQueuesL();
  void SeekL(qint64 ms);
  double StreamMs(qint64 stamp, int streamIndex) const;
  qint64 OneFrameMsL() const;
  bool CopyConvertedL(const AVFrame* frame, QImage& dst);
  bool ConvertLastToARGBL();
  void PresentL(QueuedFrame& entry);
  void EndStepL();

  // The steps of one pass of the loop; each takes the lock itself and
  // leaves decoding and file input outside it.
  void SwitchProgram();
  void ReadPackets();
  bool SeekInput(qint64 mediaMs);
  // After the input was sought to mediaMs: packets are passed over until a
  // key frame of the video stream.
  void AwaitKeyFrameL(qint64 mediaMs);
  // With a key frame packet in hand: true when decoding may start at it;
  // false when it lies after the place sought and the input was sought
  // again further back.
  bool AcceptKeyFrame(QMutexLocker& lock, const AVPacket* packet);
  // The end of the input came before any key frame: sought again further
  // back; false when there is nowhere further back to go.
  bool SeekBackForKeyFrame(QMutexLocker& lock);
  void Decode();
  void DecodeVideo();
  void DecodeAudio();
  void DropAudio();
  void Present();

  QByteArray fileName_;
  std::deque<PacketPtr> videoPackets_;
  std::deque<PacketPtr> audioPackets_;
  AVFormatContext* formatContext_ = nullptr;
  std::vector<MovieProgram> programs_;
  int currentProgram_ = -1;
  CodecPtr videoDecoder_;
  double startOffsetMs_ = 0.0;
  CodecPtr audioDecoder_;
  int videoStream_ = -1;
  int audioStream_ = -1;
  std::deque<QueuedFrame> videoFrames_;
  std::deque<QueuedFrame> audioFrames_;
  QSize pictureSize_;  // guarded by sizeMutex_
  int fpsNum_ = 0;
  int fpsDen_ = 1;
  int timeBaseNum_ = 0;
  int timeBaseDen_ = 1;
  qint64 audioNextStamp_;
  int audioNextBaseDen_ = 1;
  PlayClock videoClock_;
  PlayClock audioClock_;
  qint64 inMs_ = 0;
  qint64 outMs_;
  bool flushRequested_ = false;
  FramePtr lastShown_;
  // Guards every field except the picture size.
  QMutex mutex_;
  QWaitCondition wake_;
  bool paused_ = true;
  bool seekRequested_ = false;
  bool loop_ = true;
  bool endOfFile_ = false;
  bool drained_ = false;
  bool rangeEnded_ = false;
  bool step_ = false;
  bool playing_ = false;
  qint64 seekTargetMs_ = 0;
  ScalerPtr scaler_;
  FramePtr bgraFrame_;
  QSize bgraSize_;
  QMutex sizeMutex_;
  bool programChangeRequested_ = false;
  int requestedProgram_ = -1;

  // Not in the stored state: what makes the loop robust.
  qint64 durationMs_ = 0;
  bool hasBFrames_ = false;
  double lastShownMs_ = 0.0;
  // Numbers presented frames, so a frame is known by its number even when
  // the file gives no packet positions.
  qint64 presentedCount_ = 0;
  // The latest frame a step passed over: shown when the target lies beyond
  // the last decodable frame, so a step always ends.
  QueuedFrame stepCandidate_;
  bool drainSent_ = false;
  int readErrors_ = 0;
  // A transport stream is sought by time to any frame, not to a key frame
  // before it: what comes before the next key frame cannot be decoded, and
  // when that key frame lies after the place sought, the frame there is
  // reached only from an earlier one.
  bool awaitingKey_ = false;
  qint64 keyTargetMs_ = 0;   // media time the key frame must not lie after
  qint64 keyBackoffMs_ = 0;  // how far before it the input was sought last
  std::atomic<bool> abort_{false};
};

}  // namespace MiniMoviePlayer
