/*
 * Turns a PSD document into layer descriptors that a single AddLayerCommand puts on a page.
 * ImportPSD chooses the route by mode: the composite route makes one picture of the flattened
 * image, while the other has LayerWalk flatten the nested records into items that layerDescriptors
 * converts in order. Pixels are copied and encoded as PNG on the way, so the descriptors do not
 * depend on the reader's document, which is freed when ImportPSD returns. Failures come back as a
 * user text from PsdImportErrorText.
 */
#include "PsdImport.h"

#include "LayerDescriptor.h"
#include "core/ZnCGManager.h"
#include "commands/AddLayerCommand.h"
#include "psd/PsdReader.h"
#include "psd/PsdRender.h"

#include <ZnCG/ZnCG.h>

#include <QBuffer>
#include <QFile>
#include <QUndoStack>

#include <algorithm>
#include <memory>

namespace {

// Serves as a label: while the entry carries PNG bytes, loadImageBytes returns before opening a
// file of this name.
constexpr char kPictureName[] = "psd_file.png";

struct DocumentCloser {
  void operator()(PsdDocument* doc) const { PsdFreeDocument(doc); }
};
using DocumentPtr = std::unique_ptr<PsdDocument, DocumentCloser>;

// The QImage constructor wraps the buffer without owning it, so the deep copy is what lets the
// caller free the pixels afterwards. Rows must be tightly packed: a width of 100 means 400 bytes a
// row.
QImage copyPixels(const uint32_t* pixels, int width, int height) {
  const QImage view(reinterpret_cast<const uchar*>(pixels), width, height, width * 4,
                    QImage::Format_ARGB32);
  return view.copy();
}

QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

LayerDescriptor pictureDescriptor(const QImage& image) {
  LayerDescriptor d;
  d.type = ZnCG_NS::CSoureType_Image;
  d.imageFiles.append(ZnCG_NS::CGImgInfo{QString::fromLatin1(kPictureName), pngBytes(image),
                                         QStringLiteral("PNG")});
  return d;
}

// The first call, without a buffer, asks for the length in UTF-16 units and the second fills the
// buffer. The layer must have text: a negative length would turn into a huge size_t, which is why
// collect tests for >= 0 first.
QString layerText(const PsdLayerRecord* layer) {
  const int n = PsdLayerText(layer, nullptr, 0);
  std::vector<uint16_t> units(static_cast<size_t>(n));
  PsdLayerText(layer, units.data(), n);
  return QString::fromUtf16(units.data(), n);
}

// Walks the records from the top-most down. A group's folder record comes
// before its members and its end marker after them; membership follows the
// markers' nesting, whatever the end marker is called.
class LayerWalk {
 public:
  LayerWalk(const PsdDocument* doc, int mode)
      : doc_(doc), mode_(mode), index_(doc->layerCount - 1) {}

  std::vector<PsdImportItem> run() {
    walk(true);
    return std::move(items_);
  }

 private:
  // All recursion levels share index_, so a nested call moves its caller forward too. With records
  // [end, A, start] the walk begins at 2, enters the group, collects A at 1, returns at 0 with
  // index_ still on the end marker, and the caller steps to -1. A hidden group passes false down,
  // which hides its members whatever their own flag says.
  void walk(bool parentVisible) {
    while (index_ >= 0) {
      const PsdLayerRecord* layer = &doc_->layers[index_];
      switch (layer->kind) {
        case kPsdLayerGroupStart:
          --index_;
          walk(parentVisible && layer->visible);
          --index_;  // past the group's end marker
          break;
        case kPsdLayerGroupEnd:
          return;
        case kPsdLayerNormal:
        case kPsdLayerSolidFill:
          collect(layer, parentVisible && layer->visible);
          --index_;
          break;
        default:
          --index_;
          break;
      }
    }
  }

  void collect(const PsdLayerRecord* layer, bool visible) {
    PsdImportItem item;
    item.visible = visible;
    item.rect = QRect(layer->left, layer->top, layer->width, layer->height);
    // Tested before the pixels, so a text layer without pixels still gives an item in this mode.
    // In the pictures mode it is handled like any other layer.
    if (mode_ == kPsdImportLayersWithText && PsdLayerText(layer, nullptr, 0) >= 0) {
      item.kind = PsdImportItem::Text;
      item.text = layerText(layer);
      items_.push_back(std::move(item));
      return;
    }
    // Nothing to show: no picture file is looked up in its place.
    if (!layer->pixels || layer->width < 1 || layer->height < 1)
      return;
    item.image = copyPixels(layer->pixels, layer->width, layer->height);
    items_.push_back(std::move(item));
  }

