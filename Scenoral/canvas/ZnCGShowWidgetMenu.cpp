// Context menu, clipboard and drops of the canvas.
#include "ZnCGShowWidget.h"

#include "LayerFilePickers.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "commands/AddLayerCommand.h"
#include "commands/DeleteLayerCommand.h"
#include "commands/ImageSeriesLayerCommand.h"
#include "commands/PasteLayerCommand.h"
#include "commands/LayerPropertyCommands.h"
#include "commands/ReplaceLayerCommand.h"
#include "commands/ResizeLayerCommand.h"
#include "dialogs/ZnMsgDlg.h"

#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/SourceItem/ZnCGMovieLayer.h>
#include <ZnCG/ZnCG.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>

// Marks the clipboard as holding copied layers. pasteMime tests only for this format and takes the
// layers themselves from ZnCGEditGlobalSetting, not from the bytes stored under it.
const char* const ZnCGShowWidget::kLayerCopyMime = "application/x-zncg-layer-copy";

namespace {

const char* const kChildInfoMime = "application/x-childinfo";
const QString kIconFolder = QStringLiteral(":/ZnOnair_Studio/Resources/toolbar/");
constexpr int kMaxMenuRate = 40;

QString icon(const char* name) {
  return kIconFolder + QLatin1String(name);
}

// The marker bytes: the string as QDataStream writes a C string (Qt 5.6
// stream, big-endian): length with the NUL, the characters, the NUL.
QByteArray layerCopyMarker() {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_5_6);
  // The 15 characters and their NUL give a length of 16, so the marker is 4 + 16 = 20 bytes.
  out << "ZnCG_LAYER_COPY";
  return bytes;
}

// A move of the selection carries a grab point in canvas pixels: only a
// drag this canvas started is trusted with it.
bool isOwnLayerDrag(const QDropEvent* e, const QObject* canvas) {
  // source() is null for a drag from another application, so a foreign drag fails here even when
  // it offers the same format.
  return e->source() == canvas && e->mimeData()->hasFormat(QLatin1String(kChildInfoMime));
}

bool isPictureFile(const QUrl& url) {
  // toLocalFile is empty for a URL that is not a local file, so a web address ending in .png is no
  // picture here.
  const QString name = url.toLocalFile().toLower();
  for (const char* suffix : {".png", ".bmp", ".jpg", ".jpeg", ".gif"}) {
    if (name.endsWith(QLatin1String(suffix)))
      return true;
  }
  return false;
}

}  // namespace

// Qt picks the Active pixmap while the entry is hovered; the plain one serves the other states.
QIcon ZnCGShowWidget::makeHoverIcon(const QString& normal, const QString& hover) {
  QIcon made(normal);
  made.addFile(hover, QSize(), QIcon::Active, QIcon::Off);
  return made;
}

// One other file turns the whole list down. An empty list gives true, so callers must first check
// that there are URLs, as pasteMime and dragEnterEvent do.
bool ZnCGShowWidget::hasPictureUrl(const QList<QUrl>& urls) {
  for (const QUrl& url : urls) {
    if (!isPictureFile(url))
      return false;
  }
  return true;
}

// ---- menu ----

void ZnCGShowWidget::buildMenu() {
  // These entries are built ahead and kept in members, because showContextMenu enables, disables
  // or hides them before each opening.
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("IconMenu"));
  copyAction_ = menu_->addAction(makeHoverIcon(icon("copy.png"), icon("copy_hover.png")),
                                 QStringLiteral("复制"), this, &ZnCGShowWidget::slotCopyLayer);
  copyAction_->setShortcut(QKeySequence::Copy);
  // The null argument makes slotPasteLayer read the system clipboard.
  pasteAction_ =
      menu_->addAction(makeHoverIcon(icon("paste.png"), icon("paste_hover.png")),
                       QStringLiteral("粘贴"), this, [this] { slotPasteLayer(nullptr); });
  pasteAction_->setShortcut(QKeySequence::Paste);
  deleteAction_ = menu_->addAction(makeHoverIcon(icon("delete.png"), icon("delete_hover.png")),
                                   QStringLiteral("删除"), this, &ZnCGShowWidget::slotDelteLayer);
  deleteAction_->setShortcut(QKeySequence::Delete);
  // Shown only: the canvas's own key handling does the work.
  for (QAction* action : {copyAction_, pasteAction_, deleteAction_})
    action->setShortcutContext(Qt::WidgetShortcut);
  menu_->addSeparator();
  replaceMenu_ = menu_->addMenu(QStringLiteral("替换素材为:"));
  replaceImageAction_ =
      replaceMenu_->addAction(makeHoverIcon(icon("add_pic.png"), icon("add_pic_hover.png")),
                              QStringLiteral(" 图片"), this, &ZnCGShowWidget::SlotReplaceToImage);
  replaceGifAction_ =
      replaceMenu_->addAction(makeHoverIcon(icon("add_gif.png"), icon("gif_hover.png")),
                              QStringLiteral(" GIF图片"), this, &ZnCGShowWidget::SlotReplaceToGif);
  replaceSequenceAction_ = replaceMenu_->addAction(
      makeHoverIcon(icon("add_pics.png"), icon("add_pics_hover.png")), QStringLiteral(" 序列图片"),
      this, &ZnCGShowWidget::SlotReplaceToImages);
  replaceMovieAction_ = replaceMenu_->addAction(
      makeHoverIcon(icon("channel.png"), icon("channel_hover.png")), QStringLiteral(" 本地视频"),
      this, &ZnCGShowWidget::SlotReplaceToMovie);
  redirectMovieAction_ = menu_->addAction(
      makeHoverIcon(icon("channel.png"), icon("channel_hover.png")),
      QStringLiteral(" 重定向视频文件"), this, &ZnCGShowWidget::SlotMoviefileRedirect);
}

