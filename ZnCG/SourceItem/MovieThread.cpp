/*
 * Plays a media file on a thread of its own, which loops over switching program, reading packets,
 * decoding, emptying the audio and presenting a video frame when it is due. Packets and frames
 * pass between these stages in queues under mutex_. Calls from other threads mostly leave
 * requests, such as seekRequested_, for the loop to carry out, and CopyFrame gives the layer the
 * last frame presented. Methods ending in L expect mutex_ to be held, while file reads and
 * decoding run with it released. Open starts the thread once a program is open, and Close joins it
 * before the input is freed.
 */
#include "MovieThread.h"

#include "ZnCGGlobalSetting.h"
#include "ZnCGLog.h"

#include <QMutexLocker>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace MiniMoviePlayer {

namespace {

// Read-ahead bounds: at most 11 packets and 4 frames of each kind queued.
constexpr size_t kMaxQueuedPackets = 10;
constexpr size_t kMaxQueuedFrames = 3;
constexpr int kDecoderThreads = 2;
constexpr int kNotDueNapMs = 2;
// A read that keeps failing without reaching the end (a file cut away under
// us) is treated as the end after this many tries, so a step always ends.
constexpr int kMaxReadErrors = 50;
constexpr int kFallbackFps = 25;
// First step back when a seek landed after the key frame before its target;
// each further step doubles it.
constexpr qint64 kFirstKeyBackoffMs = 500;
constexpr double kBeforeStartMs = 1000.0;

bool validRational(AVRational r) {
  return r.num > 0 && r.den > 0;
}

// ms of a stamp in base tb, exact for whole ms (one rounding only).
double toMs(int64_t stamp, AVRational tb) {
  // A stamp of 9000 in a 1/90000 base gives 9000 * 1000 / 90000 = 100 ms.
  return double(stamp) * 1000.0 * tb.num / tb.den;
}

}  // namespace

// ---- FFmpeg ownership ----

void FFmpegDeleter::operator()(AVPacket* packet) const {
  av_packet_free(&packet);
}

void FFmpegDeleter::operator()(AVFrame* frame) const {
  av_frame_free(&frame);
}

void FFmpegDeleter::operator()(AVCodecContext* context) const {
  avcodec_free_context(&context);
}

void FFmpegDeleter::operator()(SwsContext* context) const {
  sws_freeContext(context);
}

// ---- clock ----

void PlayClock::Reset() {
  lastMs = -1;
  originMs = -1;
  originStamp = kUnset;
  paused = false;
}

// While running, the time is the origin plus what has passed since its stamp: an origin of 400 set
// 30 ms ago reads 430. Right after Reset it reads -1.
qint64 PlayClock::Read() const {
  if (paused || !HasOrigin())
    return originMs;
  return originMs + qint64(MyNow() - originStamp);
}

// Once there is an origin, a frame only updates lastMs. The pace follows real time, so one late
// frame does not push back those after it.
void PlayClock::Present(qint64 ms) {
  lastMs = ms;
  if (!HasOrigin()) {
    originStamp = MyNow();
    originMs = ms;
  }
}

// Restarts from the last presented time as of now, so time spent paused does not count and the
// next frame is not taken for late.
void PlayClock::Unpause() {
  paused = false;
  originStamp = MyNow();
  originMs = lastMs;
}

// ---- life ----

MoviePlayer::MoviePlayer(QObject* parent)
    : QThread(parent), audioNextStamp_(AV_NOPTS_VALUE), outMs_(AV_NOPTS_VALUE) {
  // The engine writes nothing on the standard error stream, FFmpeg included.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  videoClock_.Reset();
  audioClock_.Reset();
}

MoviePlayer::~MoviePlayer() {
  // Close joins the thread, so nothing else uses the members released below.
  Close();
  QMutexLocker lock(&mutex_);
  ClearQueuesL();
  scaler_.reset();
  bgraFrame_.reset();
  lastShown_.reset();
}

// FFmpeg polls this during blocking input calls, and a nonzero result makes them give up. That is
// how Close ends a thread waiting in a read.
int MoviePlayer::InterruptCallback(void* opaque) {
  return static_cast<MoviePlayer*>(opaque)->abort_.load() ? 1 : 0;
}

bool MoviePlayer::Open(const QString& path, int program) {
  // A player opens once, or again after a failed open; a running one is
  // closed first so its thread never sees a half-opened file.
  if (isRunning() || formatContext_)
    Close();
  abort_ = false;

  const QByteArray name = path.toUtf8();
  // Probing reads and decodes a little: done before the lock is taken so
  // that frames asking the player for its state never wait for it.
  AVFormatContext* input = avformat_alloc_context();
  // The context is allocated by hand so that the callback is in place before the open, which can
  // then be interrupted too.
  if (input) {
    input->interrupt_callback.callback = &MoviePlayer::InterruptCallback;
    input->interrupt_callback.opaque = this;
  }
  const bool opened = input && avformat_open_input(&input, name.constData(), nullptr, nullptr) >= 0;
  if (!opened)
    ZNCG_LOG_ERROR("open file error,filename=%s", name.constData());
  const bool probed = opened && avformat_find_stream_info(input, nullptr) >= 0;

  QMutexLocker lock(&mutex_);
  fileName_ = name;
  formatContext_ = opened ? input : nullptr;
  // A failed avformat_open_input has already freed the context and set the pointer to null, so it
  // is not freed twice here.
  if (!opened && input)
    avformat_free_context(input);
  if (probed) {
    BuildProgramsL();
    if (OpenProgramL(program)) {
      // Show the first frame and pause on it.
      if (paused_) {
        // The loop sleeps while paused_ is set, so it is cleared for the first frame. step_ makes
        // Present pause again once that frame is up.
        paused_ = false;
        videoClock_.Unpause();
      }
      step_ = true;
      start(QThread::InheritPriority);
      return true;
    }
  }
  ZNCG_LOG_WARNING("open movie file failed!");
  // Close takes mutex_ itself, so it has to be released first.
  lock.unlock();
  Close();
  return false;
}

