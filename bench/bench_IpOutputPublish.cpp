// Publishing a page with 100 MB of media over the IP output link to the fake
// CG server on loopback: ZnCGTransClass::PublishCG (page JSON, the pool's
// block with the media, both frames) until the server has read both frames,
// against a plain TCP socket writing the same bytes to another fake server
// until it has read them. Rounds alternate; medians of 7 and the ratio, and
// how long PublishCG holds the GUI thread.
#include "IpOutput/ZnCGTransClass.h"
#include "IpOutput/testsupport/ZnFakeCGServer.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnCGManager.h"
#include "ZnBenchSupport.h"

#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/resource_pool/ResourcePool.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUndoStack>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPictures = 10;
const QSize kPicture(2560, 1000);  // 10 MB of pixels each, stored uncompressed
constexpr int kRounds = 7;
constexpr qint64 kWaitMs = 120000;

using ZnBench::median;

QByteArray noisePng(quint32 seed) {
  QImage image(kPicture, QImage::Format_ARGB32);
  QRandomGenerator random(seed);
  for (int y = 0; y < image.height(); ++y)
    random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG", 100);  // no compression: the file is the media's size
  return bytes;
}

QByteArray frame(const QByteArray& payload) {
  QByteArray header(4, 0);
  qToLittleEndian<quint32>(quint32(payload.size()), reinterpret_cast<uchar*>(header.data()));
  return header + payload;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(1920, 1080));
  ZnCGEditGlobalSetting::instance()->SetCGResolution(QSize(1920, 1080));
  ZnCGEditGlobalSetting::instance()->SetCGFps(25);

  ZnCG_NS::CG_Common_Info info;
  info.name = QStringLiteral("bench");
  ZnCG* page = ZnCG::createCg(info);
  if (!page) {
    std::printf("setup failed\n");
    return 1;
  }
  for (int i = 0; i < kPictures; ++i) {
    auto* layer = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
    layer->SetImage(ZnCG_NS::CGImgInfo{QStringLiteral("noise%1.png").arg(i), noisePng(i + 1),
                                       QStringLiteral("PNG")});
  }
  ZnCGManager::instance()->insert(CGInfo{page, nullptr, new QUndoStack});

  // The same bytes as the link sends, for the plain socket.
  ZnCG_NS::ResourcePool* pool = ZnCG_NS::ResourcePool::Instance();
  pool->StartProcedure();
  int lost = 0;
  QJsonObject init = page->CGInfo2Json(lost, true);
  const QByteArray block = pool->Serialization(true);
  pool->StopProcedure();
  init.insert("cmd", "init");
  init.insert("clientUuid", ZnCGEditGlobalSetting::instance()->GetClientUuid());
  init.insert("cgUuid", page->GetUUID().toString());
  const QByteArray plainBytes =
      frame(QJsonDocument(QJsonObject{{"cmd", "resourceAdd"}, {"resource_size", block.size()}})
                .toBinaryData() +
            block) +
      frame(QJsonDocument(init).toBinaryData());

  ZnFakeCGServer linkServer;
  ZnFakeCGServer plainServer;
  if (!linkServer.Listen() || !plainServer.Listen()) {
    std::printf("setup failed\n");
    return 1;
  }
  ZnCGTransClass* link = ZnCGTransClass::instance();
  link->Connect(QStringLiteral("127.0.0.1"), QStringLiteral("bench"), linkServer.Port());
  QTcpSocket plain;
  plain.connectToHost(QStringLiteral("127.0.0.1"), plainServer.Port());
  if (!ZnBench::spin(
          [&] { return link->IsLogin() && plain.state() == QAbstractSocket::ConnectedState; },
          kWaitMs)) {
    std::printf("no connection\n");
    return 1;
  }

  std::vector<double> linkMs, plainMs, callMs;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer timer;
    const int linkBefore = linkServer.Messages().size();
    timer.start();
    link->PublishCG(page);
    callMs.push_back(timer.nsecsElapsed() / 1e6);
    ZnBench::spin([&] { return linkServer.Messages().size() >= linkBefore + 2; }, kWaitMs);
    linkMs.push_back(timer.nsecsElapsed() / 1e6);

    const int plainBefore = plainServer.Messages().size();
    timer.start();
    plain.write(plainBytes);
    ZnBench::spin([&] { return plainServer.Messages().size() >= plainBefore + 2; }, kWaitMs);
    plainMs.push_back(timer.nsecsElapsed() / 1e6);
  }
  const bool same = linkServer.Messages().at(1).resource == plainServer.Messages().at(0).resource;
  const double l = median(linkMs), p = median(plainMs);
  std::printf(
      "publish of %.1f MB of media: link %.0f ms, plain TCP of the same %.1f MB %.0f ms, ratio "
      "%.2f; PublishCG returns after %.0f ms; same resource bytes: %s\n",
      block.size() / 1e6, l, plainBytes.size() / 1e6, p, l / p, median(callMs),
      same ? "yes" : "no");
  link->CloseConnection();
  return 0;
}
