#pragma once

#include <QDialog>

class ZnFramelessHelper;

// Base of the main window and of the editor's own dialogs: no system frame,
// moved by the title band and resized from the border by its
// ZnFramelessHelper. It paints nothing; looks come from style sheets.
class ZnCGBaseDlg : public QDialog {
  Q_OBJECT

 public:
  // mode is only recorded; the helper keeps its defaults (movable and
  // resizable, no rubber bands) until setFramelessMode.
  explicit ZnCGBaseDlg(QWidget* parent = nullptr, int mode = 1);
  ~ZnCGBaseDlg() override;

  // Remembers the bar; its height becomes the title band of every frameless
  // window of the process.
  void setTitleBar(QWidget* bar);
  // 1: movable with a rubber band on move; 2: also resizable with a rubber
  // band on resize; anything else: neither movable nor resizable.
  void setFramelessMode(int mode);
  // Resizes to the wanted size, or to the screen's work area where that is
  // smaller (a large dialog on a 1366 x 768 screen).
  void resizeWithinScreen(const QSize& wanted);

  int framelessMode() const { return mode_; }
  QWidget* titleBar() const { return titleBar_; }
  ZnFramelessHelper* framelessHelper() const { return helper_; }

 private:
  int mode_ = 1;
  QWidget* titleBar_ = nullptr;
  ZnFramelessHelper* helper_ = nullptr;
};