// Ends the thread, then frees what it used. The wake is repeated every millisecond because the
// thread may have checked its conditions just before the interruption was requested and gone to
// sleep after a single wake. For a thread never started, wait returns true at once.
void MoviePlayer::Close() {
  abort_ = true;
  requestInterruption();
  while (!wait(1)) {
    QMutexLocker lock(&mutex_);
    wake_.wakeAll();
  }
  QMutexLocker lock(&mutex_);
  CloseProgramL();
  programs_.clear();
  ClearQueuesL();
  lastShown_.reset();
  if (formatContext_)
    avformat_close_input(&formatContext_);
  durationMs_ = 0;
  // A player opened again starts from a clean state.
  seekRequested_ = programChangeRequested_ = playing_ = step_ = false;
  endOfFile_ = drained_ = rangeEnded_ = flushRequested_ = false;
  paused_ = true;
  videoClock_.Reset();
}

// ---- programs ----

void MoviePlayer::BuildProgramsL() {
  // Lists each container program that has a video stream, or, if there is none, one unnamed entry
  // over all streams. When several streams of a kind qualify, the last one wins. A file without
  // video still gets the single entry, which OpenProgramL then turns down.
  programs_.clear();
  AVFormatContext* f = formatContext_;
  const auto isVideo = [f](unsigned int s) {
    const AVStream* stream = f->streams[s];
    // A cover picture is no video to play.
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
  };
  const auto isAudio = [f](unsigned int s) {
    return f->streams[s]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
  };
  for (unsigned int p = 0; p < f->nb_programs; ++p) {
    AVProgram* program = f->programs[p];
    MovieProgram entry;
    entry.program = program;
    for (unsigned int i = 0; i < program->nb_stream_indexes; ++i) {
      const unsigned int s = program->stream_index[i];
      if (s >= f->nb_streams)
        continue;
      if (isVideo(s))
        entry.videoStream = int(s);
      else if (isAudio(s))
        entry.audioStream = int(s);
    }
    if (entry.videoStream < 0)
      continue;
    const AVDictionaryEntry* first =
        av_dict_get(program->metadata, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    // The first hit is passed back in so that the lookup goes on after it.
    const AVDictionaryEntry* second =
        first ? av_dict_get(program->metadata, "", first, AV_DICT_IGNORE_SUFFIX) : nullptr;
    if (first && second)
      entry.name = QStringLiteral("%1[%2]").arg(QString::fromUtf8(first->value),
                                                QString::fromUtf8(second->value));
    else if (first)
      entry.name = QString::fromUtf8(first->value);
    else
      entry.name = QStringLiteral("%1").arg(program->id);
    programs_.push_back(entry);
  }
  if (!programs_.empty())
    return;
  MovieProgram whole;
  for (unsigned int s = 0; s < f->nb_streams; ++s) {
    if (isVideo(s))
      whole.videoStream = int(s);
    else if (isAudio(s))
      whole.audioStream = int(s);
  }
  programs_.push_back(whole);
}

// Opens the decoders of one program and derives duration, rate, time base, size and start offset
// from its video stream. Video is required and audio is optional. A false return can leave stream
// indexes and decoders half set, which CloseProgramL clears.
bool MoviePlayer::OpenProgramL(int index) {
  if (index < 0 || index >= int(programs_.size()))
    return false;
  currentProgram_ = index;
  videoStream_ = programs_[size_t(index)].videoStream;
  audioStream_ = programs_[size_t(index)].audioStream;
  // OpenDecoderL gives 0 for a missing stream and a negative number for an error, so anything
  // below 1 means there is no decoder.
  if (OpenDecoderL(videoStream_, videoDecoder_) < 1)
    return false;
  const AVStream* video = formatContext_->streams[videoStream_];
  // Every time stamp is turned into ms with this base.
  if (!validRational(video->time_base))
    return false;
  if (OpenDecoderL(audioStream_, audioDecoder_) < 1) {
    ZNCG_LOG_WARNING("the file dont have audio channel!");
    // Packets of an audio stream nobody decodes would fill their queue.
    audioDecoder_.reset();
    audioStream_ = -1;
  }

  // A container without a duration falls back on the video stream's.
  const int64_t containerUs = formatContext_->duration;
  // The container counts in microseconds: 12500000 becomes 12500 ms.
  if (containerUs != AV_NOPTS_VALUE && containerUs > 0)
    durationMs_ = containerUs / 1000;
  else if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
    durationMs_ = qint64(toMs(video->duration, video->time_base));
  else
    durationMs_ = 0;
  // An out-point set earlier is kept if it still fits within the duration.
  if (outMs_ == AV_NOPTS_VALUE || durationMs_ < outMs_)
    outMs_ = durationMs_;

  // A stream without a usable rate is paced at the engine's rate.
  const AVRational rate =
      av_guess_frame_rate(formatContext_, const_cast<AVStream*>(video), nullptr);
  if (validRational(rate)) {
    fpsNum_ = rate.num;
    fpsDen_ = rate.den;
  } else {
    const int engineFps = ZnCGGlobalSetting::instance().GetCGFps();
    fpsNum_ = engineFps > 0 ? engineFps : kFallbackFps;
    fpsDen_ = 1;
  }
  timeBaseNum_ = video->time_base.num;
  timeBaseDen_ = video->time_base.den;
  {
    QMutexLocker size(&sizeMutex_);
    pictureSize_ = QSize(videoDecoder_->width, videoDecoder_->height);
  }
  // Streams need not start at zero. Media time, used for the range and for seeks, is stream time
  // less this offset: with an offset of 1400, a frame stamped 2400 ms stands at media time 1000.
  // Comparisons with frame times add the offset back.
  if (video->start_time != AV_NOPTS_VALUE)
    startOffsetMs_ = toMs(video->start_time, video->time_base);
  hasBFrames_ = videoDecoder_->has_b_frames > 0;
  return true;
}

// Returns 1 when the decoder is open, 0 for a negative index and an FFmpeg error otherwise. After
// a late error the decoder is still allocated but not usable, and dropping it is left to the
// caller.
int MoviePlayer::OpenDecoderL(int streamIndex, CodecPtr& decoder) {
  if (streamIndex < 0)
    return 0;
  const AVStream* stream = formatContext_->streams[streamIndex];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec)
    return AVERROR(EINVAL);
  decoder.reset(avcodec_alloc_context3(codec));
  if (!decoder)
    return AVERROR(ENOMEM);
  int result = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
  if (result < 0)
    return result;
  // The decoder needs the packets' base to work out frame stamps, and DecodeAudio rescales from
  // it.
  decoder->pkt_timebase = stream->time_base;
  decoder->thread_count = kDecoderThreads;
  // Frame threading holds pictures back until later packets arrive, so the last ones come out only
  // after the drain packet that DecodeVideo sends.
  decoder->thread_type = FF_THREAD_FRAME;
  result = avcodec_open2(decoder.get(), codec, nullptr);
  return result < 0 ? result : 1;
}

