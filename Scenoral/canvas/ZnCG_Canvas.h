#pragma once

#include <QWidget>

// The container around the canvas; the main window gives it the canvas size
// as its fixed size, and the rulers follow its size changes.
class ZnCG_Canvas : public QWidget {
  Q_OBJECT

 public:
  explicit ZnCG_Canvas(QWidget* parent = nullptr);

 signals:
  void signalSizeChanged(QSize size);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
