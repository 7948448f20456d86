#pragma once

#include "PictureLimit.h"
#include "ZnCGNamespace.h"
#include "ZnCG_global.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

class QIODevice;

// Owns the pictures of an image sequence layer and decides which one is
// current. An animated file (or a one-file list) is decoded whole into
// memory; otherwise each file is one frame and only the wanted file is
// decoded, on this thread. While playing, the frames advance on the wall
// clock.
class ZNCG_EXPORT ZnCGImageReadThread : public QThread {
  Q_OBJECT

 public:
  // Used when the engine has no output frame rate yet.
  static constexpr int kFallbackFps = 25;
  // Browsers show GIF frames without a delay at this pace; so do we.
  static constexpr int kZeroDelayIntervalMs = 100;

  // The pictures of one file.
  struct Decoded {
    QList<QImage> images;  // straight-alpha ARGB32, in order
    int intervalMs = 0;    // average frame delay of an animation; 0 when none
  };

  explicit ZnCGImageReadThread(QObject* parent = nullptr);
  // Stops the thread; waits at most for the one file being decoded.
  ~ZnCGImageReadThread() override;

  // Decodes on the calling thread what must be there at once (the animated
  // file, or the first decodable file of a list), then installs the list.
  // Every file's header is checked against limit first: a file beyond it,
  // or with a damaged header, is never decoded.
  void SetFiles(const QList<ZnCG_NS::CGImgInfo>& files, const PictureLimit& limit = PictureLimit());
  // The first file of the list that was refused or did not decode when the
  // list was set.
  ZnCG_NS::MediaFault GetFault();
  void SetFps(int fps);
  int GetFps();
  void SetLoop(bool loop);
  bool IsLoop();

  void UpdateRange();
  void SetStartTime(qint64 ms);
  void SetEndTime(qint64 ms);
  qint64 GetStartTime();
  qint64 GetEndTime();
  qint64 GetTotalTime();

  void ShowAt(qint64 ms);
  void Play();
  void Stop();
  bool IsPlaying();

  // -1: no picture yet; 1: dst is the current picture, shown at a new index
  // (written to index); 2: the picture at index is still current.
  int CopyCurrent(QImage& dst, int& index);
  void ClearCurrent();
  int GetImageCount();
  int GetSourceSize();

  // The pictures of the file into out, when its header passes limit (all
  // frames of an animation count): MediaTooLarge, or MediaDamaged when no
  // decoder recognises the bytes or no picture comes out. With out null only
  // the header is checked. size gets the size the header declares.
  static ZnCG_NS::MediaStatus DecodeFile(QIODevice* device, const char* format,
                                         const PictureLimit& limit, Decoded* out,
                                         QSize* size = nullptr);

 protected:
  void run() override;

 private:
  static ZnCG_NS::MediaFault DecodeInfo(const ZnCG_NS::CGImgInfo& info, const PictureLimit& limit,
                                        Decoded* out);
  // The rest hold the lock.
  int FrameCountL() const;
  void SetIntervalL(int intervalMs);
  // An animation's average delay sets interval and frame rate.
  void SetAnimationPaceL(int intervalMs);
  void UpdateRangeL();
  bool HasWorkL() const;
  void AdvanceClockL();

  QList<ZnCG_NS::CGImgInfo> files_;
  PictureLimit limit_;
  ZnCG_NS::MediaFault fault_;
  QList<QImage> frames_;
  int sourceSize_ = 0;
  // Guards every field; never held while a file is decoded.
  QMutex mutex_;
  QWaitCondition wake_;
  bool animated_ = false;
  int fps_ = kFallbackFps;
  int intervalMs_ = 1000 / kFallbackFps;
  bool loop_ = false;
  int shownIndex_ = -1;
  int wantedIndex_ = 0;
  int startIndex_ = 0;
  bool playing_ = false;
  QImage current_;
  qint64 startTimeMs_ = 0;
  qint64 totalMs_ = 0;
  qint64 inMs_ = 0;
  int inIndex_ = 0;
  qint64 outMs_ = 0;
  int outIndex_ = 0;
  int longestDecodeMs_ = 0;
  // Files of the list that yield no picture; retried only with a new list.
  QSet<int> badFiles_;
  // Tells a decode that finished after the list was replaced to drop its result.
  quint64 generation_ = 0;
};
