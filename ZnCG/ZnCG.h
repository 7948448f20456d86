#pragma once

#include "SourceItem/ZnCGSubItem.h"
#include "ZnCGImpl.h"
#include "ZnCGNamespace.h"
#include "ZnCG_global.h"
#include "render_system/DamageRegion.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QUuid>
#include <QVector>

class ZnCGItemSelector;

namespace ZnCG_NS {

// The selected layers of a page as copied for pasting.
struct _copySubItem {
  QList<QJsonObject> layers;   // top first
  QList<bool> cartoonVisible;  // per layer: the editor showed its animations
  QRectF rect;                 // the selected rectangle
};

}  // namespace ZnCG_NS

// One page (CG document): a stack of layers (position 0 = top) with a name,
// an identity, a size, a current tick, a preview state and an on-air state.
// Listeners connect to this object only: signals that a frame emits on the
// compositor thread are re-emitted here on the page's (GUI) thread.
class ZNCG_EXPORT ZnCG : public QObject {
  Q_OBJECT

 public:
  // The only way to make a page; null when its device or device resources
  // cannot be made.
  static ZnCG* createCg(ZnCG_NS::CG_Common_Info info);
  ~ZnCG() override;

  // Decimal id under which the page is known to the web text engine.
  QString GetPageId() const;

  QUuid GetUUID() const;
  void SetUUID(const QUuid& uuid);
  int GetCGIndex() const;
  int getCGFPS() const;
  QString GetCGName() const;
  void SetCGName(const QString& name);
  QSize getCGResolution() const;
  void SetCGResolution(const QSize& size);
  ZnCGItemSelector* getSelector() const;
  const QList<ZnCGSubItem*>& SelectedLayer() const;
  QRectF GetSelectedRect() const;
  ZnCG_NS::SendType GetSend() const;
  void SetSend(ZnCG_NS::SendType send);

  ZnCGSubItem* newCGItem(ZnCG_NS::CSoureType type);
  ZnCGSubItem* AddCGItem(ZnCG_NS::CSoureType type);
  void insertCGItem(int position, ZnCGSubItem* layer);
  int takeCGItem(ZnCGSubItem* layer);
  void DelCGItem(ZnCGSubItem* layer);
  void DelCGItem(int layerIndex);
  void ClearItems();
  void MoveLayer(const QVector<int>& source, const QVector<int>& dest);
  QList<ZnCGSubItem*> GetItemList() const;
  QString GetLayerNmaeByIndex(int layerIndex) const;
  void SetLayerNameByIndex(int layerIndex, const QString& name);
  void SetLayerShowFlag(int layerIndex, ZnCG_NS::SubItemShowModel model);
  void CopyCurLayers(ZnCG_NS::_copySubItem& out);
  void MarkResourceOnly();

  qint64 GetCurTick() const;
  void SetCurTick(qint64 ms);
  void SetPreView(bool on, bool global);
  int GetPreviewStatus() const;
  void beginMacro();
  void endMacro();
  void ProcessCore(qint64 nowMs);
  void ProcessCartoon();
  // ProcessCartoon for a reader of the output texture on this thread alone
  // (the compositor): the frame goes straight into the output texture, is
  // not drawn when it would draw what the output already holds, and a
  // changed frame is read back only when the shown image is asked for.
  // True when it drew.
  bool ProcessChangedCartoon();
  // What was written into the output texture since the last call, in page
  // pixels: a reader that keeps a copy of the output copies only that.
  ZnCG_NS::DamageRegion TakeOutputDamage();
  QImage CreateShowImage() const;
  void* getSharedD3dHandle() const;
  void* getSharedDragHandle() const;
  void updatePickOffset(const QPoint& offset);
  // Draws the page's layers as they are at tickMs into target, on the
  // calling thread: for hosts that show a page in a render target of their
  // own (SDI output, preview widgets, the effect preview). target is a
  // render-target texture of the page's size made by a device of the
  // process's backend (ZnRender::RenderDevice::Create). The page's output,
  // tick and pending changes stay as they are. False without resources or
  // target.
  bool RenderFrame(ZnRender::Texture* target, qint64 tickMs);

  QJsonObject CGInfo2Json(int& err, bool withImage);
  void JsonToCGObject(const QJsonObject& page, bool unused = false);
  QByteArray getTempletImage() const;

 signals:
  void signalPreviewTick(qlonglong tick);
  void signalDataChanged(ZnCG_NS::CG_Update_Level level);
  void signalItemInserted(int i, ZnCGSubItem* layer);
  void signalItemAboutToBeRemoved(int i, ZnCGSubItem* layer);
  void signalItemMoved2(ZnCGLayerMoves source, QVector<int> dest);
  void signalPasteLayer();
  void signalLayerChoosed();
  void signalPreviewStarted();
  void signalPreviewStoped();

 private:
  explicit ZnCG(const ZnCG_NS::CG_Common_Info& info);

  ZnCGImpl* impl_;
  bool idRegistered_ = false;
};
