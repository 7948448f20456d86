#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream(stderr) << "TemplateConverter: the converter window is not built yet.\n";
  return 0;
}
