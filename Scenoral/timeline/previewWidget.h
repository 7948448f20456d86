#pragma once

#include <QPolygon>
#include <QWidget>

// The timeline's preview cursor: a line with a head, over ruler and rows.
// Presses go through to what lies beneath.
class previewWidget : public QWidget {
  Q_OBJECT

 public:
  explicit previewWidget(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPolygon head_;
};
