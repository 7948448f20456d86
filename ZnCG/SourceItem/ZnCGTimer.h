#pragma once

#include "ZnCGTimerBuilder.h"
#include "ZnCGWord.h"

// Layer of type 5: a duration counted from the page's timeline (the
// layer-local time a frame hands it), so the same tick always shows the
// same text. Painted only when the text changes.
class ZNCG_EXPORT ZnCGTimer : public ZnCGWord {
  Q_OBJECT

 public:
  static constexpr int kStoredVersion = 2;

  ZnCGTimer(ZnRender::RenderDevice* device, QObject* parent);
  ~ZnCGTimer() override;

  int GetRiseType();
  int GetTimerFormatType();
  qint64 GetBeginTick();
  quint8 GetDisplayRole();
  void SetRiseType(int type);
  void SetTimerFormatType(int type);
  void SetBeginTick(qint64 ms);
  void SetDisplayRole(quint8 role);

  QJsonObject ObjectToJsonImpl() override;
  void JsonToObjectImpl(const QJsonObject& advancedSet) override;
  void ResetStatusImpl(bool previewing) override;

 public slots:
  void drawText(const QString& text, bool bsignal);

 protected:
  bool RefreshTextureByLock(qint64 layerMs) override;

 private:
  // Runs change under the mutex and reports content when it says so.
  void changeBuilder(const std::function<bool(ZnCGTimerBuilder&)>& change);
  void loadOldUnits(const QJsonArray& units);

  ZnCGTimerBuilder builder_;
  QString lastText_;
};
