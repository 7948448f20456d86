// Feeds arbitrary bytes to the template and pool readers: as a ".zn" file,
// as a pool block in memory and as an image blob.
#include "resource_pool/ImageBlob.h"
#include "resource_pool/MySerialReader.h"
#include "resource_pool/ResourcePool.h"

#include <platform/AppDir.h>

#include <QDir>
#include <QFile>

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