void ZnCGShowWidget::contextMenuEvent(QContextMenuEvent* e) {
  e->accept();
  // A mouse asks at the release (mouseReleaseEvent); the menu key here.
  if (e->reason() != QContextMenuEvent::Mouse)
    showContextMenu(e->pos(), e->globalPos());
}

// Adapts the menu to the hovered layer and the selection, then runs it. Nothing opens without a
// page or over a child widget.
void ZnCGShowWidget::showContextMenu(const QPoint& pos, const QPoint& globalPos) {
  if (!cg_ || childAt(pos))
    return;
  // The rate submenu depends on the selection, so it is deleted and built anew for each opening;
  // deleting it also takes its entry out of menu_. The program submenu is kept and only hidden,
  // until addProgramMenu shows it again.
  delete rateMenu_;
  rateMenu_ = nullptr;
  if (programMenu_)
    programMenu_->menuAction()->setVisible(false);
  const QList<ZnCGSubItem*> selected = cg_->SelectedLayer();
  // Replacing works on hoverLayer_, so it needs a layer under the cursor, and it is offered only
  // while exactly one layer is selected.
  replaceMenu_->setEnabled(hoverLayer_ && selected.size() == 1);
  redirectMovieAction_->setVisible(false);
  const bool onLayer = hoverLayer_ != nullptr;
  copyAction_->setEnabled(onLayer);
  deleteAction_->setEnabled(onLayer);
  if (onLayer && !selected.isEmpty()) {
    const int type = selected.first()->ItemType();
    // The first selected layer decides which submenu is tried. For a GIF or a sequence the whole
    // selection goes along, since addRateMenu has to check the other layers too.
    if (type == ZnCG_NS::CSoureType_Gif || type == ZnCG_NS::CSoureType_ImageSerise) {
      addRateMenu(selected);
    } else if (selected.size() == 1 && type == ZnCG_NS::CSoureType_Movie) {
      addProgramMenu(selected.first());
    }
  }
  menu_->exec(globalPos);
}

void ZnCGShowWidget::addRateMenu(const QList<ZnCGSubItem*>& selected) {
  // The cast relies on showContextMenu having found a GIF or sequence type on the first layer. An
  // empty selection must not get here.
  int rate = static_cast<ZnCGImageSerise*>(selected.first())->GetFrameRate();
  for (ZnCGSubItem* layer : selected) {
    auto* sequence = qobject_cast<ZnCGImageSerise*>(layer);
    // One layer that is no sequence, or has a single picture, ends this before the submenu exists,
    // so the menu then shows no rate entry at all.
    if (!sequence || sequence->GetImageCount() <= 1)
      return;
    // Layers that differ, say 25 and 30, leave rate at 0, which matches no entry from 1 to
    // kMaxMenuRate, so none is checked. A shared rate of 50 shows no check either.
    if (sequence->GetFrameRate() != rate)
      rate = 0;
  }
  rateMenu_ = new QMenu(QStringLiteral("修改播放速率（N张每秒）"), menu_);
  rateMenu_->setObjectName(QStringLiteral("IconMenu"));
  rateMenu_->setIcon(makeHoverIcon(icon("frameRate.png"), icon("frameRate_hover.png")));
  for (int n = 1; n <= kMaxMenuRate; ++n) {
    QAction* action = rateMenu_->addAction(QString::number(n));
    action->setCheckable(true);
    action->setChecked(n == rate);
    connect(action, &QAction::triggered, this, [this, n] { slotChangeSpeed(n); });
  }
  menu_->addMenu(rateMenu_);
}

