#pragma once

#include "ZnXDataRegistry.h"

#include <ZnCG/ZnCG.h>
#include <platform/ProcessObject.h>

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class QStandardItemModel;
class ZnSplashScreen;
struct ZnVersionRecord;

// The canvas safe frame, kept in "config.ini".
struct SafeFrameSetting {
  bool isLine = true;
  int LeftWidth = 10;  // left and right margin, page pixels
  int TopWidth = 10;   // top and bottom margin, page pixels
  double LineWidth = 2.0;
  QColor LineColour = QColor(QStringLiteral("#ff0000"));
};

// What sending a page goes through; the settings keep it as an int.
enum ZnOutputMode : int {
  kOutputNone = 0,  // no output connected
  kOutputIp = 1,
  kOutputSdi = 2,
};

// The editor's one settings and state object: page format and file of the
// project, its modified flag, the canvas display settings, the copy buffers,
// the output mode, the client identifier, the version strings, the way to
// the splash screen and the data sources. GUI thread only; made on first use
// and destroyed when the application object goes.
class ZnCGEditGlobalSetting : public QObject {
  Q_OBJECT

 public:
  // Null once the object has been destroyed at exit, and in programs
  // without a widget application object.
  static ZnCGEditGlobalSetting* instance();

  ~ZnCGEditGlobalSetting() override;

  // Project format and file.
  QSize GetCGResolution() const { return resolution_; }
  void SetCGResolution(QSize size);
  int GetCGFps() const { return fps_; }
  void SetCGFps(int fps);
  QString GetFileName() const { return fileName_; }
  void SetFileName(const QString& fileName);
  bool IsFileChanged() const { return fileChanged_; }
  void SetFileChanged(bool changed);

  // Display settings; the setters change memory only, SaveSafeFrame writes
  // both to "config.ini".
  SafeFrameSetting GetSafeFrame() const { return safeFrame_; }
  void SetSafeFrame(const SafeFrameSetting& frame) { safeFrame_ = frame; }
  QColor GetBackColour() const { return backColour_; }
  void SetBackColour(const QColor& colour) { backColour_ = colour; }
  void SaveSafeFrame();
  // Reads the display settings as the constructor does: keys that are
  // missing read as off, 0 and invalid colours.
  static void ReadSafeFrame(SafeFrameSetting* frame, QColor* backColour);

  // Copy buffers, in memory only.
  void SetCopiedCGs(const QList<QJsonObject>& pages) { copiedPages_ = pages; }
  QList<QJsonObject> GetCopiedCGs() const { return copiedPages_; }
  void SetCopiedLayers(const ZnCG_NS::_copySubItem& layers) { copiedLayers_ = layers; }
  ZnCG_NS::_copySubItem GetCopiedLayers() const { return copiedLayers_; }

  // One of ZnOutputMode.
  int GetOutputMode() const { return outputMode_; }
  void SetOutputMode(int mode) { outputMode_ = mode; }
  // A braced UUID made once per run.
  QString GetClientUuid() const { return clientUuid_; }

  // Fills the version strings from the record built into the program; the
  // path of the program file is not needed for that. False when the record
  // is empty.
  bool ReadVersionInfo(const QString& programPath);
  bool ReadVersionInfo(const ZnVersionRecord& record);
  QString GetProductName() const { return productName_; }
  QString GetVersion() const { return version_; }
  QString GetCompanyName() const { return companyName_; }
  QString GetLegalNotice() const { return legalNotice_; }
  QString GetCompanyAddress() const;
  QString GetTelephone() const;
  QString GetEmail() const;

  // Splash screen: the start-up code owns it and hands it in with the calls
  // that drive it (and a null splash before it goes); without one the calls
  // do nothing.
  struct SplashCalls {
    std::function<void()> start;
    std::function<void(int ms)> wait;
    std::function<void()> finish;
  };
  void SetSplash(ZnSplashScreen* splash, SplashCalls calls);
  void StartSplash();
  void WaitSplash(int ms = -1);
  void FinishSplash();
  ZnSplashScreen* GetSplash() const { return splash_; }

