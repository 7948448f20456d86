#include "LayerFactory.h"

#include "ZnCGEditGlobalSetting.h"
#include "dialogs/ZnMsgDlg.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>
#include <ZnCG/SourceItem/ZnCGImageSerise.h>
#include <ZnCG/SourceItem/ZnCGMovieLayer.h>
#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/SourceItem/ZnXData.h>
#include <ZnCG/ZnCG.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kDefaultText = QStringLiteral("这是个测试例子！\nZenara带你看世界！~");
constexpr int kDefaultPointSize = 12;
constexpr int kCascadeStep = 5;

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
  static_cast<ZnCGSingleImage*>(layer)->SetImage(entry);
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

void fillText(ZnCGSubItem* layer, const LayerDescriptor& d) {
  auto* word = static_cast<ZnCGWord*>(layer);
  layer->SetLayerName(layerName("文字_%1", layer));
  word->SetColor(opaque(d.color));
  word->SetAlignment(Qt::AlignLeft);
  word->SetWord(d.text.isEmpty() ? kDefaultText : d.text, true);
  word->SetBondSize(kDefaultPointSize);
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
  ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  if (settings && settings->GetXDataTableByName(d.tableName)) {
    data->SetBeginLoopPos(1);
    data->SetEndLoopPos(settings->GetXDataRowCount(d.tableName));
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
      layer->SetLayerName(layerName("计时器_%1", layer));
      static_cast<ZnCGWord*>(layer)->SetColor(opaque(d.color));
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
