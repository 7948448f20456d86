#pragma once

#include <QDialog>

// The translucent blue crop rectangle laid over a channel's crop surface. It
// is a child widget of its owner, which moves, resizes, shows and hides it.
class ZnClipingDlg : public QDialog {
  Q_OBJECT

 public:
  explicit ZnClipingDlg(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