void MoviePlayer::CloseProgramL() {
  videoDecoder_.reset();
  audioDecoder_.reset();
  videoStream_ = -1;
  audioStream_ = -1;
  currentProgram_ = -1;
}

void MoviePlayer::ClearQueuesL() {
  videoPackets_.clear();
  audioPackets_.clear();
  videoFrames_.clear();
  audioFrames_.clear();
  stepCandidate_ = QueuedFrame();
}

// ---- state ----

void MoviePlayer::SetLoop(bool loop) {
  QMutexLocker lock(&mutex_);
  loop_ = loop;
}

bool MoviePlayer::IsLoop() {
  QMutexLocker lock(&mutex_);
  return loop_;
}

qint64 MoviePlayer::OneFrameMsL() const {
  // At 30000/1001 fps this is 1000 * 1001 / 30000 = 33.37, rounded to 33. The floor of 1 keeps a
  // range from becoming empty at very high rates.
  return qMax<qint64>(1, qRound64(1000.0 * fpsDen_ / fpsNum_));
}

void MoviePlayer::SetTimeIn(qint64 ms) {
  QMutexLocker lock(&mutex_);
  if (!formatContext_)
    return;
  // Stays one frame or more before the out-point: with out at 1000 and 40 ms frames, 990 becomes
  // 960. If the range has no room for that, 0 is used.
  inMs_ = qMax<qint64>(0, qMin(qMax<qint64>(ms, 0), outMs_ - OneFrameMsL()));
}

void MoviePlayer::SetTimeOut(qint64 ms) {
  QMutexLocker lock(&mutex_);
  if (!formatContext_)
    return;
  // Limited to the duration first, then to one frame after the in-point: with in at 200 and 40 ms
  // frames, 100 becomes 240. Since each point is held against the other, moving a range beyond its
  // former end needs the out-point set first.
  outMs_ = qMax(inMs_ + OneFrameMsL(), qMin(ms, durationMs_));
}

qint64 MoviePlayer::GetTimeIn() {
  QMutexLocker lock(&mutex_);
  return inMs_;
}

qint64 MoviePlayer::GetTimeOut() {
  QMutexLocker lock(&mutex_);
  return outMs_;
}

qint64 MoviePlayer::GetDuration() {
  QMutexLocker lock(&mutex_);
  return formatContext_ ? durationMs_ : 0;
}

int MoviePlayer::GetFps() {
  QMutexLocker lock(&mutex_);
  return fpsNum_ > 0 ? int(std::lround(double(fpsNum_) / fpsDen_)) : 0;
}

QSize MoviePlayer::GetSize() {
  // The size has a lock of its own, so reading it does not wait for a conversion in CopyFrame.
  // Where both locks are taken, mutex_ comes first.
  QMutexLocker lock(&sizeMutex_);
  return pictureSize_;
}

bool MoviePlayer::HasBFrame() {
  QMutexLocker lock(&mutex_);
  return videoDecoder_ && hasBFrames_;
}

