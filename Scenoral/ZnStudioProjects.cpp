/*
 * Creates, opens, saves and closes projects. Opening reads the document first, then empties the
 * editor with ResetProject(), applies size and frame rate, loads the media pool and finally builds
 * the pages. Saving goes from slotSave() or slotSaveOther() to SaveCGFile(), and the slots clear
 * the changed flag after success. That flag in the global settings also decides whether the user
 * is asked before a project is replaced or closed. Thumbnails read from a file are kept by page
 * UUID and handed back when saving.
 */
#include "ZnStudioProjects.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "core/ZnConfig.h"
#include "core/ZnMediaReport.h"
#include "ZnOnair_Studio.h"
#include "ZnOnair_StudioUi.h"
#include "core/ZnProjectFile.h"
#include "ZnSplashScreen.h"
#include "ZnStudioOutput.h"
#include "ZnStudioPreview.h"
#include "IpOutput/ZnCGTransClass.h"
#include "Dump/ZnLog.h"
#include "ZnWidget/ZnEasySubtitlesDlg.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/ZnCG_Canvas.h"
#include "dialogs/ZnMsgDlg.h"
#include "dialogs/ZnProSetDlg.h"
#include "library/ZnCGThumbnailListWidget.h"
#include "library/ZnExhibitionPage.h"
#include "panels/ZnTreeWidget.h"
#include "timeline/StoryBoardItem.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/render_system/RenderSystem.h>
#include <ZnCG/resource_pool/ResourcePool.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QSplashScreen>

using ZnCG_NS::RenderSystem;

namespace {

ZnCGEditGlobalSetting* settings() {
  return ZnCGEditGlobalSetting::instance();
}

ZnCGManager* registry() {
  return ZnCGManager::instance();
}

}  // namespace

ZnStudioProjects::ZnStudioProjects(ZnOnair_Studio* window, const ZnOnair_StudioUi& ui)
    : QObject(window), window_(window), ui_(ui) {}

// False when the dialog is cancelled or the chosen file can't be opened.
bool ZnStudioProjects::NewProject() {
  ZnProSetDlg dialog(ZnProSetDlg::ModeStartUp, nullptr);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  ResetProject();
  return CreateProject(dialog);
}

bool ZnStudioProjects::CreateProject(const ZnProSetDlg& dialog) {
  // The dialog's text has two meanings: a file path when the user chose to open, otherwise the
  // name of the new project.
  if (dialog.m_nMode == ZnProSetDlg::ChoiceOpen)
    return OpenCGFile(dialog.m_strText);
  SetProjectInfo(ProjectInfo{dialog.m_size, dialog.m_strText, dialog.m_nFps});
  // A new project starts with one page, made after the size and frame rate are set because it
  // takes them from the engine.
  window_->CreateCGInfo();
  return true;
}

// Empties the editor for the next project. Output and models are let go before the pages they may
// refer to are removed.
void ZnStudioProjects::ResetProject() {
  window_->output()->SlotDisConnectClicked();
  // Must come before removeAll(), so the animation tree doesn't hold models of deleted pages.
  window_->cartoonTree()->detachModels();
  registry()->removeAll();
  ui_.ThumbnailListWidget->clear();
  ui_.m_pTotalPageNum->setText(QStringLiteral("0"));
  ui_.m_pCurrentPageNum->setText(QStringLiteral("0"));
  ZnCGTransClass::instance()->CloseConnection();
  // Detaching hands the subtitles page over to this call, which deletes it; with no page attached,
  // deleting null does nothing.
  delete window_->output()->easySubtitles()->DetachCG();
  window_->closeEffectCreater();
  // Placed after the removals, so a change flagged by them doesn't mark the emptied project as
  // modified.
  settings()->SetFileChanged(false);
  window_->canvas()->setRatio(1.0);
  storedPictures_.clear();
}

void ZnStudioProjects::SetProjectInfo(const ProjectInfo& info) {
  settings()->SetCGResolution(info.size);
  settings()->SetCGFps(info.fps);
  settings()->SetFileName(info.name);
  // Also when the settings held these values already: pages are made at the
  // engine's output size.
  ZnCGGlobalSetting::instance().setCGFileSize(info.size);
  ZnCGGlobalSetting::instance().SetCGFps(info.fps);
  ui_.m_showwidget->setFixedSize(info.size);
}

