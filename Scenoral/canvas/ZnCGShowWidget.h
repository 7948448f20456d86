#pragma once

#include "core/ZnCGEditGlobalSetting.h"
#include "ZnCGOverlayTexture.h"

#include <ZnCG/ZnCGNamespace.h>

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QVector>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QMimeData;
class QUndoCommand;
class QUndoStack;
class ZnCG;
class ZnCGSubItem;
class ZnCGWordWindow;
class ZnScreenClipingDlg;
struct LayerDescriptor;

namespace ZnCG_NS {
class RenderView;
}

// The canvas of the current page, sized to the page at the zoom. The
// compositor shows the page in a view that covers only the part of the
// canvas its ancestors (the scroll area) let show; the canvas paints its
// overlay (safe frame, outlines of the selected layers, resize handles,
// rubber band) into a picture of the view's size, which the view paints over
// the page (pixel path) or the compositor blends over it from a shared
// texture (texture path). Mouse and keys select, move and resize layers
// through undo commands.
class ZnCGShowWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHandleSize = 5;
  static constexpr int kBodyState = 8;
  static constexpr double kMinRatio = 0.25;
  static constexpr double kMaxRatio = 1.5;
  static constexpr double kWheelStep = 0.1;
  static constexpr int kDragThreshold = 3;
  // The marker of the canvas's layer copy on the clipboard.
  static const char* const kLayerCopyMime;

  explicit ZnCGShowWidget(QWidget* parent = nullptr);
  ~ZnCGShowWidget() override;

  void setCG(ZnCG* cg);
  ZnCG* getCG() const { return cg_; }
  void setRatio(double ratio);
  double getRatio() const { return ratio_; }
  void setSafeFrame(const SafeFrameSetting& setting);
  SafeFrameSetting getSafeFrame() const { return safeFrame_; }
  // In-place editing of text and data layers over this canvas.
  ZnCGWordWindow* getWordWindow() const { return wordWindow_; }
  ZnCG_NS::RenderView* view() const { return view_; }

  // What the overlay shows, for the rulers, the tests and the benchmarks.
  QRectF selectionBounds() const { return selectionRect_; }
  QRectF handleRect(int index) const { return handleRects_.value(index); }
  QRect rubberBandRect() const { return rubberBand_; }
  int hoverStateAt() const { return hoverState_; }
  // The last overlay picture handed to the compositor.
  const QImage& overlayPicture() const { return overlayImage_; }
  // Paints and uploads the overlay now if a repaint is pending.
  void flushOverlay();

  // The crop dialog of a channel layer of a page, null when it has none. The
  // page controllers keep the dialogs and install the lookup; without one a
  // double click on a channel opens nothing.
  using CropDialogLookup = std::function<ZnScreenClipingDlg*(ZnCG* page, ZnCGSubItem* layer)>;
  static void setCropDialogLookup(CropDialogLookup lookup);

  // Whether every URL names a picture file (empty lists included).
  static bool hasPictureUrl(const QList<QUrl>& urls);
  static QIcon makeHoverIcon(const QString& normal, const QString& hover);

 signals:
  void signalSizeChanged(QSize size, double ratio);
  void signalPos(QPoint pos);
  void signalClicked();

 public slots:
  void slotUpdataSelect();
  void slotCopyLayer();
  void slotPasteLayer(const QMimeData* mime = nullptr);
  void slotDelteLayer();
  void slotChangeSpeed(int framerate);
  void slotModelUpdate(ZnCG_NS::CG_Update_Level level);
  void SlotReplaceToGif();
  void SlotReplaceToImage();
  void SlotReplaceToImages();
  void SlotReplaceToMovie();
  void SlotLayerAddorDelFromModel();
  void SlotMoviefileRedirect();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void clearCG();
  void updateLayout();
  // The canvas pixels that are not cut off by an ancestor.
  QRect visibleArea() const;
  // Follows moves and resizes of the ancestors, which scroll the canvas.
  void followAncestors();
  // Places the view over the visible part and binds it to the compositor.
  void updateView();
  void placeOwnWindows();
  // Canvas pixels the overlay's selection, handles and band touch.
  QRect overlayContent() const;
  void updateSafeFrame();
  void initD3d_size();
  void releaseD3d();
  // Schedules one overlay repaint for when the event loop is next free.
  void requestOverlay();
  void paintOverlay();

  // Editing (mouse and keys).
  void hitTest(const QPoint& pos);
  void pressOnLayer(ZnCGSubItem* layer);
  void updateSelectionRects();
  void setHandleCursor(int state);
  void liveResizeStep(const QPoint& pos);
  void releaseMove(const QPoint& pos);
  void releaseRubberBand();
  void setSelection(const QList<ZnCGSubItem*>& layers);
  bool isInPage(ZnCGSubItem* layer) const;
  void handleKey(QKeyEvent* e);
  void pushKeyMove(const QPoint& delta);

  // Context menu, clipboard and drops.
  void buildMenu();
  void showContextMenu(const QPoint& pos, const QPoint& globalPos);
  void addRateMenu(const QList<ZnCGSubItem*>& selected);
  void addProgramMenu(ZnCGSubItem* layer);
  void replaceHovered(const LayerDescriptor& descriptor);
  void importFiles(const QList<QUrl>& urls, const QPoint& point);
  QPoint pastePoint() const;
  void pasteMime(const QMimeData* mime, const QPoint& point);
  void push(QUndoCommand* command);

  QVector<QRectF> handleRects_;
  QRectF selectionRect_;
  QPointer<ZnCGSubItem> hoverLayer_;
  int hoverState_ = -1;
  std::function<void()> pendingClick_;
  QPoint pressPos_;
  QPointer<ZnCG> cg_;
  QPointer<QUndoStack> undoStack_;
  struct StepItem {
    QRectF rect;
    QPointer<ZnCGSubItem> layer;
  };
  QList<StepItem> stepItems_;
  QRectF stepBounds_;
  QRectF pressBounds_;
  // Each selected layer's rectangle at a handle press, in selection order.
  QVector<QRectF> pressRects_;

  QMenu* menu_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* pasteAction_ = nullptr;
  QAction* deleteAction_ = nullptr;
  QMenu* rateMenu_ = nullptr;
  QMenu* programMenu_ = nullptr;
  QMenu* replaceMenu_ = nullptr;
  QAction* replaceImageAction_ = nullptr;
  QAction* replaceGifAction_ = nullptr;
  QAction* replaceSequenceAction_ = nullptr;
  QAction* replaceMovieAction_ = nullptr;
  QAction* redirectMovieAction_ = nullptr;
  ZnCGWordWindow* wordWindow_ = nullptr;

  QRect rubberBand_;
  bool rubberBandActive_ = false;
  QImage overlayImage_;
  double ratio_ = 1.0;
  bool resizing_ = false;
  int resizeHandle_ = 0;
  bool dragging_ = false;
  bool shiftDown_ = false;
  SafeFrameSetting safeFrame_;
  QRectF safeRect_;
  double safeLineWidth_ = 1.0;

  ZnCG_NS::RenderView* view_ = nullptr;
  bool bound_ = false;
  QPoint viewOffset_;  // the view's top-left on the canvas
  QList<QPointer<QWidget>> followed_;
  ZnCGOverlayTexture overlay_;
  bool overlayPending_ = false;
  bool overlayWhole_ = true;  // the next paint repaints all of the overlay
  QRect overlayShown_;        // canvas pixels of the selection last painted
  bool rightPressed_ = false;
};