// Offers the movie's programs when it has more than one and, independently of that, the redirect
// entry when the movie is not open.
void ZnCGShowWidget::addProgramMenu(ZnCGSubItem* layer) {
  auto* movie = qobject_cast<ZnCGMovieLayer*>(layer);
  if (!movie)
    return;
  const QVector<QString> names = movie->GetProgramNames();
  if (names.size() > 1) {
    // Made at the first movie that needs it, then reused: clear() drops the entries of the
    // previous movie before the new names are added.
    if (!programMenu_) {
      programMenu_ = new QMenu(QStringLiteral("切换节目流"), menu_);
      programMenu_->setIcon(makeHoverIcon(icon("frameRate.png"), icon("frameRate_hover.png")));
      menu_->addMenu(programMenu_);
    }
    programMenu_->clear();
    programMenu_->menuAction()->setVisible(true);
    const int current = movie->GetCurProgram();
    // The entries stay in the submenu after it closes, so they hold the layer through a QPointer,
    // which turns null if the layer is destroyed.
    QPointer<ZnCGMovieLayer> target = movie;
    for (int i = 0; i < names.size(); ++i) {
      QAction* action = programMenu_->addAction(names[i]);
      action->setCheckable(true);
      action->setChecked(i == current);
      // Switching acts on the layer directly and makes no command, unlike a change of rate.
      connect(action, &QAction::triggered, this, [target, i] {
        if (target)
          target->ChangeToProgram(i);
      });
    }
  }
  if (!movie->IsOpened())
    redirectMovieAction_->setVisible(true);
}

// ---- commands of the menu ----

void ZnCGShowWidget::slotDelteLayer() {
  // The menu entry is enabled by the hovered layer, but what is deleted is the selection.
  if (cg_ && !cg_->SelectedLayer().isEmpty())
    push(new DeleteLayerCommand(cg_, cg_->SelectedLayer()));
}

void ZnCGShowWidget::slotChangeSpeed(int framerate) {
  if (cg_)
    push(new ImageSeriesLayerCommand(cg_, framerate));
}

void ZnCGShowWidget::replaceHovered(const LayerDescriptor& descriptor) {
  // The picker has already run to produce the argument, so the page and the hovered layer are
  // checked after it closes. A type of 0 or less counts as no choice and ends without a message.
  if (!cg_ || !hoverLayer_ || descriptor.type <= 0)
    return;
  // The command is built first because only it can tell whether the new layer came into being.
  // Without one it is not pushed, so it still belongs to this method and is deleted here.
  auto* command = new ReplaceLayerCommand(cg_, hoverLayer_, descriptor);
  if (command->hasNewLayer()) {
    push(command);
    return;
  }
  delete command;
  ZnMsgDlg message(QStringLiteral("无法读取所选文件,素材未替换!"), 0);
  message.exec();
}

void ZnCGShowWidget::SlotReplaceToImage() {
  replaceHovered(ChooseImageLayer(this));
}

void ZnCGShowWidget::SlotReplaceToGif() {
  replaceHovered(ChooseGifLayer(this));
}

void ZnCGShowWidget::SlotReplaceToImages() {
  replaceHovered(ChooseImageSeriseLayer(this));
}

void ZnCGShowWidget::SlotReplaceToMovie() {
  replaceHovered(ChooseMovieLayer(this));
}

void ZnCGShowWidget::SlotMoviefileRedirect() {
  if (!cg_ || cg_->SelectedLayer().isEmpty())
    return;
  // Works on the first selected layer, not the hovered one. The layer may be destroyed while the
  // picker is open, so the QPointer is tested again before the redirect.
  QPointer<ZnCGMovieLayer> movie = qobject_cast<ZnCGMovieLayer*>(cg_->SelectedLayer().first());
  if (!movie)
    return;
  const LayerDescriptor chosen = ChooseMovieLayer(this);
  if (chosen.type > 0 && movie)
    movie->ReDirectFile(chosen.movieFile);
}

// ---- clipboard ----

void ZnCGShowWidget::slotCopyLayer() {
  if (!cg_)
    return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear(QClipboard::Clipboard);
  auto* mime = new QMimeData;
  mime->setData(QLatin1String(kLayerCopyMime), layerCopyMarker());
  // The clipboard takes ownership of mime. Once something else is copied the marker is gone, and a
  // paste uses the newer content instead of the stored layers.
  clipboard->setMimeData(mime, QClipboard::Clipboard);
  ZnCG_NS::_copySubItem copied;
  cg_->CopyCurLayers(copied);
  if (ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance())
    settings->SetCopiedLayers(copied);
}

