#pragma once

#include <QPixmap>
#include <QPushButton>

// The login button of the main window: its own text drawn centred beside an
// icon at its right edge.
class ZnLoginPushButton : public QPushButton {
  Q_OBJECT

 public:
  explicit ZnLoginPushButton(QWidget* parent = nullptr);

  void setButtonText(const QString& text);
  QString buttonText() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QPixmap icon_;
};
