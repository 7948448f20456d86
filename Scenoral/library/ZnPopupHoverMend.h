#pragma once

#include <QObject>

class QPoint;
class QWidget;

// Gives the widgets that were under the pointer when a menu opened their
// leave once the last popup has closed, when the pointer is no longer over
// them. While a popup holds the pointer the window system may tell the
// window beneath nothing, so hover looks (and what a widget shows under
// the pointer) would stay until the pointer came back and left again.
// Installed on the application; it only looks at popups being hidden.
class ZnPopupHoverMend : public QObject {
  Q_OBJECT

 public:
  explicit ZnPopupHoverMend(QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void mend();
  static bool isUnder(const QWidget* widget, const QPoint& cursor);
  static void leave(QWidget* widget, const QPoint& cursor);
};
