/*
 * Builds pages and layers directly for tests, then drives them or turns them into text. AddPage
 * comes first: it creates a page with its own ui and undo stack and hands all three to the
 * ZnCGManager singleton, where StackOf later looks the stack up. AddPicture and AddLayer put
 * layers on such a page without pushing an undo command here, so a test can set up its page and
 * then count the steps of the code it runs. Describe reads the page back as one string that can be
 * compared before and after a change.
 */
#include "CanvasFixture.h"

#include "core/ZnCGManager.h"
#include "timeline/ZnCGUi.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>
#include <ZnCG/SourceItem/ZnCGClock.h>
#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/SourceItem/ZnCGMovieLayer.h>
#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/SourceItem/ZnXData.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGItemSelector.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>

namespace CanvasFixture {

// Encodes into memory through a QBuffer, so no file is touched. An empty size makes a null QImage,
// which cannot be saved, and the result is then an empty array.
QByteArray Png(const QSize& size, QRgb argb) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(argb);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The name is a fixed label: nothing is written under it, the picture is in the bytes.
ZnCG_NS::CGImgInfo PngInfo(const QSize& size, QRgb argb) {
  return ZnCG_NS::CGImgInfo{QStringLiteral("pic.png"), Png(size, argb), QStringLiteral("PNG")};
}

// The format is given outright, so the suffix of the path has no say: a path ending in .gif still
// receives PNG data.
bool WritePng(const QString& path, const QSize& size, QRgb argb) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(argb);
  return image.save(path, "PNG");
}

// Returns null when no page could be created, before the ui and the stack are allocated, so a
// failure leaves nothing to free.
ZnCG* AddPage(const QString& name) {
  ZnCG_NS::CG_Common_Info common;
  common.name = name;
  CGInfo info;
  info.cg = ZnCG::createCg(common);
  if (!info.cg)
    return nullptr;
  info.ui = new ZnCGUi(nullptr);
  info.undoStack = new QUndoStack;
  ZnCGManager::instance()->insert(info);
  return info.cg;
}

QUndoStack* StackOf(ZnCG* page) {
  return ZnCGManager::instance()->GetUndoStack(page);
}

ZnCGSubItem* AddPicture(ZnCG* page, const QRectF& rect, QRgb argb) {
  // The cast is unchecked and relies on the image type making a ZnCGSingleImage.
  auto* layer = static_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
  // The picture has whole pixels while the layer takes rect as it is: a rect 10.4 wide gets a
  // picture 10 pixels wide.
  layer->SetImage(PngInfo(rect.size().toSize(), argb));
  layer->setNormalRect(rect, true);
  return layer;
}

ZnCGSubItem* AddLayer(ZnCG* page, ZnCG_NS::CSoureType type, const QRectF& rect) {
  if (type == ZnCG_NS::CSoureType_Image)
    return AddPicture(page, rect);
  ZnCGSubItem* layer = page->AddCGItem(type);
  // Green, blue and yellow frames of the same size, so that a test can tell them apart.
  if (auto* sequence = qobject_cast<ZnCGImageSerise*>(layer)) {
    sequence->SetImageByFileList({PngInfo(rect.size().toSize(), 0xFF00FF00),
                                  PngInfo(rect.size().toSize(), 0xFF0000FF),
                                  PngInfo(rect.size().toSize(), 0xFFFFFF00)});
  }
  // These two types get only the corner of rect; its width and height are not used.
  if (type == ZnCG_NS::CSoureType_Timer || type == ZnCG_NS::CSoureType_Clock)
    layer->setNormalPos(rect.topLeft());
  else
    layer->setNormalRect(rect, true);
  return layer;
}

void Select(ZnCG* page, const QList<ZnCGSubItem*>& layers) {
  page->getSelector()->setSelectItem(layers);
}