QVector<QString> MoviePlayer::GetProgramNames() {
  QMutexLocker lock(&mutex_);
  QVector<QString> names;
  for (const MovieProgram& program : programs_)
    names.append(program.name);
  return names;
}

int MoviePlayer::GetCurProgram() {
  QMutexLocker lock(&mutex_);
  return currentProgram_;
}

void MoviePlayer::ChangeProgram(int index) {
  QMutexLocker lock(&mutex_);
  if (index == currentProgram_ || index < 0 || index >= int(programs_.size()))
    return;
  // Only the request is stored, because the loop's thread may be using the decoders without the
  // lock. The wake is for a paused loop.
  programChangeRequested_ = true;
  requestedProgram_ = index;
  wake_.wakeAll();
}

// ---- requests ----

void MoviePlayer::SeekL(qint64 ms) {
  // ReadPackets carries the seek out later. A new target overwrites one still pending, so of
  // several quick calls only the last is sought.
  seekRequested_ = true;
  seekTargetMs_ = qBound<qint64>(0, ms, qMax<qint64>(0, durationMs_));
  // A step under way was meant for the old target. It goes back to a plain pause, from which
  // ReadPackets starts a new step.
  if (step_) {
    step_ = false;
    paused_ = true;
  }
}

void MoviePlayer::SeekPaused(qint64 ms) {
  QMutexLocker lock(&mutex_);
  // With paused_ set, ReadPackets turns the seek into a step: the target frame is shown and the
  // player pauses again. SeekTo leaves the pause state alone, so running playback goes on from the
  // target.
  paused_ = true;
  videoClock_.Pause();
  SeekL(ms);
  wake_.wakeAll();
}

void MoviePlayer::SeekTo(qint64 ms) {
  QMutexLocker lock(&mutex_);
  SeekL(ms);
  wake_.wakeAll();
}

void MoviePlayer::Play() {
  QMutexLocker lock(&mutex_);
  if (playing_)
    return;
  playing_ = true;
  if (paused_) {
    paused_ = false;
    videoClock_.Unpause();
  }
  // A step left on would pause the player again after one frame.
  step_ = false;
  // Playback starts where the player stands: a pending seek, else the last
  // frame shown. Outside the range, or nowhere yet, it starts at the
  // in-point, so a range is never skipped for want of a first frame.
  const bool placed = seekRequested_ || lastShown_;
  const double mediaMs = seekRequested_ ? double(seekTargetMs_) : lastShownMs_ - startOffsetMs_;
  // The shown time may be NaN for a frame without a stamp. Both comparisons are then false, and
  // playback goes on from where it is.
  if (!placed || mediaMs < inMs_ || mediaMs > outMs_) {
    SeekL(inMs_);
    // CopyFrame returns 0 from here until the in-point's frame is presented, so the old picture is
    // not handed out again.
    lastShown_.reset();
  }
  wake_.wakeAll();
}

void MoviePlayer::Stop() {
  QMutexLocker lock(&mutex_);
  if (!playing_)
    return;
  // The shown frame and the queues stay as they are, so a later Play can go on from this place.
  playing_ = false;
  paused_ = true;
  videoClock_.Pause();
}

bool MoviePlayer::IsPlaying() {
  QMutexLocker lock(&mutex_);
  return playing_;
}

void MoviePlayer::FreeLastFrame() {
  QMutexLocker lock(&mutex_);
  lastShown_.reset();
}

// ---- the frame for the layer ----

int MoviePlayer::CopyFrame(QImage& dst, qint64& pos) {
  // Returns 1 after a copy, 2 when the caller already has this frame, 0 when there is none and -1
  // when dst is not a 32-bit picture or the conversion fails. pos is no time: it holds the
  // presentedCount_ of the caller's last copy and is changed only on success.
  QMutexLocker lock(&mutex_);
  if (!lastShown_)
    return 0;
  if (pos == presentedCount_)
    return 2;
  if (dst.isNull() || dst.depth() != 32)
    return -1;
  const AVFrame* frame = lastShown_.get();
  const bool sameSize = dst.width() == frame->width && dst.height() == frame->height;
  if (frame->format != AV_PIX_FMT_BGRA && sameSize) {
    // The conversion writes straight into the layer's picture: one pass.
    if (!CopyConvertedL(frame, dst))
      return -1;
  } else {
    if (frame->format != AV_PIX_FMT_BGRA && !ConvertLastToARGBL())
      return -1;
    const AVFrame* source = frame->format == AV_PIX_FMT_BGRA ? frame : bgraFrame_.get();
    // Nothing is scaled when the sizes differ: the part common to both pictures, from the top
    // left, is copied, and the rest of dst keeps its former pixels.
    const int rows = qMin(source->height, dst.height());
    // A picture stored bottom up comes with a negative line size: its rows
    // still start at data[0], each line size after the one before.
    const int rowBytes = qMin<int>(int(dst.bytesPerLine()), source->width * 4);
    uchar* bits = dst.bits();
    if (dst.bytesPerLine() == source->linesize[0]) {
      std::memcpy(bits, source->data[0], size_t(dst.bytesPerLine()) * size_t(rows));
    } else {
      for (int y = 0; y < rows; ++y)
        std::memcpy(bits + y * dst.bytesPerLine(), source->data[0] + y * source->linesize[0],
                    size_t(rowBytes));
    }
  }
  pos = presentedCount_;
  return 1;
}

