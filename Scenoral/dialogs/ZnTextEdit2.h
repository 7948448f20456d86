#pragma once

#include <QTextEdit>

// A multi-line text box that reports when the keyboard focus leaves it for
// another widget.
class ZnTextEdit2 : public QTextEdit {
  Q_OBJECT

 public:
  explicit ZnTextEdit2(QWidget* parent = nullptr);

 signals:
  void signalFocusOut();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
};
