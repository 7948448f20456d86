/*
 * Prints a notice to standard error and returns 0 without an event loop.
 */
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream(stderr)
      << "Scenoral: the editor window is not built yet; the engine and libraries are.\n";
  return 0;
}
