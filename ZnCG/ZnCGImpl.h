#pragma once

#include "SourceItem/ZnCGSubItem.h"
#include "ZnCGNamespace.h"
#include "render_system/DamageRegion.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRecursiveMutex>
#include <QSize>
#include <QUuid>
#include <QVector>

#include <atomic>
#include <memory>

class ZnCartoon;
class ZnCGItemSelector;
namespace ZnCG_NS {
class PageRenderer;
struct _copySubItem;
}  // namespace ZnCG_NS

using ZnCGLayerMove = QPair<ZnCGSubItem*, int>;
using ZnCGLayerMoves = QVector<ZnCGLayerMove>;

// All state and logic of one page; ZnCG forwards to it. The page mutex
// guards the current tick, the preview anchor, the shown image, the device
// during a frame, and changes of the layer list, which only the GUI thread
// makes and also reads without it (lookups by layer index). The preview
// state, size, pending level and flags are atomics. Name, identity, send
// state and selected rectangle belong to the GUI thread.
class ZnCGImpl : public QObject {
  Q_OBJECT

 public:
  ZnCGImpl(const ZnCG_NS::CG_Common_Info& info, QObject* parent);
  ~ZnCGImpl() override;

  bool HasDevice() const { return device_ != nullptr; }
  // The page's device resources; false when any of them cannot be made.
  bool CreateResources();
  // Page id for the web text engine: decimal text of a number that no other
  // page of this process has had, so late answers never reach a newer page.
  const QString& PageId() const { return pageId_; }
  ZnRender::RenderDevice* Device() const { return device_.get(); }

  QUuid GetUUID() const { return uuid_; }
  void SetUUID(const QUuid& uuid) { uuid_ = uuid; }
  int GetCGIndex() const { return index_; }
  int getCGFPS() const { return fps_; }
  QString GetCGName() const { return name_; }
  void SetCGName(const QString& name);
  QSize getCGResolution() const;
  void SetCGResolution(const QSize& size) { slotSetCGResolution(size); }
  ZnCGItemSelector* getSelector() const { return selector_.get(); }
  const QList<ZnCGSubItem*>& SelectedLayer() const;
  QRectF GetSelectedRect() const { return selectedRect_; }
  ZnCG_NS::SendType GetSend() const { return send_; }
  void SetSend(ZnCG_NS::SendType send);

  ZnCGSubItem* newCGItem(ZnCG_NS::CSoureType type) { return makeLayer(type, -1); }
  ZnCGSubItem* AddCGItem(ZnCG_NS::CSoureType type);
  void insertCGItem(int position, ZnCGSubItem* layer);
  int takeCGItem(ZnCGSubItem* layer);
  void DelCGItem(ZnCGSubItem* layer);
  void DelCGItem(int layerIndex);
  void ClearItems();
  void MoveLayer(const QVector<int>& source, const QVector<int>& dest);
  QList<ZnCGSubItem*> GetItemList();
  QString GetLayerNmaeByIndex(int layerIndex);
  void SetLayerNameByIndex(int layerIndex, const QString& name);
  void SetLayerShowFlag(int layerIndex, ZnCG_NS::SubItemShowModel model);
  void CopyCurLayers(ZnCG_NS::_copySubItem& out);
  void MarkResourceOnly();

  qint64 GetCurTick();
  void SetCurTick(qint64 ms);
  void SetPreView(bool on, bool global);
  int GetPreviewStatus() const { return previewState_; }
  void beginMacro();
  void endMacro();
  void ProcessCore(qint64 nowMs);
  bool ProcessChangedCore(qint64 nowMs);
  ZnCG_NS::DamageRegion TakeOutputDamage();
  QImage CreateShowImage();
  void* getSharedD3dHandle();
  void* getSharedDragHandle();
  void updatePickOffset(const QPoint& offset);
  bool RenderFrame(ZnRender::Texture* target, qint64 tickMs);

  QJsonObject CGInfo2Json(int& err, bool withImage);
  void JsonToCGObject(const QJsonObject& page);
  QByteArray getTempletImage() const { return templetImage_; }

 public slots:
  void slotUpdateImage(ZnCG_NS::CG_Update_Level level);
  void slotSetCGResolution(QSize size);
  void SlotLayerChoosedChanged();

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

 private slots:
  void slotCartoonChanged(ZnCartoon* cartoon);

 private:
  // Layer factory: requested -1 takes the next free layer index.
  ZnCGSubItem* makeLayer(ZnCG_NS::CSoureType type, int requestedIndex);
  ZnCGSubItem* findByLayerIndex(int layerIndex) const;
  // Adds level to what the next frame announces.
  void addPending(int level);
  // Collected into the open macro, or pending.
  void addChange(int level);
  void recomputeSelectedRect();
  // One frame; for the output alone (the compositor) it draws only what
  // changed and reads back only when the shown image is asked for.
  bool frame(qint64 nowMs, bool forOutput);
  void readBack();
  QSize pageSize() const;

  QString pageId_;
  QUuid uuid_;
  int index_;
  int fps_;
  QString name_;
  // Read by frames on the compositor thread, written on the GUI thread.
  std::atomic<int> width_;
  std::atomic<int> height_;
  QByteArray templetImage_;
  QList<ZnCGSubItem*> layers_;
  std::unique_ptr<ZnCGItemSelector> selector_;
  int highestLayerIndex_ = 0;
  std::atomic<int> previewState_{ZnCG_NS::PreviewOff};
  ZnCG_NS::SendType send_ = ZnCG_NS::SendNone;
  qint64 currentTick_ = 0;
  qint64 previewAnchorMs_ = -1;
  std::atomic<bool> tickChanged_{false};
  std::atomic<bool> inMacro_{false};
  std::atomic<int> macroLevel_{0};
  // Pending level in the low 32 bits, dirty flag above: one exchange takes
  // both, so a level added during a frame is never lost.
  std::atomic<quint64> pending_{0};
  QImage shownImage_;
  // A changed frame went into the output without being read back.
  bool shownStale_ = false;
  QRectF selectedRect_;
  QRecursiveMutex pageMutex_;
  QMetaObject::Connection sizeConnection_;
  std::unique_ptr<ZnRender::RenderDevice> device_;
  std::unique_ptr<ZnCG_NS::PageRenderer> renderer_;
};

Q_DECLARE_METATYPE(ZnCGLayerMove)
Q_DECLARE_METATYPE(ZnCGLayerMoves)
