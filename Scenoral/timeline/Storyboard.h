#pragma once

#include <ZnCG/ZnCGImpl.h>

#include <QMap>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QUndoStack;
class StoryBoardItem;
class StoryBoardListWidget;
class StoryBoardTitle;
class ZnCG;
class ZnCGSubItem;

namespace ZnScenoral {

class TimelineWidget;

// The storyboard of one page: its layer list (top layer first) under a title
// bar, beside the page's timeline. Rows follow the page's layers, the list's
// selection and the page's follow each other, a drop reorders the layers and
// Delete deletes the selected ones, each as one undo step.
class Storyboard : public QWidget {
  Q_OBJECT

 public:
  explicit Storyboard(QWidget* parent = nullptr);
  ~Storyboard() override;

  void setCG(ZnCG* page);
  TimelineWidget* getTimelineWidget() const { return timeline_; }
  StoryBoardListWidget* listWidget() const { return list_; }
  StoryBoardTitle* titleWidget() const { return title_; }
  StoryBoardItem* rowOf(ZnCGSubItem* layer) const { return rows_.value(layer); }

 signals:
  void signalPreViewStart();
  void signalPreViewStop();

 public slots:
  void addItem(int i, ZnCGSubItem* layer);
  void deleteItem(int i, ZnCGSubItem* layer);
  void slotMoved(ZnCGLayerMoves source, QVector<int> dest);
  void slotPreivewChanged();
  void slotLayerChoosedChanged();
  void slotPreviewFromChild(bool b);
  void slotItemMovedFromChild2(QVector<int> source, QVector<int> dest);
  void slotDeleteItemFromChild(ZnCGSubItem* unused);
  void slotSelectdChanged();
  void SlotCursorReset();
  void SlotScrollValueChanged();
  void expandList(bool opened);

 private:
  void bindRow(StoryBoardItem* row, ZnCGSubItem* layer);
  QList<ZnCGSubItem*> selectedLayers() const;
  QUndoStack* undoStack();

  StoryBoardListWidget* list_ = nullptr;
  StoryBoardTitle* title_ = nullptr;
  TimelineWidget* timeline_ = nullptr;
  QPointer<ZnCG> page_;
  QPointer<QUndoStack> undoStack_;
  QMap<ZnCGSubItem*, StoryBoardItem*> rows_;
};

}  // namespace ZnScenoral
