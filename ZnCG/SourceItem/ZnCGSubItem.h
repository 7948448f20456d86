#pragma once

#include "ZnCGNamespace.h"
#include "ZnCG_global.h"
#include "effects/ZnCartoon.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QRecursiveMutex>
#include <QSizeF>
#include <QTransform>

#include <platform/render/RenderDevice.h>

#include <memory>
#include <vector>

class ZnCGItemSelector;
class ZnCGImpl;

// One entry of a layer's animation list. Entries follow each other without
// gaps from 0: start is the sum of the lengths before it.
struct CartoonResource {
  ZnCartoon* cartoon = nullptr;
  qint64 start = -1;
  qint64 length = 0;
};

// Base of every layer of a page: name, index, type, geometry, transparency,
// timing, up to 30 animations and the texture on the page's device.
// Everything the frame reads is changed under the layer mutex, so the
// compositor never sees a half-changed layer.
class ZNCG_EXPORT ZnCGSubItem : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxCartoons = 30;
  // Stored positions and sizes are bounded to this many pixels either way:
  // a damaged file must not overflow the whole-pixel arithmetic of a frame.
  static constexpr double kMaxStoredPixels = 1.0e6;
  // Duration a layer gets when looping is switched off.
  static constexpr int kNoLoopDurationMs = 10000;

  ZnCGSubItem(ZnRender::RenderDevice* device, ZnCG_NS::CSoureType type, QObject* parent);
  ~ZnCGSubItem() override;

  // The layer type's own settings, stored under "AdvancedSet"; called with
  // the layer mutex held.
  virtual QJsonObject ObjectToJsonImpl() = 0;
  // Restores the layer type's settings; called without the layer mutex.
  virtual void JsonToObjectImpl(const QJsonObject& advancedSet) = 0;
  virtual void SetLoop(bool loop);
  virtual bool IsLoop();
  virtual void MarkResource();
  // The page's preview starts (true) or stops (false).
  virtual void ResetStatusImpl(bool previewing) = 0;

  void clearAll();

  ZnCG_NS::CSoureType ItemType() const { return type_; }
  QString GetLayerName();
  int GetLayerIndex();
  QPointF GetNormalPos();
  QSizeF GetNormalSize();
  QRectF getNormalRect();
  QPolygonF getNormalPolygon();
  QPointF GetShowPos();
  double GetAngle();
  double GetTransparency();
  ZnCG_NS::SubItemShowModel GetShowModel();
  qint64 GetDelayTime() const { return delayMs_; }
  qint64 GetDurationTime() const { return durationMs_; }
  bool IsKeepLast() const { return keepLast_; }
  bool IsInEdit();
  bool GetCartoonVisible() const { return cartoonVisible_; }
  bool Choose();
  int getPreviewStatus();
  QSize getTextureSize();
  void* GetResourceHandle() const { return resourceHandle_; }
  const QString& GetResourceHandleStr() const { return resourceHandleStr_; }
  // What became of the layer's media when it was last loaded or given: the
  // editor tells the operator about layers whose media could not be shown.
  const ZnCG_NS::MediaFault& GetMediaFault() const { return mediaFault_; }
  ZnCartoon* SelectedCartoon() const { return selectedCartoon_.cartoon; }
  const QList<CartoonResource>& GetCartoonList() const { return cartoons_; }

  void SetLayerName(const QString& name);
  void SetLayerIndex(int index);
  // The id of the page that made the layer (ZnCG::GetPageId), given once by
  // the page's factory; empty for a layer made without a page.
  void SetPageId(const QString& pageId) { pageId_ = pageId; }
  const QString& PageId() const { return pageId_; }
  void SetTransparency(double percent);
  void SetAngle(double degrees);
  void SetShowModel(ZnCG_NS::SubItemShowModel model);
  void SetEdit(bool editing);
  void SetCartoonVisible(bool visible);
  void SetDelayTime(qint64 ms);
  void SetDurationTime(qint64 ms);
  void SetKeepLast(bool keep);
  void setNormalRect(const QRectF& rect, bool emitSignal);
  void setNormalPos(const QPointF& pos);
  void SetNormalSize(const QSizeF& size, bool emitSignal);
  void SetNormalWidth(float width, bool emitSignal);
  void SetNormalHeight(float height, bool emitSignal);

  // Takes one pool reference on handle and lets go of the previous one.
  void SetResourceHandle(void* handle);
  void SetResourceHandleStr(const QString& text);

  // Null when the layer already has kMaxCartoons animations.
  ZnCartoon* AddCartoon();
  // Removes and deletes the selected animation; the argument is not used.
  void DelCartoon(ZnCartoon* unused);
  void SelectCartoon(ZnCartoon* cartoon);
  void UnchooseCartoon();

  // The layer's record for the frame's tick. Returns with the layer mutex
  // held exactly when the record has a texture; the caller draws and then
  // calls ReleaseImageLock. ZnCG_NS::LayerFrame pairs the two for callers.
  ZnCG_NS::ZnCGItemImage GetCGimageBylock(ZnCG_NS::ZnCGItemImage item);
  void ReleaseImageLock();
  // The same on the record in place; true (mutex held) when it has a texture.
  // Without refresh the layer's texture is taken as it is, for a second look
  // in the same frame at a layer that the first look found drawable.
  bool LockFrameRecord(ZnCG_NS::ZnCGItemImage& item, bool refresh = true);

  QJsonObject ObjectToJson();
  void JsonToObject(const QJsonObject& layer);

  // Takes over the common properties of the layer this one replaces,
  // including its animations, which then belong to (and report to) this one.
  void DepriveLayerProperty(ZnCGSubItem& other);

 public slots:
  void SlotCartoonUpdate(int unused);

 signals:
  void signalPreviewNoticeUpper(int iLayerIndex, int iCartoonIndex);
  void signalItemChoosed(int layerIndex);
  void signalItemUnChoosed(int layerIndex);
  void signalDataChanged(ZnCG_NS::CG_Update_Level level);
  void signalCartoonAdded(ZnCartoon* cartoon);
  void signalCartoonAboutToBeRemoved(ZnCartoon* cartoon);
  void signalCartoonSelectChange(ZnCartoon* cartoon);
  void signalBeginPreview();
  void signalStopedPreview();
  void signalPreviewNoticeFromUnder(int iLayerIndex, int iCartoonIndex);

 protected:
  // Brings the texture up to date for the layer-local time (never below 0);
  // false when there is nothing to draw. Called on the frame's thread with
  // the layer mutex held.
  virtual bool RefreshTextureByLock(qint64 layerMs) = 0;

  ZnCartoon* AddCartoonL();
  // Only the selector changes the chosen flag.
  void Choose(bool chosen);

  void ResetTexture(const QSize& size, bool renderTarget);
  // Takes a texture of the layer's device made and written on another
  // thread, in place of ResetTexture and WriteTexture.
  void AdoptTexture(ZnRender::TexturePtr texture);
  // The image must have the texture's size (32-bit ARGB bytes).
  void WriteTexture(const QImage& image);
  // GPU copy of source (sourceRect, or all of it for null) onto the texture.
  bool WriteTexture(ZnRender::Texture* source, const QRect* sourceRect);
  ZnRender::RenderDevice* D3dExDevice() const { return device_; }
  void SetMediaFault(const ZnCG_NS::MediaFault& fault) { mediaFault_ = fault; }
  void emitDataChanged(int level) { emit signalDataChanged(ZnCG_NS::CG_Update_Level(level)); }

  QImage layerImage_;
  // Guards what a frame reads: every field below is written under it,
  // except the device, the page id (set once), and the resource handle, its
  // text and the media fault (GUI-thread state). The GUI thread, the only writer, also reads
  // the type, the timing, the animation-track flag, the selected animation
  // and the animation list without it.
  QRecursiveMutex mutex_;

 private:
  friend class ZnCGItemSelector;
  friend class ZnCGImpl;

  void SetCartoonPreView(bool on, bool global);
  void initD3d();
  void rebuildOutline();
  void recomputeCartoonSpans();
  void applyCartoon(ZnCG_NS::ZnCGItemImage& item);
  std::unique_ptr<ZnCartoon> takeOwned(ZnCartoon* cartoon);

  int previewState_ = ZnCG_NS::PreviewOff;
  ZnCG_NS::CSoureType type_;
  double transparency_ = 0.0;
  QPointF normalPos_;
  QPointF showPos_;
  QPolygonF normalPolygon_;
  QSizeF normalSize_{0, 0};
  QSize textureSize_{-1, -1};
  ZnCG_NS::SubItemShowModel showModel_ = ZnCG_NS::SubItemShow;
  QString layerName_;
  double z_ = 0.0;
  double angle_ = 0.0;
  int layerIndex_ = -1;
  bool chosen_ = false;
  QTransform rotation_;
  // The animations this layer owns, each once. cartoons_ is the view the
  // engine exports, in play order with spans; after DepriveLayerProperty the
  // old layer keeps its view but owns nothing.
  std::vector<std::unique_ptr<ZnCartoon>> ownedCartoons_;
  QList<CartoonResource> cartoons_;
  ZnRender::RenderDevice* device_;
  ZnRender::TexturePtr texture_;
  bool renderTarget_ = false;
  CartoonResource selectedCartoon_;
  int delayMs_ = 0;
  int durationMs_ = -1;
  bool keepLast_ = false;
  void* resourceHandle_ = nullptr;
  QString resourceHandleStr_;
  ZnCG_NS::MediaFault mediaFault_;
  bool edit_ = false;
  bool cartoonVisible_ = false;
  QString pageId_;  // set once, before the layer is shared
};

Q_DECLARE_METATYPE(ZnCGSubItem*)