bool MoviePlayer::CopyConvertedL(const AVFrame* frame, QImage& dst) {
  // The cached context is reused while size and format stay the same, and otherwise freed and
  // replaced by the call. Ownership is therefore released before it and taken back from its
  // result. Source and target have equal sizes, so only the pixel format changes.
  scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                     AVPixelFormat(frame->format), frame->width, frame->height,
                                     AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
  if (!scaler_) {
    ZNCG_LOG_ERROR("get sws_ctx failed! src width=%d,heigth=%d,format=%d", frame->width,
                   frame->height, frame->format);
    return false;
  }
  uint8_t* planes[4] = {dst.bits(), nullptr, nullptr, nullptr};
  int strides[4] = {int(dst.bytesPerLine()), 0, 0, 0};
  return sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, planes,
                   strides) >= 0;
}

bool MoviePlayer::ConvertLastToARGBL() {
  const AVFrame* frame = lastShown_.get();
  const QSize size(frame->width, frame->height);
  // The buffer is kept from frame to frame and rebuilt for a new size. bgraSize_ is set last, so a
  // failed allocation is tried again on the next call.
  if (!bgraFrame_ || bgraSize_ != size) {
    bgraFrame_.reset(av_frame_alloc());
    bgraSize_ = QSize();
    if (!bgraFrame_)
      return false;
    bgraFrame_->format = AV_PIX_FMT_BGRA;
    bgraFrame_->width = frame->width;
    bgraFrame_->height = frame->height;
    if (av_frame_get_buffer(bgraFrame_.get(), 0) < 0) {
      bgraFrame_.reset();
      return false;
    }
    bgraSize_ = size;
  }
  // The image only wraps the frame's memory. Made from a non-const pointer, it is written in
  // place, so the conversion ends up in bgraFrame_.
  QImage view(bgraFrame_->data[0], frame->width, frame->height, bgraFrame_->linesize[0],
              QImage::Format_ARGB32);
  return CopyConvertedL(frame, view);
}

// ---- the loop ----

void MoviePlayer::run() {
  // The order of the stages matters. The seek filed by SwitchProgram is served by ReadPackets in
  // the same pass, and the flush that this asks for is done by Decode before Present can show a
  // frame of the old place.
  while (!isInterruptionRequested()) {
    SwitchProgram();
    ReadPackets();
    Decode();
    DropAudio();
    Present();
    QMutexLocker lock(&mutex_);
    // A step runs with paused_ cleared, so it does not sleep here. The requests are checked under
    // the lock that wait releases, so one filed in between is not missed.
    while (paused_ && !seekRequested_ && !programChangeRequested_ && !isInterruptionRequested())
      wake_.wait(&mutex_);
  }
}

void MoviePlayer::SwitchProgram() {
  QMutexLocker lock(&mutex_);
  if (!programChangeRequested_)
    return;
  // The place is worked out before OpenProgramL, which may set another start offset, so the new
  // program goes on at the same media time.
  double mediaMs = lastShown_ ? lastShownMs_ - startOffsetMs_ : 0.0;
  // A frame without a stamp leaves NaN here, which cannot be turned into an integer target.
  if (!std::isfinite(mediaMs))
    mediaMs = 0.0;
  const int former = currentProgram_;
  ClearQueuesL();
  bgraFrame_.reset();
  scaler_.reset();
  lastShown_.reset();
  CloseProgramL();
  programChangeRequested_ = false;
  if (!OpenProgramL(requestedProgram_)) {
    // Back to the program that played, rather than retrying forever.
    ZNCG_LOG_WARNING("open movie file failed!");
    CloseProgramL();
    OpenProgramL(former);
  }
  requestedProgram_ = -1;
  // ReadPackets comes next and serves this. If the player is paused, that also shows one frame of
  // the new program.
  SeekL(qint64(mediaMs));
}

// Takes media time and must be called with mutex_ released: it locks briefly to read the stream's
// values, then seeks without the lock because the file may be slow.
bool MoviePlayer::SeekInput(qint64 mediaMs) {
  int stream = -1;
  double stampMs = 0.0;
  AVRational tb{1, 1};
  {
    QMutexLocker lock(&mutex_);
    stream = videoStream_;
    stampMs = double(mediaMs) + startOffsetMs_;
    tb = AVRational{timeBaseNum_, timeBaseDen_};
  }
  if (stream < 0 || !validRational(tb))
    return false;
  // Sought by decoding time stamps, which run ahead of the presentation
  // times by the frames reordered: the start is sought from well before it,
  // or the seek would land after the first key frame.
  if (mediaMs <= 0)
    stampMs -= kBeforeStartMs;
  // Media time 2000 with an offset of 400 in a 1/90000 base gives 2400 * 90000 / 1000 = 216000.
  const int64_t stamp = int64_t(stampMs * tb.den / (1000.0 * tb.num));
  // The limits are wide open, so the seek may land after the target. AcceptKeyFrame checks for
  // that.
  return avformat_seek_file(formatContext_, stream, std::numeric_limits<int64_t>::min(), stamp,
                            std::numeric_limits<int64_t>::max(), AVSEEK_FLAG_BACKWARD) >= 0;
}

