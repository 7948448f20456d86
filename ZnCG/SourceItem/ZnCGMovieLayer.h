#pragma once

#include "ZnCGSubItem.h"

#include <QVector>

#include <atomic>

namespace MiniMoviePlayer {
class MoviePlayer;
}

// Layer of type 9: a video file on the page. While the page is edited it
// shows the frame of the media at the page's tick; while it is previewed
// the player plays on its own clock from the in-point. A file that does not
// open shows a placeholder picture. The file lives in the pool by path.
class ZNCG_EXPORT ZnCGMovieLayer : public ZnCGSubItem {
  Q_OBJECT

 public:
  // The host program provides the placeholder as a Qt resource.
  static const char kPlaceholderPath[];

  ZnCGMovieLayer(ZnRender::RenderDevice* device, QObject* parent);
  ~ZnCGMovieLayer() override;

  void SetMovieFile(const QString& path);
  // Relinks a missing file with the settings last loaded.
  void ReDirectFile(const QString& path);
  bool IsOpened() const { return opened_.load(); }

  // In-point and range length in ms of the media; ignored while unopened.
  void SetMovieDelay(qint64 ms);
  void SetMovieDuration(qint64 ms);
  qint64 GetMovieDelay();
  qint64 GetMovieDuration();
  qint64 GetMovieMaxDuration();
  int GetFps();
  bool HasBFrame();
  QVector<QString> GetProgramNames();
  int GetCurProgram();
  void ChangeToProgram(int index);
  void EnsureSize();
  // Kept for callers; the page's tick places the media.
  void Seek(qint64 ms);

  void SetLoop(bool loop) override;
  bool IsLoop() override;
  void ResetStatusImpl(bool previewing) override;
  QJsonObject ObjectToJsonImpl() override;
  void JsonToObjectImpl(const QJsonObject& advancedSet) override;

 protected:
  void SetFile(const QString& path, int program);
  bool RefreshTextureByLock(qint64 layerMs) override;

 private:
  void LoadSettings(const QJsonObject& advancedSet, bool registerFile);
  void set_last_image_null();
  bool Hide();

  MiniMoviePlayer::MoviePlayer* player_;
  qint64 lastTick_ = -1;
  // Number of the player's frame last copied into the texture; -1 for none.
  qint64 lastFramePos_ = -1;
  // Read by frames on the compositor thread while the GUI thread opens.
  std::atomic<bool> opened_{false};
  QJsonObject lastLoadedSettings_;
  QImage placeholder_;
  // The placeholder is uploaded once per texture, not every frame.
  bool placeholderWritten_ = false;
};
