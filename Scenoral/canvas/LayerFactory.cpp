#include "LayerFactory.h"

#include "core/ZnXDataRegistry.h"
#include "core/ZnMediaReport.h"
#include "dialogs/ZnMsgDlg.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>
#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/SourceItem/ZnCGMovieLayer.h>
#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/SourceItem/ZnCGTimer.h>
#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/SourceItem/ZnXData.h>
#include <ZnCG/ZnCG.h>

#include <QFile>
#include <QFontMetrics>
#include <QFileInfo>
#include <QSet>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

const QString kDefaultText = QStringLiteral("这是个测试例子！\nZenara带你看世界！~");
constexpr int kDefaultPointSize = 12;
constexpr int kCascadeStep = 5;
// The text page lays out at 96 pixels an inch.
constexpr double kCssPixelsPerPoint = 96.0 / 72.0;
// Room for rounding between this measure and the page's layout.
constexpr int kTextBoxSlack = 4;

// Reads the file named by the entry when it carries no bytes yet.
bool loadImageBytes(ZnCG_NS::CGImgInfo& entry) {
  if (!entry.bytes.isEmpty())
    return true;
  QFile file(entry.name);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  entry.bytes = file.readAll();
  entry.format = QFileInfo(entry.name).suffix().toUpper();
  return true;
}

// Only red, green and blue reach a layer.
QColor opaque(const QColor& colour) {
  return QColor(colour.name());
}

QString layerName(const char* pattern, ZnCGSubItem* layer) {
  return QString::fromUtf8(pattern).arg(layer->GetLayerIndex());
}

bool fillPicture(ZnCGSubItem* layer, LayerDescriptor& d) {
  if (d.imageFiles.isEmpty())
    return false;
  ZnCG_NS::CGImgInfo entry = d.imageFiles.first();
  if (!loadImageBytes(entry))
    return false;
  layer->SetLayerName(layerName("图片_%1", layer));
  static_cast<ZnCGSingleImage*>(layer)->LoadImage(entry);
  // The picture would never show: the operator is told, as when a project
  // opens, and no empty layer is left behind.
  const ZnCG_NS::MediaFault fault = layer->GetMediaFault();
  if (fault.status == ZnCG_NS::MediaTooLarge) {
    ZnMsgDlg message(ZnMediaReport::Describe(fault), 0);
    message.exec();
    return false;
  }
  return true;
}

void fillSequence(ZnCGSubItem* layer, LayerDescriptor& d, const char* pattern) {
  for (ZnCG_NS::CGImgInfo& entry : d.imageFiles)
    loadImageBytes(entry);  // an unreadable file reaches the layer without bytes
  layer->SetLayerName(layerName(pattern, layer));
  auto* sequence = static_cast<ZnCGImageSerise*>(layer);
  sequence->SetFrameRate(d.frameRate);
  sequence->SetImageByFileList(d.imageFiles);
}

// The box a text needs at a point size: the text page lays the text out
// inside the box it is given, and the engine's box for a layer without one
// cuts anything longer than a short line.
QSizeF textBox(const QString& text, QFont font, int pointSize) {
  const QString plain = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText()
                                                  : text;
  font.setPixelSize(qRound(pointSize * kCssPixelsPerPoint));
  const QFontMetrics metrics(font);
  const QStringList lines = plain.split(QLatin1Char('\n'));
  int width = 0;
  for (const QString& line : lines)
    width = qMax(width, metrics.horizontalAdvance(line));
  // A line a pixel too narrow would wrap into a line the box cuts.
  return QSizeF(width + font.pixelSize() + kTextBoxSlack,
                lines.size() * metrics.lineSpacing() + kTextBoxSlack);
}

void fillText(ZnCGSubItem* layer, const LayerDescriptor& d) {
  auto* word = static_cast<ZnCGWord*>(layer);
  const QString text = d.text.isEmpty() ? kDefaultText : d.text;
  layer->SetLayerName(layerName("文字_%1", layer));
  word->SetColor(opaque(d.color));
  word->SetAlignment(Qt::AlignLeft);
  // Sized before the first picture is asked for: that picture keeps the box.
  layer->SetNormalSize(textBox(text, word->GetFont(), kDefaultPointSize), false);
  word->SetWord(text, true);
  word->SetBondSize(kDefaultPointSize);
}

// A new timer has no text before its first frame; it shows its start now so
// that it is placed by its real size.
void fillTimer(ZnCGSubItem* layer, const LayerDescriptor& d) {
  auto* timer = static_cast<ZnCGTimer*>(layer);
  layer->SetLayerName(layerName("计时器_%1", layer));
  timer->SetColor(opaque(d.color));
  ZnCGTimerBuilder start;
  start.setRiseType(timer->GetRiseType());
  start.setFormatType(timer->GetTimerFormatType());
  start.setDisplayRole(timer->GetDisplayRole());
  start.setBeginTick(timer->GetBeginTick());
  timer->drawText(start.textForTime(0), false);
}

void fillChannel(ZnCG* cg, ZnCGSubItem* layer, const LayerDescriptor& d) {
  auto* channel = static_cast<ZnCGChannel*>(layer);
  layer->SetLayerName(layerName("通道_%1", layer));
  layer->SetNormalSize(QSizeF(600, 500), true);
  channel->SetChannelIndex(d.channelIndex);
  channel->SetChannelResolution(cg->getCGResolution());
}

