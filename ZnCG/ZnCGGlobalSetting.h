#pragma once

#include "ZnCGEffectLibrary.h"
#include "ZnCG_global.h"

#include <platform/ProcessObject.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

class QStandardItemModel;
class ZnWebEngineView;

// Milliseconds of a monotonic clock.
ZNCG_EXPORT quint64 MyNow();

// Engine-wide settings: output size and frame rate, the shared web text
// engine, the effect library and the start of the engine.
class ZNCG_EXPORT ZnCGGlobalSetting : public QObject {
  Q_OBJECT

 public:
  enum CGDLLLoaderType { LoaderEditor = 0, LoaderOther = 1 };

  static constexpr int kEffectIdRole = ZnCGEffectLibrary::kEffectIdRole;        // 257
  static constexpr int kEffectGroupRole = ZnCGEffectLibrary::kEffectGroupRole;  // 258

  static ZnCGGlobalSetting& instance();

  void Init_DLL(CGDLLLoaderType type);
  void Unint_DLL();
  CGDLLLoaderType LoadType() const { return loaderType_; }

  void setCGFileSize(const QSize& size);
  void SetCGFileWidth(int width);
  void SetCGFileHeight(int height);
  QSize getCGFileSize() const { return outputSize_; }
  int GetCGFileWidth() const { return outputSize_.width(); }
  int GetCGFileHeight() const { return outputSize_.height(); }
  void SetCGFps(int fps);
  int GetCGFps() const { return fps_; }

  ZnWebEngineView* WebEngineView() const { return webEngine_; }
  void addCgId(const QString& id);
  void removeCgId(const QString& id);
  void reInitializeWebEngine();

  const QByteArray& GetHLSLSourceCode() const { return shaderSource_; }

  // The effect library, handed on to ZnCGEffectLibrary.
  QStandardItemModel* GetEffectModel() const;
  bool AddEffectToDB(const QString& id, const QString& name, const QString& group,
                     const QByteArray& content);
  bool UpdateEffectToDB(const QString& id, const QString& name, const QString& group,
                        const QByteArray& content);
  bool DelEffectbyId(const QString& id);
  QByteArray GetEffectbyId(const QString& id);
  QList<QByteArray> GetAllEffectFromDB();
  int EffectConflictTest(const QString& name, QJsonObject& effect, const QString& id);
  QString GetEffectUniqueName(const QString& name, const QString& id);

  // The next name tried when a name is taken: "a" -> "a(1)", "a(1)" -> "a(2)".
  static QString EffectNameSuccessor(const QString& name);

 signals:
  void signalCGSizeChanged(QSize size);
  void SignalCGFpsChanged(int fps);

 private:
  friend class ZnPlatform::ProcessObject<ZnCGGlobalSetting>;
  ZnCGGlobalSetting();
  ~ZnCGGlobalSetting() override;

  QSize outputSize_{-1, -1};
  int fps_ = 0;
  bool started_ = false;
  QByteArray shaderSource_;
  ZnWebEngineView* webEngine_ = nullptr;
  ZnCGEffectLibrary* library_ = nullptr;  // process-wide; outlives the settings
  CGDLLLoaderType loaderType_ = LoaderEditor;
};