  const PsdDocument* doc_;
  int mode_;
  int index_;
  std::vector<PsdImportItem> items_;
};

// Empty when the document holds no flattened picture.
QList<LayerDescriptor> compositeDescriptors(const PsdDocument* doc) {
  PsdPicture picture;
  if (PsdCompositePicture(doc, &picture) != kPsdOk)
    return {};
  const QImage image = copyPixels(picture.pixels, picture.width, picture.height);
  // Must follow copyPixels, which reads the picture's buffer.
  PsdFreePicture(&picture);
  return {pictureDescriptor(image)};
}

QList<LayerDescriptor> layerDescriptors(const PsdDocument* doc, int mode) {
  QList<LayerDescriptor> list;
  for (const PsdImportItem& item : CollectPsdItems(doc, mode)) {
    LayerDescriptor d;
    if (item.kind == PsdImportItem::Text) {
      d.type = ZnCG_NS::CSoureType_Text;
      d.text = item.text;
    } else {
      d = pictureDescriptor(item.image);
    }
    // Document coordinates become page coordinates unscaled: a layer at (120, 40) gets pos (120,
    // 40) in place of the kCentre default.
    d.pos = item.rect.topLeft();
    // Hidden layers are still imported, but marked hidden.
    d.showModel = item.visible ? ZnCG_NS::SubItemShow : ZnCG_NS::SubItemHide;
    list.append(d);
  }
  return list;
}

// Reads a big-endian number: bytes 00 00 03 20 give 800. The casts keep the shift by 24 out of
// signed int.
quint32 bigU32(const uchar* p) {
  return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// A header the reader refused: unsupported depth or colour mode, or too big.
QString headerProblem(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  // The PSD header is 26 bytes with big-endian fields: height at 14, width at 18, depth at 22 and
  // colour mode at 24. A short file or a wrong signature gives no specific text.
  const QByteArray h = file.read(26);
  if (h.size() < 26 || !h.startsWith("8BPS"))
    return QString();
  const auto* p = reinterpret_cast<const uchar*>(h.constData());
  const int depth = p[22] << 8 | p[23];
  const int mode = p[24] << 8 | p[25];
  // A depth of 32, for example, ends here and is named in the message.
  if ((depth != 1 && depth != 8 && depth != 16) || mode == 5 || mode == 6 || mode > 9)
    return QStringLiteral(
               "不支持该PSD文件的颜色模式或位深度（%1位），请在图像软件中转为8位RGB后再导入。")
        .arg(depth);
  // The reader refuses a header beyond this size.
  if (bigU32(p + 14) > quint32(kPsdMaxDimension) || bigU32(p + 18) > quint32(kPsdMaxDimension))
    return QStringLiteral("PSD文件的尺寸过大（%1 x %2），无法导入。")
        .arg(bigU32(p + 18))
        .arg(bigU32(p + 14));
  return QString();
}

}  // namespace

std::vector<PsdImportItem> CollectPsdItems(const PsdDocument* doc, int mode) {
  if (!doc || doc->layerCount < 1 || !doc->layers)
    return {};
  std::vector<PsdImportItem> items = LayerWalk(doc, mode).run();
  // The walk meets the top-most layer first; the page wants it last.
  std::reverse(items.begin(), items.end());
  return items;
}

QString PsdImportErrorText(int status, const QString& path) {
  switch (status) {
    case kPsdNoFile:
      return QStringLiteral("无法读取PSD文件“%1”，请检查文件是否存在及是否有读取权限。").arg(path);
    case kPsdNoMemory:
      return QStringLiteral("PSD文件过大，内存不足，无法导入。");
    case kPsdUnknownColorSpace:
    case kPsdBadColorMode:
      return QStringLiteral("不支持该PSD文件的颜色模式，请在图像软件中转为RGB后再导入。");
    case kPsdBadLayers:
      return QStringLiteral("PSD文件的图层数据已损坏或无法识别，建议选择合成图片导入!");
    case kPsdBadHeader: {
      // The status alone does not tell why the header was refused, so the file is opened again to
      // find out. An empty answer falls through to the general text below.
      const QString problem = headerProblem(path);
      if (!problem.isEmpty())
        return problem;
      break;
    }
    default:
      break;
  }
  return QStringLiteral("PSD文件已损坏或不是有效的PSD文件，无法导入。");
}

bool ImportPSD(ZnCG* page, const QString& path, int mode, QString* error) {
  // Looked up before the file is loaded, so a missing page or stack fails without reading
  // anything.
  QUndoStack* stack = page ? ZnCGManager::instance()->GetUndoStack(page) : nullptr;
  if (!stack) {
    if (error)
      *error = QStringLiteral("请先选择要导入的CG页。");
    return false;
  }
  PsdDocument* raw = nullptr;
  const QByteArray name = QFile::encodeName(path);
  const PsdStatus status = mode == kPsdImportComposite ? PsdLoadComposite(&raw, name.constData())
                                                       : PsdLoadDocument(&raw, name.constData());
  // Takes ownership before the status is checked, so every return below frees whatever the reader
  // handed out.
  const DocumentPtr doc(raw);
  if (status != kPsdOk || !doc) {
    if (error)
      *error = PsdImportErrorText(status, path);
    return false;
  }
  const QList<LayerDescriptor> descriptors = mode == kPsdImportComposite
                                                 ? compositeDescriptors(doc.get())
                                                 : layerDescriptors(doc.get(), mode);
  // The file loaded but gave no flattened picture. kPsdBadImage has no case of its own, so the
  // user sees the general text.
  if (mode == kPsdImportComposite && descriptors.isEmpty()) {
    if (error)
      *error = PsdImportErrorText(kPsdBadImage, path);
    return false;
  }
  // The stack takes ownership of the command, and push runs its redo at once.
  stack->push(new AddLayerCommand(page, descriptors));
  return true;
}