void sizeDataLayer(ZnCGSubItem* layer, const LayerDescriptor& d) {
  if (!d.dataSourceChosen) {
    layer->SetNormalSize(QSizeF(200, 50), true);
    return;
  }
  if (d.dataType == 0 || d.dataType == 1)
    layer->SetNormalSize(QSizeF(500, 100), true);
  else if (d.dataType == 2)
    layer->SetNormalSize(QSizeF(730, 360), true);
}

void fillData(ZnCGSubItem* layer, const LayerDescriptor& d) {
  auto* data = static_cast<ZnXData*>(layer);
  layer->SetLayerName(layerName("数据源_%1", layer));
  data->SetColor(opaque(d.color));
  data->SetFormat_Only(d.text);
  data->SetTable(d.tableName);
  data->SetType(d.dataType);
  data->SetContent(d.dataColumns, d.dataHeaders, d.dataRows);
  data->SetImages(d.cellImages);
  data->SetAlignment(Qt::AlignLeft);
  data->SetSpeed(d.speed);
  ZnXDataRegistry* sources = ZnXDataRegistry::instance();
  if (sources && sources->GetXDataTableByName(d.tableName)) {
    data->SetBeginLoopPos(1);
    data->SetEndLoopPos(sources->GetXDataRowCount(d.tableName));
  }
  sizeDataLayer(layer, d);
  data->SetBondSize(kDefaultPointSize);
  data->adaptOldText();
}

void fillMovie(ZnCGSubItem* layer, const LayerDescriptor& d) {
  auto* movie = static_cast<ZnCGMovieLayer*>(layer);
  layer->SetLayerName(layerName("视频_%1", layer));
  movie->SetMovieFile(d.movieFile);
  if (!movie->HasBFrame())
    return;
  ZnMsgDlg warning(QStringLiteral("提示:该视频含有B帧,逐帧定位时可能产生偏移!"), 0);
  warning.exec();
}

// False when the descriptor gives no layer after all.
bool fillLayer(ZnCG* cg, ZnCGSubItem* layer, LayerDescriptor& d) {
  switch (d.type) {
    case ZnCG_NS::CSoureType_Image:
      return fillPicture(layer, d);
    case ZnCG_NS::CSoureType_Text:
      fillText(layer, d);
      return true;
    case ZnCG_NS::CSoureType_ImageSerise:
      fillSequence(layer, d, "图片序列_%1");
      return true;
    case ZnCG_NS::CSoureType_Gif:
      fillSequence(layer, d, "GIF动图_%1");
      return true;
    case ZnCG_NS::CSoureType_Channel:
      fillChannel(cg, layer, d);
      return true;
    case ZnCG_NS::CSoureType_Timer:
      fillTimer(layer, d);
      return true;
    case ZnCG_NS::CSoureType_Clock:
      layer->SetLayerName(layerName("时钟_%1", layer));
      static_cast<ZnCGWord*>(layer)->SetColor(opaque(d.color));
      return true;
    case ZnCG_NS::CSoureType_XData:
      fillData(layer, d);
      return true;
    case ZnCG_NS::CSoureType_Movie:
      fillMovie(layer, d);
      return true;
    default:
      return false;
  }
}

void placeLayer(ZnCG* cg, ZnCGSubItem* layer, const LayerDescriptor& d) {
  if (!d.isCentred()) {
    layer->setNormalPos(QPointF(d.pos));
    return;
  }
  const QSize page = cg->getCGResolution();
  const QSizeF size = layer->GetNormalSize();
  QPoint centre =
      QPointF((page.width() - size.width()) * 0.5, (page.height() - size.height()) * 0.5).toPoint();
  if (IsLayerAtPos(cg, centre))
    centre = GetFreeLayerPos(cg, centre + QPoint(kCascadeStep, kCascadeStep));
  layer->setNormalPos(QPointF(centre));
}

bool isLayerType(int type) {
  return type >= ZnCG_NS::CSoureType_Image && type <= ZnCG_NS::CSoureType_Movie;
}

}  // namespace

QList<ZnCGSubItem*> CreateLayers(ZnCG* cg, QList<LayerDescriptor> descriptors) {
  QList<ZnCGSubItem*> made;
  if (!cg)
    return made;
  for (LayerDescriptor& d : descriptors) {
    if (!isLayerType(d.type))
      continue;
    ZnCGSubItem* layer = cg->newCGItem(ZnCG_NS::CSoureType(d.type));
    if (!layer)
      continue;
    if (!fillLayer(cg, layer, d)) {
      delete layer;  // its layer index stays used
      continue;
    }
    placeLayer(cg, layer, d);
    layer->SetShowModel(ZnCG_NS::SubItemShowModel(d.showModel));
    made.append(layer);
  }
  return made;
}

bool IsLayerAtPos(ZnCG* cg, const QPoint& pos) {
  for (ZnCGSubItem* layer : cg->GetItemList()) {
    if (layer->GetNormalPos().toPoint() == pos)
      return true;
  }
  return false;
}

QPoint GetFreeLayerPos(ZnCG* cg, const QPoint& pos) {
  // One walk of the list instead of one per step.
  QSet<quint64> taken;
  for (ZnCGSubItem* layer : cg->GetItemList()) {
    const QPoint p = layer->GetNormalPos().toPoint();
    taken.insert((quint64(quint32(p.x())) << 32) | quint32(p.y()));
  }
  QPoint point = pos;
  while (taken.contains((quint64(quint32(point.x())) << 32) | quint32(point.y())))
    point += QPoint(kCascadeStep, kCascadeStep);
  return point;
}