int ZnStudioProjects::ReadCGFileJson(QFile* file, QJsonObject& document) {
  // Negative results are failures, and that is what OpenCGFile() tests; the two handled here also
  // tell the user.
  const int read = ZnProjectFile::ReadDocument(file, document);
  if (read == ZnProjectFile::ReadMissing) {
    ZnOnair_Studio::showMessage(QStringLiteral("CG文件不存在！"));
    return read;
  }
  if (read == ZnProjectFile::ReadIncompatible) {
    ZnSplashScreen* splash = settings()->GetSplash();
    // A splash that is still visible is finished before the message opens.
    if (splash && splash->widget()->isVisible())
      settings()->FinishSplash();
    ZnOnair_Studio::showMessage(
        QStringLiteral("打开失败\n\n文件格式不兼容,您可以联系客服获取帮助!"));
  }
  return read;
}

int ZnStudioProjects::ReadCGFileJson(const QString& path, QJsonObject& document) {
  QFile file(path);
  return ReadCGFileJson(&file, document);
}

bool ZnStudioProjects::OpenCGFile(const QString& path) {
  window_->preview()->stop();
  QFile file(path);
  QJsonObject document;
  // Nothing has been reset so far, so an unreadable file leaves the open project in place.
  if (ReadCGFileJson(&file, document) < 0)
    return false;
  // Stored as an absolute path because hasProjectFile() takes a relative name for a project that
  // was never saved.
  const QString fullPath = QFileInfo(path).absoluteFilePath();
  ZN_LOG("open cg file, name = %s", fullPath.toUtf8().constData());
  AddRecentFile(fullPath);
  ResetProject();
  // A missing or non-numeric entry reads as 0.
  const QSize size(document.value(QStringLiteral("width")).toInt(),
                   document.value(QStringLiteral("height")).toInt());
  // Has to precede LoadPages(), since pages are created at the size and rate set here.
  SetProjectInfo(ProjectInfo{size, fullPath, document.value(QStringLiteral("fps")).toInt()});
  ZnMediaReport report;
  // Layers name their media by the pool entries: those come first. A damaged
  // media part leaves the pool as it was; the pages open without it.
  report.SetMediaPartDamaged(!ZnCG_NS::ResourcePool::Instance()->AddResource(&file));
  LoadPages(document.value(QStringLiteral("CGS")).toArray(), &report);
  // Once, with every page open and the current one on the canvas; nothing
  // the operator can change meanwhile, so the project is unmodified after.
  if (!report.IsEmpty())
    ZnOnair_Studio::showMessage(report.Text());
  settings()->SetFileChanged(false);
  return true;
}

void ZnStudioProjects::LoadPages(const QJsonArray& pages, ZnMediaReport* report) {
  loadingPages_ = true;
  // The guard runs however the loop ends: it clears the flag first, then adds the current page to
  // the renderer once instead of after each page.
  auto loaded = qScopeGuard([this] {
    loadingPages_ = false;
    RenderSystem::Instance()->AddToRender(registry()->GetCurCG());
  });
  for (const QJsonValue& value : pages) {
    const QJsonObject page = value.toObject();
    ZN_LOG("open cg file, step 1,name = %s",
           page.value(QStringLiteral("CG_Name")).toString().toUtf8().constData());
    // A page that could not be created is skipped and the rest still load.
    if (ZnCG* made = LoadPage(page))
      report->AddPage(made);
  }
}

ZnCG* ZnStudioProjects::LoadPage(const QJsonObject& page) {
  const CGInfo info = window_->CreateCGInfo();
  if (!info.cg)
    return nullptr;
  info.cg->JsonToCGObject(page);
  // The layers exist only after JsonToCGObject(), so their storyboard lines are opened here.
  for (ZnCGSubItem* layer : info.cg->GetItemList())
    StoryBoardItem::openLineOfStoredLayer(layer);
  const QByteArray picture = page.value(QStringLiteral("CG_TempletImage")).toString().toLatin1();
  if (picture.isEmpty())
    return info.cg;
  // Kept in its base64 form for the next save; the list row gets the decoded bytes. The UUID is
  // read after the JSON has been applied to the page.
  storedPictures_.insert(info.cg->GetUUID(), picture);
  if (ZnExhibitionPage* row = ui_.ThumbnailListWidget->itemOf(info.cg))
    row->ShowStoredPicture(QByteArray::fromBase64(picture));
  return info.cg;
}

// Writes the pages in registry order. The project name and the changed flag are left to the
// callers. They preset error with a general text, which stands if Save() gives no better one.
bool ZnStudioProjects::SaveCGFile(const QString& path, QString& error) {
  window_->preview()->stop();
  QList<ZnCG*> pages;
  for (const CGInfo& info : registry()->GetCGInfoList())
    pages << info.cg;
  ZnCGEditGlobalSetting* s = settings();
  if (!ZnProjectFile::Save(path, pages, s->GetCGResolution(), s->GetCGFps(), s->GetVersion(),
                           error, storedPictures_))
    return false;
  AddRecentFile(path);
  return true;
}

