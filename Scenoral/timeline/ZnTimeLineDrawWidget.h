#pragma once

#include <ZnCG/ZnCGImpl.h>

#include <QList>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QTimer;
class QUndoStack;
class ZnCG;
class ZnCGItemSelector;
class ZnCGSubItem;
class ZnCartoonChunk;
class ZnSubItemChunk;

// The body of the timeline: one 31 px row per layer of the page (top layer
// first), with a second line for the layer's animations when it shows them.
// Lays the rows' times out as frame ranges, paints the visible frame window,
// and lets the user select a layer or an animation and drag a bar's edges or
// body. A drag writes its times live; its release makes it one undo step.
class ZnTimeLineDrawWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLineHeight = 31;
  static constexpr int kBarHeight = 26;
  // How far beyond its start a bar without length is drawn and counted.
  static constexpr double kOpenBarPixels = 300.0;

  enum HoverPart { HoverNone = 0, HoverLeft = 1, HoverRight = 2, HoverBody = 3 };

  explicit ZnTimeLineDrawWidget(QWidget* parent = nullptr);
  ~ZnTimeLineDrawWidget() override;

  void setCG(ZnCG* page);
  void unbindCG();

  void setMsPerFrame(double msPerFrame);
  void setFrameWindow(int first, qint64 count);
  void rebuildSelectedCartoons();

  double frameToMs(double frames) const { return frames * msPerFrame_; }
  double msToFrame(double ms) const { return ms / msPerFrame_; }
  double frameToPixel(double frames) const { return frames / framesPerPixel_; }
  double pixelToFrame(double pixels) const { return pixels * framesPerPixel_; }

  double framesPerPixel() const { return framesPerPixel_; }
  int firstFrame() const { return firstFrame_; }
  int lastFrame() const { return lastFrame_; }
  const QList<ZnSubItemChunk*>& rows() const { return rows_; }
  // The y of a row's main line, or -1 when the row is not shown.
  int rowTop(const ZnSubItemChunk* row) const;

 signals:
  void SignalCurrentValueChanged(int frame);
  void SignalMaxValueChanged(int max);
  void SignalFrameToPixelScaleChanged();

 public slots:
  void SlotDataChanged();
  void SlotSelectedChanged();
  void slotItemInserted(int i, ZnCGSubItem* item);
  void slotItemAboutToBeRemoved(int i, ZnCGSubItem* item);
  void slotItemMoved2(ZnCGLayerMoves source, QVector<int> dest);
  void slotUpdateDelayTimeout();
  void SlotCGSelectionChanged();
  void SlotChildChunkUpdate();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void insertChunk(int index, ZnCGSubItem* layer);
  void removeChunk(ZnSubItemChunk* row);
  void layoutChunks();
  void paintRows(QPainter& painter);
  void paintBars(QPainter& painter);
  void paintCartoonLine(QPainter& painter, const ZnSubItemChunk* row, double y);
  void hitTest(const QPoint& p);
  void hitCartoonLine(const ZnSubItemChunk* row, double f, double tolerance);
  void updateHover(const QPoint& p);
  void applyDrag();
  void applyRowDrag(int dF);
  void applyCartoonDrag(int dF);
  void commitDrag();
  void clearSnapshots();
  void setFramesPerPixel(double value);
  int roundToFrames(double ms) const;

  QList<ZnSubItemChunk*> rows_;
  bool dragging_ = false;
  QPointer<ZnCGItemSelector> selector_;
  QList<ZnSubItemChunk*> selectedRows_;
  QList<ZnSubItemChunk*> rowSnapshots_;
  QList<ZnCartoonChunk*> selectedCartoons_;
  QList<ZnCartoonChunk*> cartoonSnapshots_;
  QPointer<ZnCG> page_;
  QTimer* dragTimer_ = nullptr;
  int scrollDirection_ = 0;
  int reportedMax_ = 0;
  int lastX_ = 0;
  int pressX_ = 0;
  int pressFirstFrame_ = 0;
  int accumulatedDx_ = 0;
  int hoverPart_ = HoverNone;
  ZnSubItemChunk* hoveredRow_ = nullptr;
  ZnCartoonChunk* hoveredCartoon_ = nullptr;
  int firstFrame_ = 0;
  int lastFrame_ = 0;
  double msPerFrame_ = 40.0;
  double framesPerPixel_ = 1.0;
};