// Makes ReadPackets drop packets until a video key frame arrives, since decoding from the middle
// of a group of pictures lacks the frames it refers to.
void MoviePlayer::AwaitKeyFrameL(qint64 mediaMs) {
  // The start of the input is where decoding starts anyway.
  awaitingKey_ = mediaMs > 0;
  keyTargetMs_ = mediaMs;
  keyBackoffMs_ = 0;
}

// Moves the reading point further back before the target: for 1200 ms the tries start at 700, 200
// and then 0. True means reading starts anew from there, false that the search is given up. The
// lock is held on entry and on return but released during the seek.
bool MoviePlayer::SeekBackForKeyFrame(QMutexLocker& lock) {
  if (keyBackoffMs_ >= keyTargetMs_) {
    awaitingKey_ = false;
    return false;
  }
  keyBackoffMs_ = keyBackoffMs_ == 0 ? kFirstKeyBackoffMs : 2 * keyBackoffMs_;
  const qint64 from = qMax<qint64>(0, keyTargetMs_ - keyBackoffMs_);
  lock.unlock();
  const bool sought = SeekInput(from);
  lock.relock();
  if (!sought) {
    awaitingKey_ = false;
    return false;
  }
  endOfFile_ = false;
  videoPackets_.clear();
  audioPackets_.clear();
  // From the very start every packet is taken: a file whose packets carry
  // no key frame marks still plays.
  if (from == 0)
    awaitingKey_ = false;
  return true;
}

// Judges the first key frame found after a seek. With a target of 3000 and a key frame at 4000,
// reading goes back to 2500 and false tells the caller to drop this packet. A key frame without a
// stamp, or one that no step back can improve on, is accepted.
bool MoviePlayer::AcceptKeyFrame(QMutexLocker& lock, const AVPacket* packet) {
  const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  const bool after =
      stamp != AV_NOPTS_VALUE && StreamMs(stamp, videoStream_) - startOffsetMs_ > keyTargetMs_;
  if (after && SeekBackForKeyFrame(lock))
    return false;
  awaitingKey_ = false;
  return true;
}

double MoviePlayer::StreamMs(qint64 stamp, int streamIndex) const {
  return toMs(stamp, formatContext_->streams[streamIndex]->time_base);
}

void MoviePlayer::ReadPackets() {
  // Serves a pending seek first, then the end of the range, and only then fills the packet queues.
  // The lock is released around seeks and reads, so other calls can change the flags in the
  // meantime; each round looks at them again.
  QMutexLocker lock(&mutex_);
  if (videoStream_ < 0) {
    // No program is open: nothing to read, so requests end here.
    seekRequested_ = false;
    EndStepL();
    return;
  }
  while (!isInterruptionRequested()) {
    if (seekRequested_) {
      const qint64 target = seekTargetMs_;
      // Cleared before the lock is released, so a request that arrives during the seek stays set
      // and is served in the next round.
      seekRequested_ = false;
      lock.unlock();
      const bool sought = SeekInput(target);
      lock.relock();
      if (sought) {
        endOfFile_ = drained_ = rangeEnded_ = false;
        videoPackets_.clear();
        audioPackets_.clear();
        // The decoders and frame queues still hold pictures from the old place. Decode clears both
        // when it sees this flag.
        flushRequested_ = true;
        videoClock_.Reset();
        readErrors_ = 0;
        AwaitKeyFrameL(target);
      }
      // A seek made while paused still has to show its frame, so the pause is lifted for one step.
      if (paused_) {
        paused_ = false;
        videoClock_.Unpause();
        step_ = true;
      }
      continue;
    }
    if (rangeEnded_) {
      // rangeEnded_ stays set through this pause, and a successful seek clears it.
      if (!loop_ || step_) {
        paused_ = true;
        videoClock_.Pause();
        return;
      }
      // The last frame stays up for its time before the range starts over;
      // a one-frame range would otherwise loop as fast as it decodes.
      if (playing_ && !paused_ && videoClock_.HasOrigin() &&
          double(outMs_) + startOffsetMs_ - double(videoClock_.Read()) >= 1.0) {
        // With out at 5000, no offset and the clock at 4970, 30 ms are left. They pass in short
        // naps without the lock, and the return lets the loop serve requests in between.
        lock.unlock();
        QThread::msleep(kNotDueNapMs);
        return;
      }
      const qint64 in = inMs_;
      lock.unlock();
      SeekInput(in);
      lock.relock();
      AwaitKeyFrameL(in);
      videoClock_.Reset();
      endOfFile_ = drained_ = rangeEnded_ = false;
      videoPackets_.clear();
      audioPackets_.clear();
      flushRequested_ = true;
      readErrors_ = 0;
      continue;
    }
    // One full queue stops all reading, because the stream of the next packet is not known until
    // it has been read.
    if (videoPackets_.size() > kMaxQueuedPackets || audioPackets_.size() > kMaxQueuedPackets ||
        endOfFile_)
      return;

    PacketPtr packet(av_packet_alloc());
    if (!packet)
      return;
    lock.unlock();
    const int result = av_read_frame(formatContext_, packet.get());
    lock.relock();
    if (result < 0) {
      const bool atEnd =
          result == AVERROR_EOF || (formatContext_->pb && avio_feof(formatContext_->pb));
      // The input ended before a usable key frame came, so the search goes on from an earlier
      // point.
      if (atEnd && awaitingKey_ && SeekBackForKeyFrame(lock))
        continue;
      if (atEnd || ++readErrors_ >= kMaxReadErrors)
        endOfFile_ = true;
      return;
    }
    readErrors_ = 0;
    const int stream = packet->stream_index;
    if (stream != videoStream_ && stream != audioStream_)
      continue;
    if (awaitingKey_) {
      // Audio before the key frame is dropped as well, so both streams start at about the same
      // place.
      if (stream != videoStream_ || !(packet->flags & AV_PKT_FLAG_KEY) ||
          !AcceptKeyFrame(lock, packet.get()))
        continue;
    }
    const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    // Only playback is held to the out-point. A step can show a frame beyond it.
    if (playing_ && stamp != AV_NOPTS_VALUE) {
      if (StreamMs(stamp, stream) - startOffsetMs_ > outMs_)
        continue;
      // Video packets come in decoding order: one decoded after the
      // out-point ends the range's input, so the rest of a long file is
      // not read through.
      if (stream == videoStream_ && packet->dts != AV_NOPTS_VALUE &&
          StreamMs(packet->dts, stream) - startOffsetMs_ > outMs_) {
        endOfFile_ = true;
        continue;
      }
    }
    (stream == videoStream_ ? videoPackets_ : audioPackets_).push_back(std::move(packet));
  }
}