bool ZnStudioProjects::hasProjectFile() const {
  const QString name = settings()->GetFileName();
  // A new project named "Demo" has no file yet and gives false; "/work/demo.zn" gives true.
  return !name.isEmpty() && QFileInfo(name).isAbsolute();
}

bool ZnStudioProjects::slotSave() {
  // Nothing to write counts as success, so callers can go on.
  if (!settings()->IsFileChanged())
    return true;
  if (!hasProjectFile())
    return slotSaveOther();
  QString error = QStringLiteral("文件保存失败");
  if (!SaveCGFile(settings()->GetFileName(), error)) {
    ZnOnair_Studio::showMessage(error);
    return false;
  }
  settings()->SetFileChanged(false);
  return true;
}

bool ZnStudioProjects::slotSaveOther() {
  // An unsaved project named "Demo" is proposed as "Demo" in the save folder; for a saved one the
  // old folder is dropped and its file name kept.
  const QString proposed =
      ReadSavePath() + QLatin1Char('/') + QFileInfo(settings()->GetFileName()).fileName();
  QString path = QFileDialog::getSaveFileName(window_, QStringLiteral("另存为"), proposed,
                                              QStringLiteral("CG文件(*.zn)"));
  if (path.isEmpty())
    return false;
  // "news" becomes "news.zn"; a name that already has a suffix is left as typed.
  if (QFileInfo(path).suffix().isEmpty())
    path += QStringLiteral(".zn");
  QString error = QStringLiteral("文件保存失败");
  if (!SaveCGFile(path, error)) {
    ZnOnair_Studio::showMessage(error);
    return false;
  }
  // The project takes the new name once the file is written, so a failed save keeps pointing at
  // the old one.
  settings()->SetFileName(path);
  settings()->SetFileChanged(false);
  return true;
}

// False when the user stopped: cancelled, or a save that did not happen.
bool ZnStudioProjects::askToSaveBeforeReplacing() {
  if (!settings()->IsFileChanged())
    return true;
  const int answer = ZnOnair_Studio::showMessage(QStringLiteral("是否保存"), 1);
  if (answer == ZnMsgDlg::ResultYes)
    return slotSave();
  // Just an explicit no permits going on unsaved; any other answer counts as cancelling.
  return answer == ZnMsgDlg::ResultNo;
}

void ZnStudioProjects::slotCreate() {
  window_->preview()->stop();
  // The output check comes first, so a connected user isn't asked about saving for nothing.
  if (window_->output()->refuseWhileConnected() || !askToSaveBeforeReplacing())
    return;
  ZnProSetDlg dialog(ZnProSetDlg::ModeNewProject, nullptr);
  if (dialog.exec() != QDialog::Accepted)
    return;
  // Waits for the accepted dialog; cancelling keeps the current project.
  ResetProject();
  CreateProject(dialog);
}

void ZnStudioProjects::slotsOpen() {
  window_->preview()->stop();
  if (window_->output()->refuseWhileConnected() || !askToSaveBeforeReplacing())
    return;
  QFileDialog dialog(window_, QStringLiteral("打开工程文件"), QString(),
                     QStringLiteral("工程文件(*.zn)"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  // No reset here: OpenCGFile() does it after the file has been read.
  OpenCGFile(dialog.selectedFiles().first());
}

bool ZnStudioProjects::slotClose() {
  if (settings()->IsFileChanged()) {
    const int answer = ZnOnair_Studio::showMessage(QStringLiteral("是否保存"), 2);
    if (answer == ZnMsgDlg::ResultCancel)
      return false;
    // A failed or cancelled save keeps the window open, so the changes aren't lost. Answering no
    // closes without saving.
    if (answer == ZnMsgDlg::ResultYes && !slotSave())
      return false;
  }
  window_->close();
  return true;
}

void ZnStudioProjects::slotFileChanged(bool changed) {
  const QString name = settings()->GetFileName();
  // "demo.zn" is shown as "demo.zn*" while it has unsaved changes.
  ui_.m_stLabelCGFile->setText(changed ? name + QLatin1Char('*') : name);
}

void ZnStudioProjects::slotFileNameChanged(const QString&) {
  // The label is rebuilt from the settings, so the signal's argument isn't needed and the star
  // survives a rename.
  slotFileChanged(settings()->IsFileChanged());
}
