#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUuid>

class QFile;
class QJsonArray;
class QJsonObject;
class ZnCG;
class ZnMediaReport;
class ZnOnair_Studio;
class ZnOnair_StudioUi;
class ZnProSetDlg;

// The new project's page format and name.
struct ProjectInfo {
  QSize size;
  QString name;
  int fps = 25;
};

// The main window's project: new, open, save, save as and close, the recent
// files and the modified mark after the file name.
class ZnStudioProjects : public QObject {
  Q_OBJECT

 public:
  ZnStudioProjects(ZnOnair_Studio* window, const ZnOnair_StudioUi& ui);

  // The document of a project or template file; a negative result, after
  // the message saying why, when it is missing or no compatible container.
  static int ReadCGFileJson(QFile* file, QJsonObject& document);
  static int ReadCGFileJson(const QString& path, QJsonObject& document);

  // While a project's pages are made one after the other.
  bool isLoadingPages() const { return loadingPages_; }

  bool NewProject();
  bool OpenCGFile(const QString& path);
  bool SaveCGFile(const QString& path, QString& error);
  void ResetProject();
  void SetProjectInfo(const ProjectInfo& info);
  // A new page made from a stored page object, shown as it was stored: its
  // row shows the picture stored with it until the page is drawn, and its
  // layers' animation lines are open where they have animations. Null when
  // no page could be made.
  ZnCG* LoadPage(const QJsonObject& page);

  void slotCreate();
  void slotsOpen();
  bool slotSave();
  bool slotSaveOther();
  bool slotClose();
  void slotFileChanged(bool changed);
  void slotFileNameChanged(const QString& name);

 private:
  bool CreateProject(const ZnProSetDlg& dialog);
  // Makes a page of each stored page; report notes their layers' lost media.
  void LoadPages(const QJsonArray& pages, ZnMediaReport* report);
  bool hasProjectFile() const;
  bool askToSaveBeforeReplacing();

  ZnOnair_Studio* window_;
  const ZnOnair_StudioUi& ui_;
  // None of the pages but the last is ever on screen while they are made:
  // the compositor gets only that one.
  bool loadingPages_ = false;
  // The pictures the loaded pages were stored with, by page identity, for
  // saving pages that were never drawn since.
  QHash<QUuid, QByteArray> storedPictures_;
};
