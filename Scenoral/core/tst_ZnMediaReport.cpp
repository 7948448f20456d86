/*
 * Builds a page whose layers refer to media that cannot be loaded and compares the report's whole
 * text, line by line. The resource pool is shared by the process and must hold the movie record
 * before the page is built, because the report tells a missing file from a missing pool record.
 */
#include "ZnMediaReport.h"

#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/resource_pool/MySerialReader.h>
#include <ZnCG/resource_pool/ResourcePool.h>
#include <ZnCG/testsupport/PoolBlockBuilder.h>
#include <platform/testsupport/TestAppDir.h>

#include <QJsonArray>
#include <QtTest>

#include <memory>

namespace {

// Gives just the fields this test needs; an empty entry stands for a layer without media.
QJsonObject layer(int type, const QString& name, const QString& entry) {
  return QJsonObject{
      {"BaseSet", QJsonObject{{"type", type}, {"Layer_Name", name}, {"handle_str", entry}}}};
}

}  // namespace

class tst_ZnMediaReport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(64, 36));
  }

  // One line a layer that lost its media, top layer first, page and layer
  // named; long lists and paths are cut so the message stays on screen.
  void listsTheLayersThatLostTheirMedia() {
    // The path comes to 111 characters, more than the report shows: the expected line keeps the
    // first 30 and the last 49 around the ellipsis.
    const QString folder = QStringLiteral("/媒体/") + QString(100, QLatin1Char('d'));
    const QString movie = folder + QStringLiteral("/开场.mp4");
    const QString movieEntry = QStringLiteral("{0c0c0c0c-1111-2222-3333-444444444444}");
    ZnCG_NS::MySerialReader reader(ZnCGTest::block(
        ZnCGTest::record(ZnCG_NS::ResourceMovie, movieEntry, ZnCGTest::fileBody(movie.toUtf8(), ""))));
    QVERIFY(ZnCG_NS::ResourcePool::Instance()->UnSerialization(reader));

    QJsonArray layers;
    // Has no media to lose, so it must not appear in the report.
    layers << layer(ZnCG_NS::CSoureType_Clock, QStringLiteral("时钟"), QString());
    for (int i = 1; i <= 14; ++i)
      layers << layer(ZnCG_NS::CSoureType_Image, QStringLiteral("图片_%1").arg(i),
                      QStringLiteral("{00000000-0000-0000-0000-0000000000%1}").arg(i, 2, 10,
                                                                                  QLatin1Char('0')));
    // Added last, hence the top layer and the first one reported. Its record is in the pool but
    // its file does not exist, while the images have no record at all.
    layers << layer(ZnCG_NS::CSoureType_Movie, QStringLiteral("视频"), movieEntry);
    ZnCG_NS::CG_Common_Info common;
    std::unique_ptr<ZnCG> page(ZnCG::createCg(common));
    QVERIFY(page);
    page->JsonToCGObject(QJsonObject{{"CG_Name", "片头"}, {"LayerS", layers}});

    ZnMediaReport report;
    QVERIFY(report.IsEmpty());
    report.AddPage(page.get());
    QStringList expected{QStringLiteral("以下图层的媒体未能载入:"),
                         QStringLiteral("片头 / 视频: 文件不存在 ") + movie.left(30) +
                             QStringLiteral("…") + movie.right(49)};
    // Fifteen layers lost their media and twelve are named: the video and images 14 to 4. Images
    // 3, 2 and 1 make up the closing count.
    for (int i = 14; i >= 4; --i)
      expected << QStringLiteral("片头 / 图片_%1: 工程文件中没有该媒体数据").arg(i);
    expected << QStringLiteral("……另有3个图层");
    QCOMPARE(report.Text().split(QLatin1Char('\n')), expected);
  }
};

QTEST_MAIN(tst_ZnMediaReport)
#include "tst_ZnMediaReport.moc"
