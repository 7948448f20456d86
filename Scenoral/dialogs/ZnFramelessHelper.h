#pragma once

#include "ZnFramelessRecord.h"

#include <QHash>
#include <QObject>

class QWidget;

// Event filter that lets frameless top-level widgets be dragged by their
// title band and resized from a thin band along their sides, with the
// matching cursor. Sees only the events Qt delivers to the watched widget
// itself, including those its children left unaccepted.
class ZnFramelessHelper : public QObject {
  Q_OBJECT

 public:
  explicit ZnFramelessHelper(QObject* parent = nullptr);
  ~ZnFramelessHelper() override;

  void activate(QWidget* widget);
  // Stops watching the widget and gives it back its flags.
  void removeFrom(QWidget* widget);
  bool isWatching(QWidget* widget) const { return records_.contains(widget); }

  void setMovable(bool on) { switches_.movable = on; }
  void setResizable(bool on) { switches_.resizable = on; }
  void setRubberBandOnMove(bool on);
  void setRubberBandOnResize(bool on);
  bool widgetMovable() const { return switches_.movable; }
  bool widgetResizable() const { return switches_.resizable; }
  bool rubberBandOnMove() const { return switches_.rubberBandOnMove; }
  bool rubberBandOnResize() const { return switches_.rubberBandOnResize; }
  QRubberBand* rubberBandOfWidget(QWidget* widget) const;

  // Shared by every helper of the process; 0 leaves a value unchanged.
  static void setBorderWidth(int width);
  static void setTitleHeight(int height);
  static int borderWidth();
  static int titleHeight();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateRubberBands();

  QHash<QWidget*, ZnFramelessRecord*> records_;
  ZnFramelessSwitches switches_;
};