namespace {

QString rectText(const QRectF& r) {
  // QString::arg prints a double with six significant digits, so 1234.567 becomes 1234.57 and
  // smaller differences do not show.
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString typeText(ZnCGSubItem* layer) {
  // The first cast that succeeds decides. A class derived from another one tested here has to be
  // tested before its base, or it would be described as the base. Types without details of their
  // own give an empty string.
  if (auto* channel = qobject_cast<ZnCGChannel*>(layer)) {
    return QStringLiteral(" ch=%1 res=%2x%3 clip=%4 target=%5")
        .arg(channel->GetChannelIndex())
        .arg(channel->GetChannelResolution().width())
        .arg(channel->GetChannelResolution().height())
        .arg(channel->isCliping())
        .arg(rectText(channel->GetTarget()));
  }
  if (auto* clock = qobject_cast<ZnCGClock*>(layer))
    return QStringLiteral(" clock=%1/%2").arg(clock->GetType()).arg(clock->GetTimeZone());
  // Picture settings are kept per column; the ones of column A are the only ones described.
  if (auto* data = qobject_cast<ZnXData*>(layer)) {
    return QStringLiteral(" data=%1/%2/%3/%4/%5-%6 table=%7 format=%8 pic=%9x%10/%11")
        .arg(data->GetType())
        .arg(data->GetSpeed())
        .arg(data->GetCheckLoop())
        .arg(data->getLoopDirection())
        .arg(data->GetBeginLoopPos())
        .arg(data->GetEndLoopPos())
        .arg(data->GetTable())
        .arg(data->GetData())
        .arg(data->getImageWidth(QStringLiteral("A")))
        .arg(data->getImageHeight(QStringLiteral("A")))
        .arg(data->getPictureAlignType(QStringLiteral("A")));
  }
  if (auto* word = qobject_cast<ZnCGWord*>(layer))
    return QStringLiteral(" text=") + word->GetWord();
  if (auto* sequence = qobject_cast<ZnCGImageSerise*>(layer)) {
    return QStringLiteral(" fps=%1 range=%2+%3")
        .arg(sequence->GetFrameRate())
        .arg(sequence->GetMovieDelay())
        .arg(sequence->GetMovieDuration());
  }
  if (auto* movie = qobject_cast<ZnCGMovieLayer*>(layer))
    return QStringLiteral(" range=%1+%2")
        .arg(movie->GetMovieDelay())
        .arg(movie->GetMovieDuration());
  return QString();
}

}  // namespace

QString Describe(ZnCG* page) {
  QStringList lines;
  for (ZnCGSubItem* layer : page->GetItemList()) {
    // Reads as index, type, name, rect, then a for transparency, r for angle, d for
    // delay+duration, k for keep last, s for show model, and the details from typeText at the end.
    lines << QStringLiteral("#%1 t%2 %3 [%4] a%5 r%6 d%7+%8 k%9 s%10%11")
                 .arg(layer->GetLayerIndex())
                 .arg(layer->ItemType())
                 .arg(layer->GetLayerName())
                 .arg(rectText(layer->getNormalRect()))
                 .arg(layer->GetTransparency())
                 .arg(layer->GetAngle())
                 .arg(layer->GetDelayTime())
                 .arg(layer->GetDurationTime())
                 .arg(layer->IsKeepLast())
                 .arg(layer->GetShowModel())
                 .arg(typeText(layer));
  }
  // Selected layers are written as their indices, in the order the page returns them. With no
  // selection the line is still there, with nothing after the colon.
  QStringList selected;
  for (ZnCGSubItem* layer : page->SelectedLayer())
    selected << QString::number(layer->GetLayerIndex());
  lines << QStringLiteral("selected: ") + selected.join(',');
  return lines.join('\n');
}

void DoubleClick(QWidget* widget, const QPoint& at) {
  // The move carries no button and is delivered before the press, so a widget that follows the
  // pointer already has it at the point when the click arrives.
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

}  // namespace CanvasFixture
