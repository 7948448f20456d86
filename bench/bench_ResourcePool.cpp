// Writing a ".zn" container that holds 200 MB of still images (file header,
// JSON block, pool chunks) and reading it back into the pool, against a
// plain copy of the same bytes on the same disk. Prints the ratio, and for
// the read side the time to fill 200 MB of fresh memory and to read the file
// into fresh ordinary arrays of the entries' sizes, which is what a reader
// that keeps the media in memory pays without huge pages. Then reads pool
// blocks of many tiny records at two sizes: the time ratio shows whether
// reading grows linearly with the record count.
#include "resource_pool/ImageBlob.h"
#include "resource_pool/MySerialReader.h"
#include "resource_pool/ResourcePool.h"
#include "resource_pool/TemplateContainer.h"
#include "testsupport/PoolBlockBuilder.h"

#include <platform/AppDir.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using ZnCG_NS::ResourcePool;

namespace {

constexpr int kImageCount = 50;
constexpr int kImageBytes = 4 * 1024 * 1024;  // 50 x 4 MB = 200 MB
constexpr int kRounds = 7;

struct Times {
  double writeMs = -1;
  double readMs = -1;
};

QByteArray RandomBytes(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator gen(size);
  gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
  return bytes;
}

QByteArray ProjectJson(const QStringList& handles) {
  QJsonArray layers;
  for (const QString& h : handles)
    layers.append(QJsonObject{{"BaseSet", QJsonObject{{"handle_str", h}, {"type", 1}}},
                              {"AdvancedSet", QJsonObject()}});
  const QJsonObject page{{"LayerS", layers}};
  const QJsonObject project{{"cmd", "init"},          {"CG_Size", 1}, {"width", 1920},
                            {"height", 1080},         {"fps", 25},    {"version", "bench"},
                            {"CGS", QJsonArray{page}}};
  // The container holds the project as Qt binary JSON.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  return QJsonDocument(project).toBinaryData();
  QT_WARNING_POP
}

Times WriteAndRead(const QString& path, const QByteArray& json, const QStringList& handles) {
  ResourcePool* pool = ResourcePool::Instance();
  Times times;
  QFile::remove(path);  // as the copy starts without its target
  QElapsedTimer timer;
  timer.start();
  pool->StartProcedure();
  for (const QString& name : handles)
    pool->MarkResource(pool->StringToHandle(name));
  const QList<QByteArray> chunks = pool->SerializationAdvance(false);
  pool->StopProcedure();
  if (!ZnCG_NS::TemplateContainer::Save(path, 1920, 1080, 1, json, chunks))
    return times;
  const qint64 writeNs = timer.nsecsElapsed();

  // The written entries go away so that reading builds them anew.
  pool->CleanResource();
  timer.restart();
  QFile file(path);
  const QByteArray readJson = pool->GetResourceJson(&file);
  const bool read = pool->AddResource(&file);
  const qint64 readNs = timer.nsecsElapsed();
  if (!read || readJson != json || pool->EntryCount() != handles.size())
    return times;
  times.writeMs = writeNs / 1e6;
  times.readMs = readNs / 1e6;
  return times;
}

// Fresh memory of the size of the media, filled once.
double FillFreshMemory() {
  QElapsedTimer timer;
  timer.start();
  std::vector<QByteArray> blocks;
  for (int i = 0; i < kImageCount; ++i)
    blocks.emplace_back(kImageBytes, 'x');
  return timer.nsecsElapsed() / 1e6;
}

// The container read into fresh ordinary arrays, one per image.
double ReadIntoFreshArrays(const QString& path) {
  QElapsedTimer timer;
  timer.start();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  std::vector<QByteArray> blocks;
  for (int i = 0; i < kImageCount; ++i)
    blocks.push_back(file.read(kImageBytes));
  return timer.nsecsElapsed() / 1e6;
}

double PlainCopy(const QString& from, const QString& to) {
  QFile::remove(to);
  QElapsedTimer timer;
  timer.start();
  if (!QFile::copy(from, to))
    return -1;
  return timer.nsecsElapsed() / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Reading a block of count one-byte records into an empty pool, median of
// rounds; -1 when the block is not read whole.
double ReadTinyRecords(int count) {
  QByteArray records;
  records.reserve(count * 20);
  for (int i = 0; i < count; ++i)
    records += ZnCGTest::record(0, QString::number(i), "x");
  const QByteArray block = ZnCGTest::block(records);
  ResourcePool* pool = ResourcePool::Instance();
  std::vector<double> times;
  for (int round = 0; round < 5; ++round) {
    ZnCG_NS::MySerialReader reader(block);
    QElapsedTimer timer;
    timer.start();
    const bool read = pool->UnSerialization(reader);
    times.push_back(timer.nsecsElapsed() / 1e6);
    const bool whole = read && pool->EntryCount() == count;
    pool->CleanResource();
    if (!whole)
      return -1;
  }
  return Median(times);
}

}  // namespace

int main() {
  const QString dir = ZnPlatform::AppFilePath("bench_pool");
  QDir().mkpath(dir);
  ResourcePool* pool = ResourcePool::Instance();
  QStringList handles;
  for (int i = 0; i < kImageCount; ++i) {
    ZnCG_NS::CGImgInfo image;
    image.name = QStringLiteral("/media/still_%1.png").arg(i);
    image.format = QStringLiteral("png");
    image.bytes = RandomBytes(kImageBytes + i);
    handles << pool->HandleToString(
        pool->SaveToPool(ZnCG_NS::ResourceImage, ZnCG_NS::ImageBlob::Encode({image})));
  }
  const QByteArray json = ProjectJson(handles);
  const QString container = dir + "/page.zn";
  const QString copy = dir + "/copy.zn";

  // Interleaved: every round also fills fresh memory and reads the file into
  // fresh arrays, so the pool's read seldom finds the memory its last read
  // released. Back to back: nothing in between, as when one project is opened
  // after another in the same editor.
  for (const bool interleaved : {true, false}) {
    std::vector<double> total, writes, reads, copies, fills, plainReads;
    for (int round = 0; round < kRounds; ++round) {
      const Times t = WriteAndRead(container, json, handles);
      copies.push_back(PlainCopy(container, copy));
      if (interleaved) {
        fills.push_back(FillFreshMemory());
        plainReads.push_back(ReadIntoFreshArrays(container));
      }
      if (t.writeMs < 0 || copies.back() < 0) {
        std::fprintf(stderr, "round %d failed\n", round);
        return 1;
      }
      writes.push_back(t.writeMs);
      reads.push_back(t.readMs);
      total.push_back(t.writeMs + t.readMs);
    }
    const double size = QFile(container).size() / (1024.0 * 1024.0);
    std::printf("%s: container %.1f MB, %d rounds, medians\n",
                interleaved ? "interleaved" : "back to back", size, kRounds);
    std::printf("write + read container:  %8.1f ms (write %.1f, read %.1f; reads %.1f - %.1f)\n",
                Median(total), Median(writes), Median(reads),
                *std::min_element(reads.begin(), reads.end()),
                *std::max_element(reads.begin(), reads.end()));
    std::printf("plain copy of the file:  %8.1f ms\n", Median(copies));
    if (interleaved) {
      std::printf("fill 200 MB fresh memory: %7.1f ms\n", Median(fills));
      std::printf("read into fresh arrays:  %8.1f ms\n", Median(plainReads));
    }
    std::printf("ratio to the copy: %.2fx (aim <= 1.5x)\n", Median(total) / Median(copies));
    std::printf("write alone to the copy: %.2fx\n\n", Median(writes) / Median(copies));
  }
  QDir(dir).removeRecursively();

  pool->CleanResource();
  const double small = ReadTinyRecords(25000);
  const double large = ReadTinyRecords(100000);
  if (small < 0 || large < 0) {
    std::fprintf(stderr, "tiny records not read\n");
    return 1;
  }
  std::printf("tiny records: 25000 in %.1f ms, 100000 in %.1f ms, ratio %.2f (linear 4)\n", small,
              large, large / small);
  return 0;
}