// The cursor's place at the moment of pasting, in page pixels: at a ratio_ of 0.5, canvas point
// (100, 60) becomes (200, 120). Outside the canvas or on its very edge, the page origin is used.
QPoint ZnCGShowWidget::pastePoint() const {
  const QPoint at = mapFromGlobal(QCursor::pos());
  if (!rect().contains(at, true))
    return QPoint(0, 0);
  return (QPointF(at) / ratio_).toPoint();
}

void ZnCGShowWidget::slotPasteLayer(const QMimeData* mime) {
  if (!cg_)
    return;
  // Without data from the caller the clipboard is read, which can have none either, hence the
  // second check. pasteMime tests neither cg_ nor mime.
  if (!mime)
    mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  if (!mime)
    return;
  pasteMime(mime, pastePoint());
}

// Tries copied layers first, then files, then text, so data offering several of these is used
// once, in that order. Only layers and files are placed at point.
void ZnCGShowWidget::pasteMime(const QMimeData* mime, const QPoint& point) {
  if (mime->hasFormat(QLatin1String(kLayerCopyMime))) {
    ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
    push(new PasteLayerCommand(
        cg_, settings ? settings->GetCopiedLayers() : ZnCG_NS::_copySubItem(), point));
    return;
  }
  const QList<QUrl> urls = mime->urls();
  if (urls.isEmpty()) {
    // A picture or an empty clipboard has no text to give the layers.
    const QString text = mime->text();
    if (!text.isEmpty())
      push(new PasteTextLayerCommad(cg_, text));
    return;
  }
  // A list with any file that is not a picture is dropped without a message.
  if (hasPictureUrl(urls))
    importFiles(urls, point);
}

void ZnCGShowWidget::importFiles(const QList<QUrl>& urls, const QPoint& point) {
  QList<LayerDescriptor> descriptors;
  for (const QUrl& url : urls) {
    LayerDescriptor d;
    const QString path = url.toLocalFile();
    // suffix() is what follows the last dot, so "a.b.GIF" counts as a GIF; other files become
    // plain image layers.
    d.type = QFileInfo(path).suffix().toLower() == QLatin1String("gif") ? ZnCG_NS::CSoureType_Gif
                                                                        : ZnCG_NS::CSoureType_Image;
    d.imageFiles.append(ZnCG_NS::CGImgInfo{path, {}, {}});
    d.pos = point;
    descriptors.append(d);
  }
  // All files go into a single command, and their layers share the same position.
  push(new AddLayerCommand(cg_, descriptors));
}

// ---- drops ----

void ZnCGShowWidget::dragEnterEvent(QDragEnterEvent* e) {
  if (!cg_) {
    e->ignore();
    return;
  }
  if (isOwnLayerDrag(e, this)) {
    // The canvas's own drag is a move whatever action was proposed, so the action is set before
    // accepting.
    e->setDropAction(Qt::MoveAction);
    e->accept();
    return;
  }
  const QMimeData* mime = e->mimeData();
  if (mime->hasUrls() && hasPictureUrl(mime->urls())) {
    e->acceptProposedAction();
    return;
  }
  e->ignore();
}

void ZnCGShowWidget::dragMoveEvent(QDragMoveEvent* e) {
  if (isOwnLayerDrag(e, this)) {
    e->setDropAction(Qt::MoveAction);
    e->accept();
    emit signalPos(e->pos());
    return;
  }
  // Qt sends moves only after dragEnterEvent has accepted the drag, so the files need no second
  // check.
  e->acceptProposedAction();
}

void ZnCGShowWidget::dropEvent(QDropEvent* e) {
  const QMimeData* mime = e->mimeData();
  if (!cg_) {
    e->ignore();
    return;
  }
  if (isOwnLayerDrag(e, this)) {
    QDataStream in(mime->data(QLatin1String(kChildInfoMime)));
    QPoint grab;
    in >> grab;
    // A grab at (50, 40) dropped at (80, 30) moves the selection by (30, -10) canvas pixels, which
    // is (60, -20) on the page at a ratio_ of 0.5.
    const QPoint offset = e->pos() - grab;
    // selectionRect_ is in canvas pixels, while the command gets page pixels, so both corner and
    // size are divided by ratio_. The two rectangles differ only in position.
    const QRectF from(selectionRect_.topLeft() / ratio_, selectionRect_.size() / ratio_);
    const QRectF moved = selectionRect_.translated(offset);
    const QRectF to(moved.topLeft() / ratio_, moved.size() / ratio_);
    push(new ResizeLayerCommand(cg_, ResizeLayerCommand::kMoveHandle, from, to, true));
    e->setDropAction(Qt::MoveAction);
    e->accept();
    return;
  }
  if (mime->hasUrls()) {
    // The drop point is where the cursor is when the files are let go.
    pasteMime(mime, (QPointF(e->pos()) / ratio_).toPoint());
    e->accept();
    return;
  }
  e->ignore();
}
