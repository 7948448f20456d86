// A project's JSON comes from a file of anywhere. Any text (or Qt binary
// JSON, as the container stores it) is read as a project, whose pages, or
// else as one page, are loaded in turn into a page on a recording device,
// each drawn at its stored tick and a second later. The pool holds a few
// media entries of fixed names, so that layers can name real pictures,
// frames and a movie.
#include "SourceItem/ZnCGSubItem.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "resource_pool/ImageBlob.h"
#include "resource_pool/MySerialReader.h"
#include "resource_pool/ResourcePool.h"
#include "testsupport/PoolBlockBuilder.h"

#include <platform/AppDir.h>
#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/FuzzApplication.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

constexpr int kMaxPages = 4;

// The shaders the page renderer loads and the effect library that loading
// animations registers in, from the program folder of the build (ZN_DATA_DIR,
// else "bin" beside the fuzz programs' folder) into an application folder of
// the target's own.
void PrepareAppDir() {
  if (qEnvironmentVariableIsEmpty("ZNCG_APP_DIR"))
    qputenv("ZNCG_APP_DIR",
            (QDir::tempPath() + "/zn_fuzz_page_" + QString::number(::getpid())).toLocal8Bit());
  const QDir appDir(ZnPlatform::AppDir());
  appDir.mkpath(QStringLiteral("."));
  const QDir data(qEnvironmentVariable(
      "ZN_DATA_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")));
  QStringList files{data.filePath(QStringLiteral("zncg.db"))};
  QDirIterator it(data.filePath(QStringLiteral("hlsl")), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  for (const QString& file : qAsConst(files)) {
    const QString target = appDir.filePath(data.relativeFilePath(file));
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    QFile::copy(file, target);
  }
}

QByteArray Picture(const char* format, QRgb colour) {
  QImage image(8, 6, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

ZnCG_NS::CGImgInfo File(const QString& name, const char* format, QRgb colour) {
  return ZnCG_NS::CGImgInfo{name, Picture(format, colour), QString::fromLatin1(format)};
}

// Entries "picture-png" (read in bands), "picture-jpeg" (read whole),
// "frames" (three pictures) and "movie" (a file that is not there), each
// held by the target so that no page takes it away.
void FillPool() {
  using namespace ZnCGTest;
  using ZnCG_NS::ImageBlob;
  const QByteArray records =
      record(ZnCG_NS::ResourceImage, QStringLiteral("picture-png"),
             ImageBlob::Encode({File(QStringLiteral("a.png"), "png", 0x80336699)})) +
      record(ZnCG_NS::ResourceImage, QStringLiteral("picture-jpeg"),
             ImageBlob::Encode({File(QStringLiteral("b.jpg"), "jpg", 0xff996633)})) +
      record(ZnCG_NS::ResourceImageSerise, QStringLiteral("frames"),
             ImageBlob::Encode({File(QStringLiteral("f0.png"), "png", 0xffff0000),
                                File(QStringLiteral("f1.png"), "png", 0xff00ff00),
                                File(QStringLiteral("f2.png"), "png", 0xff0000ff)})) +
      record(ZnCG_NS::ResourceMovie, QStringLiteral("movie"),
             fileBody(QDir(ZnPlatform::AppDir()).filePath(QStringLiteral("absent.mp4")).toUtf8(),
                      QByteArray(), 0));
  ZnCG_NS::MySerialReader reader(block(records));
  ZnCG_NS::ResourcePool* pool = ZnCG_NS::ResourcePool::Instance();
  pool->UnSerialization(reader);
  for (const char* name : {"picture-png", "picture-jpeg", "frames", "movie"})
    pool->AddResourceRef(pool->StringToHandle(QString::fromLatin1(name)));
}

// One page for the whole run: making a page (shaders, noise) costs more
// than loading most inputs. Each input starts on it without layers.
ZnCG* Setup() {
  ZnTest::FuzzApplication();
  PrepareAppDir();
  ZnRender::RenderDevice::SetBackendFactory(
      []() -> std::unique_ptr<ZnRender::RenderDevice> {
        return std::make_unique<ZnRender::RecordingDevice>();
      });
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(320, 180));
  FillPool();
  ZnCG_NS::CG_Common_Info info;
  info.name = QStringLiteral("fuzz");
  ZnCG* page = ZnCG::createCg(info);
  // Without its data files no page can be made, and every run would pass.
  if (!page) {
    std::fprintf(stderr, "no page can be made: are the shaders in ZN_DATA_DIR?\n");
    std::abort();
  }
  return page;
}

void LoadAndDraw(ZnCG* page, const QJsonObject& stored) {
  page->JsonToCGObject(stored);
  page->ProcessCore(0);
  page->SetCurTick(page->GetCurTick() + 1000);
  page->ProcessCore(0);
  page->ClearItems();
  page->SetCurTick(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ZnCG* const page = Setup();
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  const QJsonDocument document =
      bytes.startsWith("qbjs") ? QJsonDocument::fromBinaryData(bytes) : QJsonDocument::fromJson(bytes);
  const QJsonObject object = document.object();
  const QJsonValue pages = object.value(QStringLiteral("CGS"));
  if (!pages.isArray()) {
    LoadAndDraw(page, object);
  } else {
    const QJsonArray array = pages.toArray();
    for (int i = 0; i < array.size() && i < kMaxPages; ++i)
      LoadAndDraw(page, array.at(i).toObject());
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
