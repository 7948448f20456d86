/*
 * Keeps the state shared by the whole engine: output size, frame rate, shader source, the web text
 * view and a pointer to the effect library. The constructor prepares the log, the shader text, the
 * view and the library, while Init_DLL starts the render system and Unint_DLL stops it and deletes
 * the view. The size and rate setters store the new value and then signal it, but only when it
 * differs from the old one. The effect calls go straight through to ZnCGEffectLibrary.
 */
#include "ZnCGGlobalSetting.h"

#include "ZnCGEffectLibrary.h"
#include "ZnCGLog.h"
#include "ZnCGNamespace.h"
#include "SourceItem/ZnWebEngineView.h"
#include "render_system/RenderSystem.h"

#include <platform/AppDir.h>

#include <QApplication>
#include <QFile>

#include <chrono>

// The clock's starting point is arbitrary, so only the difference between two values means
// something; it cannot be turned into a date.
quint64 MyNow() {
  using namespace std::chrono;
  return quint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ZnCGGlobalSetting& ZnCGGlobalSetting::instance() {
  return *ZnPlatform::ProcessObject<ZnCGGlobalSetting>::Get([] { return new ZnCGGlobalSetting; });
}

ZnCGGlobalSetting::ZnCGGlobalSetting() {
  // Comes first, ahead of the log line written further down.
  ZnCGLog::Start();
  // Qt needs the type registered by name to carry it through queued signal connections.
  qRegisterMetaType<ZnCG_NS::CG_Update_Level>("ZnCG_NS::CG_Update_Level");

  // If the file cannot be opened the source stays empty and construction goes on.
  QFile shader(ZnPlatform::AppFilePath(QStringLiteral("hlsl/ps_alphaOP")));
  if (shader.open(QIODevice::ReadOnly))
    shaderSource_ = shader.readAll();

  ZNCG_LOG_WARNING("zncg_dll load end!");

  // The web text engine is a widget: a host without widgets has none.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    webEngine_ = new ZnWebEngineView();

  // Made here, so that it outlives the settings at exit.
  library_ = &ZnCGEffectLibrary::instance();
}

ZnCGGlobalSetting::~ZnCGGlobalSetting() {
  delete webEngine_;
}

// While the engine is started, further calls do nothing, so the loader type of the first call
// stays in force.
void ZnCGGlobalSetting::Init_DLL(CGDLLLoaderType type) {
  if (started_)
    return;
  if (webEngine_)
    webEngine_->initPage();
  ZnCG_NS::RenderSystem::Instance()->Init();
  started_ = true;
  loaderType_ = type;
}

void ZnCGGlobalSetting::Unint_DLL() {
  ZnCG_NS::RenderSystem::Instance()->Uninit();
  started_ = false;
  // Clearing the pointer turns the calls that use the view into no-ops and keeps the destructor
  // from deleting it twice.
  delete webEngine_;
  webEngine_ = nullptr;
}

void ZnCGGlobalSetting::setCGFileSize(const QSize& size) {
  if (size.width() == outputSize_.width() && size.height() == outputSize_.height())
    return;
  // Stored before the signal, so that a listener asking for the size gets the new one.
  outputSize_ = size;
  emit signalCGSizeChanged(size);
}

void ZnCGGlobalSetting::SetCGFileWidth(int width) {
  // The size starts at -1 by -1, so setting width 1920 first signals 1920 by -1. Pages ignore a
  // size with a side below 1 and follow once the height is set too.
  setCGFileSize(QSize(width, outputSize_.height()));
}

void ZnCGGlobalSetting::SetCGFileHeight(int height) {
  setCGFileSize(QSize(outputSize_.width(), height));
}

void ZnCGGlobalSetting::SetCGFps(int fps) {
  if (fps == fps_)
    return;
  fps_ = fps;
  emit SignalCGFpsChanged(fps);
}

// There is no view in a host without widgets or after Unint_DLL; the id is then dropped.
void ZnCGGlobalSetting::addCgId(const QString& id) {
  if (webEngine_)
    webEngine_->addCgId(id);
}

void ZnCGGlobalSetting::removeCgId(const QString& id) {
  if (webEngine_)
    webEngine_->removeCgId(id);
}

void ZnCGGlobalSetting::reInitializeWebEngine() {
  if (webEngine_)
    webEngine_->reInitialize();
}

// ---- effect library: handed on to the library object ----

QStandardItemModel* ZnCGGlobalSetting::GetEffectModel() const {
  return library_->GetEffectModel();
}

bool ZnCGGlobalSetting::AddEffectToDB(const QString& id, const QString& name, const QString& group,
                                      const QByteArray& content) {
  return library_->AddEffectToDB(id, name, group, content);
}

bool ZnCGGlobalSetting::UpdateEffectToDB(const QString& id, const QString& name,
                                         const QString& group, const QByteArray& content) {
  return library_->UpdateEffectToDB(id, name, group, content);
}

bool ZnCGGlobalSetting::DelEffectbyId(const QString& id) {
  return library_->DelEffectbyId(id);
}

QByteArray ZnCGGlobalSetting::GetEffectbyId(const QString& id) {
  return library_->GetEffectbyId(id);
}

QList<QByteArray> ZnCGGlobalSetting::GetAllEffectFromDB() {
  return library_->GetAllEffectFromDB();
}

// As in the library, effect is replaced by the stored one when the result is 2.
int ZnCGGlobalSetting::EffectConflictTest(const QString& name, QJsonObject& effect,
                                          const QString& id) {
  return library_->EffectConflictTest(name, effect, id);
}

QString ZnCGGlobalSetting::EffectNameSuccessor(const QString& name) {
  // Needs no settings object, so it calls the library's static method instead of going through
  // library_.
  return ZnCGEffectLibrary::EffectNameSuccessor(name);
}

QString ZnCGGlobalSetting::GetEffectUniqueName(const QString& name, const QString& id) {
  return library_->GetEffectUniqueName(name, id);
}
