/*
 * Runs modal file dialogs and turns the chosen paths into layer descriptors. The pickers go
 * through runDialog, the single-file ones by way of chooseOne, and a cancelled dialog comes back
 * as an empty list or string, which leaves the descriptor at its default type 0. Image entries
 * record the path alone, with no bytes or format.
 */
#include "LayerFilePickers.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "dialogs/ZnMsgDlg.h"

#include <QFileDialog>

namespace {

const QString kPictureTitle = QStringLiteral("打开图片文件");
// Qt separates a filter's patterns by spaces.
const QString kPictureFilter = QStringLiteral("图片文件(*.png *.jpg *.bmp)");
const QString kGifFilter = QStringLiteral("图片文件(*.gif)");
const QString kMovieFilter = QStringLiteral(
    "视频文件(*.mp4 *.rm *.rmvb *.avi *.mkv *.flv *.3gp *.mpg *.mov *.ts *.mp3 *.aac *.wmv "
    "*.vob *.mxf *.dat)");
constexpr double kGifFrameRate = 10;

// The files chosen, in the dialog's order; empty when cancelled.
QStringList runDialog(QWidget* parent, const QString& title, const QString& filter,
                      QFileDialog::FileMode mode) {
  QFileDialog dialog(parent, title, QString(), filter);
  // Set ahead of the other properties, because it decides whether Qt builds its own dialog or uses
  // the platform's.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(mode);
  if (dialog.exec() != QDialog::Accepted)
    return {};
  return dialog.selectedFiles();
}

QString chooseOne(QWidget* parent, const QString& title, const QString& filter,
                  QFileDialog::FileMode mode) {
  const QStringList files = runDialog(parent, title, filter, mode);
  return files.isEmpty() ? QString() : files.first();
}

LayerDescriptor pictureLayer(int type, const QString& path, double frameRate) {
  LayerDescriptor d;
  if (path.isEmpty())
    return d;
  d.type = type;
  d.frameRate = frameRate;
  // Empty bytes make loadImageBytes read the file when the layer is made and take the format from
  // the suffix, so a.png gives PNG.
  d.imageFiles.append(ZnCG_NS::CGImgInfo{path, {}, {}});
  return d;
}

}  // namespace

LayerDescriptor ChooseGifLayer(QWidget* parent) {
  // AnyFile also accepts a typed name, so a non-empty path does not prove that the file exists.
  const QString path = chooseOne(parent, kPictureTitle, kGifFilter, QFileDialog::AnyFile);
  return pictureLayer(ZnCG_NS::CSoureType_Gif, path, kGifFrameRate);
}

LayerDescriptor ChooseImageLayer(QWidget* parent) {
  const QString path = chooseOne(parent, kPictureTitle, kPictureFilter, QFileDialog::AnyFile);
  return pictureLayer(ZnCG_NS::CSoureType_Image, path, 0);
}

LayerDescriptor ChooseImageSeriseLayer(QWidget* parent) {
  const QStringList files =
      runDialog(parent, kPictureTitle, kPictureFilter, QFileDialog::ExistingFiles);
  LayerDescriptor d;
  // One file gets a message; no files means the dialog was cancelled and stays silent. Both return
  // type 0.
  if (files.size() == 1) {
    ZnMsgDlg message(QStringLiteral("添加序列图片不能少于两张图片!"), 0);
    message.exec();
  }
  if (files.size() < 2)
    return d;
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  d.type = ZnCG_NS::CSoureType_ImageSerise;
  d.frameRate = settings ? settings->GetCGFps() : 0;
  for (const QString& path : files)
    d.imageFiles.append(ZnCG_NS::CGImgInfo{path, {}, {}});
  return d;
}

LayerDescriptor ChooseMovieLayer(QWidget* parent) {
  const QString path =
      chooseOne(parent, QStringLiteral("打开视频文件"), kMovieFilter, QFileDialog::ExistingFile);
  LayerDescriptor d;
  if (path.isEmpty())
    return d;
  d.type = ZnCG_NS::CSoureType_Movie;
  d.movieFile = path;
  return d;
}