void MoviePlayer::Decode() {
  bool flush = false;
  {
    QMutexLocker lock(&mutex_);
    if (flushRequested_) {
      videoFrames_.clear();
      audioFrames_.clear();
      stepCandidate_ = QueuedFrame();
      flushRequested_ = false;
      // After a flush the decoder takes packets again, and the next end of input needs a drain
      // packet of its own.
      drainSent_ = false;
      audioNextStamp_ = AV_NOPTS_VALUE;
      flush = true;
    }
  }
  // Only this thread touches the decoders; they run without the lock so
  // that the layer's calls never wait for a decode.
  if (flush) {
    if (videoDecoder_)
      avcodec_flush_buffers(videoDecoder_.get());
    if (audioDecoder_)
      avcodec_flush_buffers(audioDecoder_.get());
  }
  DecodeVideo();
  DecodeAudio();
}

// Asks the decoder for a frame first and feeds it a packet only when it has none to give, until
// four frames are queued or no input is left. At the end of the input it is drained, and its
// end-of-file answer turns endOfFile_ into drained_, which tells Present that no more frames will
// follow.
void MoviePlayer::DecodeVideo() {
  AVCodecContext* decoder = videoDecoder_.get();
  if (!decoder)
    return;
  FramePtr frame(av_frame_alloc());
  if (!frame)
    return;
  while (!isInterruptionRequested()) {
    {
      QMutexLocker lock(&mutex_);
      if (videoFrames_.size() > kMaxQueuedFrames || flushRequested_)
        return;
    }
    const int received = avcodec_receive_frame(decoder, frame.get());
    QMutexLocker lock(&mutex_);
    if (received == 0) {
      frame->pts = frame->best_effort_timestamp;
      {
        QMutexLocker size(&sizeMutex_);
        // The decoded size can differ from the one known at opening, or change within the stream.
        pictureSize_ = QSize(frame->width, frame->height);
      }
      hasBFrames_ = decoder->has_b_frames > 0;
      QueuedFrame entry;
      // The clone refers to the same picture buffers, so no pixels are copied, and frame can be
      // used again after the unref.
      entry.frame.reset(av_frame_clone(frame.get()));
      // NaN marks a frame without a stamp. Comparisons with it are false, so Present finds it
      // neither early nor late and shows it at once.
      entry.time = frame->pts == AV_NOPTS_VALUE ? std::numeric_limits<double>::quiet_NaN()
                                                : StreamMs(frame->pts, videoStream_);
      av_frame_unref(frame.get());
      if (entry.frame)
        videoFrames_.push_back(std::move(entry));
      continue;
    }
    if (received == AVERROR_EOF) {
      if (endOfFile_) {
        endOfFile_ = false;
        drained_ = true;
      }
      return;
    }
    // The decoder wants input (or reported a broken packet, which is dropped).
    if (!videoPackets_.empty()) {
      PacketPtr packet = std::move(videoPackets_.front());
      videoPackets_.pop_front();
      lock.unlock();
      avcodec_send_packet(decoder, packet.get());
      continue;
    }
    if (endOfFile_ && !drainSent_) {
      // The null packet starts the drain. The flag keeps it to one until the next flush.
      drainSent_ = true;
      lock.unlock();
      avcodec_send_packet(decoder, nullptr);
      continue;
    }
    return;
  }
}

