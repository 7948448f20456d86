/*
 * Shows the converter window and runs the Qt event loop until the application quits.
 */
#include "TemplateConverter.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  TemplateConverter window;
  window.show();
  return app.exec();
}
