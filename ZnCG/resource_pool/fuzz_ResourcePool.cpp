// Feeds arbitrary bytes to the template and pool readers: as a ".zn" file,
// as a pool block in memory and as an image blob. Under libFuzzer a mutator
// mends the container's magic numbers and lengths after each mutation, so
// that most inputs get past the headers into the block and record readers.
#include "resource_pool/ImageBlob.h"
#include "resource_pool/MySerialReader.h"
#include "resource_pool/ResourcePool.h"

#include <platform/AppDir.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <unistd.h>

namespace {

QString ScratchDir() {
  static const QString dir = [] {
    if (qEnvironmentVariableIsEmpty("ZNCG_APP_DIR"))
      qputenv("ZNCG_APP_DIR",
              (QDir::tempPath() + "/zn_fuzz_pool_" + QString::number(::getpid())).toLocal8Bit());
    QDir().mkpath(ZnPlatform::AppDir());
    return ZnPlatform::AppDir();
  }();
  return dir;
}

}  // namespace

#ifdef ZN_LIBFUZZER

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr quint32 kHeadMagic = quint32(ZnCG_NS::ResourcePool::HeadMagicNumber);
constexpr quint32 kJsonMagic = quint32(ZnCG_NS::ResourcePool::JsonMagicNumber);
constexpr quint32 kDataMagic = quint32(ZnCG_NS::ResourcePool::DataMagicNumber);
constexpr size_t kFileHead = 21;   // magic, version, width, height, page count, reserved
constexpr size_t kBlockHead = 13;  // magic, version, length, reserved
constexpr size_t kRecordHead = 13;

quint32 get32(const uint8_t* at) {
  return qFromLittleEndian<quint32>(at);
}

void put32(uint8_t* at, quint32 value) {
  qToLittleEndian(value, at);
}

// Puts the magic numbers and versions back and fits the JSON length, every
// record length and name length, and the block length to the bytes there.
size_t mendContainer(uint8_t* data, size_t size) {
  if (size < kFileHead + kBlockHead)
    return size;
  put32(data, kHeadMagic);
  data[4] = 0;
  size_t pos = kFileHead;
  if (get32(data + pos) == kJsonMagic && size - pos >= kBlockHead) {
    const size_t json = std::min<size_t>(get32(data + pos + 5), size - pos - kBlockHead);
    put32(data + pos + 5, quint32(json));
    pos += kBlockHead + json;
  }
  if (size - pos < kBlockHead)
    return size;
  put32(data + pos, kDataMagic);
  data[pos + 4] = 0;
  const size_t first = pos + kBlockHead;
  size_t at = first;
  while (size - at >= kRecordHead) {
    const size_t left = size - at;
    const size_t record =
        std::min<size_t>(std::max<size_t>(get32(data + at + 1), kRecordHead), left);
    put32(data + at + 1, quint32(record));
    put32(data + at + 5, std::min<quint32>(get32(data + at + 5), quint32(record - kRecordHead)));
    at += record;
  }
  put32(data + pos + 5, quint32(at - first));
  return size;
}

}  // namespace

// One mutation in four keeps its damage, so broken headers are still tried.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  return seed % 4 == 0 ? size : mendContainer(data, size);
}

#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
  ZnCG_NS::ResourcePool* pool = ZnCG_NS::ResourcePool::Instance();

  QFile file(ScratchDir() + "/input.zn");
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    file.write(bytes);
    file.close();
    pool->GetResourceJson(&file);
    pool->AddResource(&file);
    file.close();
  }

  ZnCG_NS::MySerialReader reader(bytes);
  pool->UnSerialization(reader);

  QList<ZnCG_NS::CGImgInfo> images;
  ZnCG_NS::ImageBlob::Decode(bytes, &images);

  pool->CleanResource();
  QDir(ScratchDir() + "/CGPublichTemp").removeRecursively();
  return 0;
}