void MoviePlayer::DecodeAudio() {
  AVCodecContext* decoder = audioDecoder_.get();
  FramePtr frame(decoder ? av_frame_alloc() : nullptr);
  QMutexLocker lock(&mutex_);
  // Packets that cannot be decoded are thrown away, since a full audio queue would stop
  // ReadPackets for video too.
  if (!frame) {
    audioPackets_.clear();
    return;
  }
  while (!audioPackets_.empty() && audioFrames_.size() <= kMaxQueuedFrames &&
         !isInterruptionRequested()) {
    PacketPtr packet = std::move(audioPackets_.front());
    audioPackets_.pop_front();
    lock.unlock();
    avcodec_send_packet(decoder, packet.get());
    std::vector<FramePtr> decoded;
    while (avcodec_receive_frame(decoder, frame.get()) == 0) {
      decoded.emplace_back(av_frame_clone(frame.get()));
      av_frame_unref(frame.get());
    }
    lock.relock();
    for (FramePtr& out : decoded) {
      if (!out || out->sample_rate <= 0)
        continue;
      // Audio stamps are counted in samples: 90000 in a 1/90000 base becomes 48000 at 48000 Hz.
      // The time of an audio entry is thus in samples, while that of a video entry is in ms.
      const AVRational samples{1, out->sample_rate};
      const int64_t stamp = out->best_effort_timestamp;
      if (stamp != AV_NOPTS_VALUE) {
        out->pts = av_rescale_q(stamp, decoder->pkt_timebase, samples);
      } else if (audioNextStamp_ != AV_NOPTS_VALUE) {
        // A frame without a stamp follows on from the one before: after 1024 samples at 48000 it
        // gets 49024. The former rate is kept with the count, so a change of rate is converted
        // correctly.
        out->pts = av_rescale_q(audioNextStamp_, AVRational{1, audioNextBaseDen_}, samples);
      }
      if (out->pts != AV_NOPTS_VALUE) {
        audioNextStamp_ = out->pts + out->nb_samples;
        audioNextBaseDen_ = out->sample_rate;
      }
      QueuedFrame entry;
      entry.time = double(out->pts);
      entry.frame = std::move(out);
      audioFrames_.push_back(std::move(entry));
    }
  }
}

// Decoded audio only moves audioClock_ here and is then discarded. Emptying the queue is what lets
// DecodeAudio go on and ReadPackets keep reading.
void MoviePlayer::DropAudio() {
  QMutexLocker lock(&mutex_);
  for (const QueuedFrame& entry : audioFrames_) {
    if (entry.frame && entry.frame->pts != AV_NOPTS_VALUE)
      audioClock_.Present(qint64(entry.time));
  }
  audioFrames_.clear();
}

// Takes the picture out of the entry, which the caller then drops. The raised count tells
// CopyFrame that there is something new.
void MoviePlayer::PresentL(QueuedFrame& entry) {
  if (std::isfinite(entry.time))
    videoClock_.Present(qint64(entry.time));
  lastShownMs_ = entry.time;
  lastShown_ = std::move(entry.frame);
  ++presentedCount_;
  // The entry may be stepCandidate_ itself, so it is cleared only after its picture has been moved
  // out.
  stepCandidate_ = QueuedFrame();
}

void MoviePlayer::EndStepL() {
  paused_ = true;
  videoClock_.Pause();
  step_ = false;
}

// Shows at most one frame per call, after dropping those outside the range or before a step's
// target. It returns at once when a seek is pending, because the queue then still holds frames of
// the old place.
void MoviePlayer::Present() {
  for (;;) {
    QMutexLocker lock(&mutex_);
    if (seekRequested_ || isInterruptionRequested() || (paused_ && !step_))
      return;
    if (videoFrames_.empty()) {
      // An empty queue alone may just mean slow decoding. Only after the drain is the range over,
      // so the decoder's last frames still get their turn.
      if (drained_) {
        endOfFile_ = drained_ = false;
        rangeEnded_ = true;
        // A step whose target lies beyond every frame shows the last one.
        if (step_) {
          if (stepCandidate_.frame)
            PresentL(stepCandidate_);
          EndStepL();
        }
      }
      return;
    }
    QueuedFrame& oldest = videoFrames_.front();
    const double t = oldest.time;
    if (playing_) {
      // With out at 5000 and an offset of 400, stamps up to 5400 are shown. The first one beyond
      // ends the range without waiting for the end of the file.
      if (t > double(outMs_) + startOffsetMs_) {
        videoFrames_.pop_front();
        endOfFile_ = drained_ = false;
        rangeEnded_ = true;
        continue;
      }
      // Decoding starts at a key frame that may lie before the in-point. The frames in between
      // were needed to decode later ones but are not shown.
      if (t < double(inMs_) + startOffsetMs_) {
        videoFrames_.pop_front();
        continue;
      }
    }
    // A step passes over frames before its target; once the stream is
    // drained only the very last frame stands in for a target beyond it.
    if (step_ && t < double(seekTargetMs_) + startOffsetMs_ &&
        (!drained_ || videoFrames_.size() > 1)) {
      // Kept in case no frame reaches the target. With frames at 0, 40, 80 and 120 and a target of
      // 100, the first three are passed over and 120 is shown.
      stepCandidate_ = std::move(oldest);
      videoFrames_.pop_front();
      continue;
    }
    qint64 dueInMs = 0;
    if (videoClock_.HasOrigin() && std::isfinite(t))
      dueInMs = qint64(t - double(videoClock_.Read()));
    // A frame at 1040 with the clock at 1025 has 15 ms to go, so it stays queued for a later pass.
    // A late frame gives a negative number and is shown at once, as is the frame of a step.
    if (dueInMs >= 1 && !step_) {
      lock.unlock();
      QThread::msleep(kNotDueNapMs);
      return;
    }
    PresentL(oldest);
    videoFrames_.pop_front();
    if (step_)
      EndStepL();
    return;
  }
}

}  // namespace MiniMoviePlayer
