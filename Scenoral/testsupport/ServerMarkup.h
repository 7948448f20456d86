#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>

class QWidget;

// Text as a hostile server might send it: a big red heading and a picture
// from the local disk (a green square written into a folder of its own).
// Shown as plain text, neither the red nor the green reaches the screen.
class ServerMarkup {
 public:
  ServerMarkup();

  const QString& text() const { return text_; }

  // Whether a picture shows the heading's red or the disk picture's green.
  static bool showsMarkup(const QImage& picture);
  // The same for a widget as it paints now.
  static bool showsMarkup(QWidget* widget);

 private:
  QTemporaryDir dir_;
  QString text_;
};
