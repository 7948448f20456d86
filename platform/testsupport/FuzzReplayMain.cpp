// Replays every file of a fuzz corpus folder through the fuzz entry point,
// so that the corpus runs as an ordinary test.
#include <QDirIterator>
#include <QFile>
#include <QTextStream>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char* argv[]) {
  if (argc < 2) {
    QTextStream(stderr) << "usage: " << argv[0] << " CORPUS_DIR\n";
    return 2;
  }
  int count = 0;
  QDirIterator it(QString::fromLocal8Bit(argv[1]), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly))
      continue;
    const QByteArray bytes = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                           size_t(bytes.size()));
    ++count;
  }
  QTextStream(stdout) << "replayed " << count << " inputs\n";
  return count > 0 ? 0 : 1;
}