  QString GetEffectExportPath() const { return effectExportPath_; }
  void SetEffectExportPath(const QString& path) { effectExportPath_ = path; }
  void SetCurXDataTableName(const QString& name) { curXDataTableName_ = name; }
  QString GetCurXDataTableName() const { return curXDataTableName_; }

  // Data sources: these forward to ZnXDataRegistry::instance, which new
  // code calls directly. Data layers bind to sources by name.
  STRU_XDATA_WIDGET_INFO* AddXDataTable(const QString& name, const QString& url, int dataType,
                                        const QString& uidText, const QString& weiboName) {
    return sources_->AddXDataTable(name, url, dataType, uidText, weiboName);
  }
  void RemoveXDataTable(const QUuid& uid) { sources_->RemoveXDataTable(uid); }
  void RenameXDataTable(const QUuid& uid, const QString& newName) {
    sources_->RenameXDataTable(uid, newName);
  }
  bool DeleteXDataByType(int dataType) { return sources_->DeleteXDataByType(dataType); }
  std::vector<STRU_XDATA_WIDGET_INFO> LoadXDataTables() { return sources_->LoadXDataTables(); }
  STRU_XDATA_WIDGET_INFO* GetXDataTable(const QUuid& uid) const {
    return sources_->GetXDataTable(uid);
  }
  STRU_XDATA_WIDGET_INFO* GetXDataTableByName(const QString& name) const {
    return sources_->GetXDataTableByName(name);
  }
  bool HasXDataTable(const QString& name) const { return sources_->HasXDataTable(name); }
  STRU_XDATA_WIDGET_INFO* GetNextXDataTable(const QUuid& uid) const {
    return sources_->GetNextXDataTable(uid);
  }
  int GetXDataRowCount(const QString& name) const { return sources_->GetXDataRowCount(name); }
  QStringList GetXDataHeaders(const QString& name) const { return sources_->GetXDataHeaders(name); }
  std::vector<QStringList> GetXDataContent(const QString& name, const QStringList& titles) const {
    return sources_->GetXDataContent(name, titles);
  }
  QStringList GetXDataTableNames() const { return sources_->GetXDataTableNames(); }
  QList<STRU_XDATA_COLUMN_INFO> GetXDataColumns(const QString& name) const {
    return sources_->GetXDataColumns(name);
  }
  STRU_XDATA_WIDGET_INFO* GetXDataTableByUrl(const QString& url) const {
    return sources_->GetXDataTableByUrl(url);
  }
  bool HasXDataTableUrl(const QString& url) const { return sources_->HasXDataTableUrl(url); }
  std::vector<QStringList> GetXDataContentByFormat(const QString& name,
                                                   const QString& format) const {
    return sources_->GetXDataContentByFormat(name, format);
  }
  QStandardItemModel* GetXDataModel() const { return sources_->GetXDataModel(); }

 signals:
  void signalFileChanged(bool bChange);
  void signalFileNameChanged(QString);
  void signalCGResolutionChanged(QSize);
  void signalCGChangedFPS(int);
  void signalUpdateXDataTableName(QString oldTableName, QString newTableName);
  void signalDeleteXDataTableName(QString tableName);

 private:
  friend class ZnPlatform::ProcessObject<ZnCGEditGlobalSetting>;
  ZnCGEditGlobalSetting();

  SafeFrameSetting safeFrame_;
  QColor backColour_;
  QString productName_;
  QString version_;
  QString companyName_;
  QString legalNotice_;
  QString fileName_;
  QSize resolution_{-1, -1};
  int fps_ = 0;
  bool fileChanged_ = false;
  QList<QJsonObject> copiedPages_;
  ZnCG_NS::_copySubItem copiedLayers_;
  ZnSplashScreen* splash_ = nullptr;
  SplashCalls splashCalls_;
  QString effectExportPath_;
  // Made before this object, so destroyed after it.
  ZnXDataRegistry* sources_ = nullptr;
  QString curXDataTableName_;
  QString clientUuid_;
  int outputMode_ = kOutputNone;
};
