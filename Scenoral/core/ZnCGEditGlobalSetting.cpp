/*
 * Holds the editor's shared state and tells listeners when the project part of it changes. The
 * setters for resolution, frame rate, file name and modified flag return early on an equal value;
 * otherwise they store first and signal second, so a slot that calls the getter sees the new
 * value. The constructor loads the display settings from the configuration file, and SaveSafeFrame
 * writes them back. Renames and deletions of data sources come from the registry and are passed on
 * as this object's own signals.
 */
#include "ZnCGEditGlobalSetting.h"

#include "ZnConfig.h"
#include "ZnVersionRecord.h"

#include <QApplication>

// Without a QApplication no new object is made, but one that already exists is still handed to
// Get. Callers must check the result for null.
ZnCGEditGlobalSetting* ZnCGEditGlobalSetting::instance() {
  // The editor's alone: programs without a widget application have none.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) &&
      !ZnPlatform::ProcessObject<ZnCGEditGlobalSetting>::IfMade())
    return nullptr;
  // Destroyed as the application object goes down.
  return ZnPlatform::ProcessObject<ZnCGEditGlobalSetting>::Get(
      [] { return new ZnCGEditGlobalSetting; });
}

ZnCGEditGlobalSetting::ZnCGEditGlobalSetting() : QObject(nullptr) {
  clientUuid_ = QUuid::createUuid().toString(QUuid::WithBraces);
  sources_ = ZnXDataRegistry::instance();
  // Signal joined to signal: listeners connect to this object and need not know the registry.
  connect(sources_, &ZnXDataRegistry::sourceRenamed, this,
          &ZnCGEditGlobalSetting::signalUpdateXDataTableName);
  connect(sources_, &ZnXDataRegistry::sourceDeleted, this,
          &ZnCGEditGlobalSetting::signalDeleteXDataTableName);
  ReadSafeFrame(&safeFrame_, &backColour_);
}

ZnCGEditGlobalSetting::~ZnCGEditGlobalSetting() = default;

void ZnCGEditGlobalSetting::SetCGResolution(QSize size) {
  if (size == resolution_)
    return;
  resolution_ = size;
  emit signalCGResolutionChanged(resolution_);
}

void ZnCGEditGlobalSetting::SetCGFps(int fps) {
  if (fps == fps_)
    return;
  fps_ = fps;
  emit signalCGChangedFPS(fps_);
}

void ZnCGEditGlobalSetting::SetFileName(const QString& fileName) {
  if (fileName == fileName_)
    return;
  fileName_ = fileName;
  emit signalFileNameChanged(fileName_);
}

void ZnCGEditGlobalSetting::SetFileChanged(bool changed) {
  if (changed == fileChanged_)
    return;
  fileChanged_ = changed;
  emit signalFileChanged(fileChanged_);
}

// Overwrites each field, so the defaults in SafeFrameSetting do not survive a missing key: an
// absent TopWidth becomes 0, not 10.
void ZnCGEditGlobalSetting::ReadSafeFrame(SafeFrameSetting* frame, QColor* backColour) {
  const QString file = ConfigFilePath();
  const QString group = QLatin1String(kConfigGroup);
  auto read = [&](const char* key) { return ReadConfigValue(file, group, QLatin1String(key)); };
  frame->isLine = read("isLine").toInt() != 0;
  frame->TopWidth = read("TopWidth").toInt();
  frame->LeftWidth = read("LeftWidth").toInt();
  frame->LineWidth = double(read("LineWidth").toInt());
  *backColour = QColor(read("BackColour"));
  frame->LineColour = QColor(read("LineColour"));
}

void ZnCGEditGlobalSetting::SaveSafeFrame() {
  const QString file = ConfigFilePath();
  const QString group = QLatin1String(kConfigGroup);
  auto write = [&](const char* key, const QString& value) {
    WriteConfigValue(file, group, QLatin1String(key), value);
  };
  write("isLine", safeFrame_.isLine ? QStringLiteral("1") : QStringLiteral("0"));
  write("TopWidth", QString::number(safeFrame_.TopWidth));
  write("LeftWidth", QString::number(safeFrame_.LeftWidth));
  write("LineWidth", QString::number(safeFrame_.LineWidth, 'g', 6));
  // QColor::name gives "#rrggbb", so an alpha value is not kept in the file.
  write("BackColour", backColour_.name());
  write("LineColour", safeFrame_.LineColour.name());
}

bool ZnCGEditGlobalSetting::ReadVersionInfo(const QString& programPath) {
  Q_UNUSED(programPath)
  return ReadVersionInfo(ZnVersionRecord::Built());
}

// On an empty record the four strings keep what they held before.
bool ZnCGEditGlobalSetting::ReadVersionInfo(const ZnVersionRecord& record) {
  if (record.strings.isEmpty())
    return false;
  record.readShown(&productName_, &version_, &companyName_, &legalNotice_);
  return true;
}

QString ZnCGEditGlobalSetting::GetCompanyAddress() const {
  return ZnVersionRecord::ContactAddress();
}

QString ZnCGEditGlobalSetting::GetTelephone() const {
  return ZnVersionRecord::ContactTelephone();
}

QString ZnCGEditGlobalSetting::GetEmail() const {
  return ZnVersionRecord::ContactEmail();
}

// A null splash also drops the calls passed with it, so the functions and whatever they captured
// are released, and StartSplash, WaitSplash and FinishSplash then do nothing.
void ZnCGEditGlobalSetting::SetSplash(ZnSplashScreen* splash, SplashCalls calls) {
  splash_ = splash;
  splashCalls_ = splash ? std::move(calls) : SplashCalls();
}

void ZnCGEditGlobalSetting::StartSplash() {
  if (splashCalls_.start)
    splashCalls_.start();
}

void ZnCGEditGlobalSetting::WaitSplash(int ms) {
  if (splashCalls_.wait)
    splashCalls_.wait(ms);
}

void ZnCGEditGlobalSetting::FinishSplash() {
  if (splashCalls_.finish)
    splashCalls_.finish();
}
