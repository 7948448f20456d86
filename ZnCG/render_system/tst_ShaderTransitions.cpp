#include "render_system/PageRenderer.h"

#include "ZnCGGlobalSetting.h"

#include <platform/render/RenderDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QtTest>

using namespace ZnCG_NS;

namespace {

// How much of the layer a transition shows as the progress runs 0, 0.5, 1.
enum class Cover { Grows, Shrinks, Whole };

const QSize kPage(64, 48);
const QRect kLayer(12, 9, 40, 30);
const QRgb kGrey = 0xFF808080;

struct Frame {
  double share = 0;   // mean coverage of the layer's pixels, 0 to 1
  int outside = 0;    // touched pixels outside the layer
  int changed = 0;    // layer pixels that differ from the layer's own
  int brightest = 0;  // highest channel inside the layer
};

}  // namespace

Q_DECLARE_METATYPE(Cover)

namespace {

// The layer cut into a grid of cells, each shown as '#' (covered), '.'
// (clear) or '+' (partly covered), rows joined by '/'. A pixel belongs to
// the cell that holds its centre.
QString coverageGrid(const QImage& layer, int columns, int rows) {
  QVector<double> alpha(columns * rows, 0.0);
  QVector<int> pixels(columns * rows, 0);
  for (int y = 0; y < layer.height(); ++y) {
    for (int x = 0; x < layer.width(); ++x) {
      const int cell = int((y + 0.5) * rows / layer.height()) * columns +
                       int((x + 0.5) * columns / layer.width());
      alpha[cell] += qAlpha(layer.pixel(x, y)) / 255.0;
      ++pixels[cell];
    }
  }
  QString grid;
  for (int cell = 0; cell < alpha.size(); ++cell) {
    if (cell > 0 && cell % columns == 0)
      grid += QLatin1Char('/');
    const double share = alpha[cell] / qMax(pixels[cell], 1);
    grid += share >= 0.9 ? QLatin1Char('#') : share <= 0.1 ? QLatin1Char('.') : QLatin1Char('+');
  }
  return grid;
}

// Rows of a grid written out times times.
QString repeatedRows(const QString& rows, int times) {
  QStringList all;
  for (int i = 0; i < times; ++i)
    all << rows;
  return all.join(QLatin1Char('/'));
}

QString coverageGridLike(const QImage& layer, const QString& expected) {
  const QStringList rows = expected.split(QLatin1Char('/'));
  return coverageGrid(layer, rows.first().size(), rows.size());
}

enum class Direction { Horizontal, Vertical };

}  // namespace

Q_DECLARE_METATYPE(Direction)

class tst_ShaderTransitions : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void coverageFollowsTheProgress_data();
  void coverageFollowsTheProgress();
  void settingsChooseTheCoveredPart_data();
  void settingsChooseTheCoveredPart();
  void randomLinesRunFromTheChosenSide_data();
  void randomLinesRunFromTheChosenSide();
  void randomBlocksComeInTheChosenDensity_data();
  void randomBlocksComeInTheChosenDensity();
  void lightLiesWhereTheSettingsPutIt_data();
  void lightLiesWhereTheSettingsPutIt();
  void layersWithoutTransitionDrawAsTheDefault();

 private:
  ZnCGItemImage record(int code, const QList<int>& args, double progress) const;
  // The page's frame of these records, drawn in order.
  QImage frame(const QVector<ZnCGItemImage>& records);
  Frame draw(int code, const QList<int>& args, double progress);
  // The layer's own pixels of one transition frame.
  QImage layerShown(int code, const QList<int>& args, double progress);

  std::unique_ptr<ZnRender::RenderDevice> device_;
  std::unique_ptr<PageRenderer> renderer_;
  ZnRender::TexturePtr layer_;
};

void tst_ShaderTransitions::initTestCase() {
  ZnTest::PrepareAppDir();
  ZnCGGlobalSetting::instance();
  device_ = ZnRender::RenderDevice::Create();
  QVERIFY(device_);
  QCOMPARE(device_->BackendName(), QStringLiteral("opengl"));
  renderer_ = std::make_unique<PageRenderer>(device_.get());
  QVERIFY(renderer_->CreateResources(kPage));
  QImage grey(kLayer.size(), QImage::Format_ARGB32);
  grey.fill(kGrey);
  layer_ = device_->CreateTexture(grey.size(), ZnRender::TextureUsage::Dynamic, false);
  QVERIFY(layer_ && device_->WriteTexture(layer_.get(), grey));
}

void tst_ShaderTransitions::cleanupTestCase() {
  layer_.reset();
  renderer_.reset();
  device_.reset();
}

ZnCGItemImage tst_ShaderTransitions::record(int code, const QList<int>& args,
                                            double progress) const {
  ZnCGItemImage r;
  r.texture = layer_.get();
  r.displayRect = kLayer;
  r.opacity = 1.0;
  r.progress = progress;
  r.shaderType = code;
  for (int i = 0; i < args.size(); ++i)
    r.shaderArgs[i] = args[i];
  return r;
}

QImage tst_ShaderTransitions::frame(const QVector<ZnCGItemImage>& records) {
  renderer_->BeginFrame();
  for (const ZnCGItemImage& r : records)
    renderer_->DrawLayerRecord(r, kPage, false);
  renderer_->EndFrame();
  QImage shown;
  if (!renderer_->ReadBack(kPage, &shown))
    return QImage();
  return shown;
}

Frame tst_ShaderTransitions::draw(int code, const QList<int>& args, double progress) {
  const QImage shown = frame({record(code, args, progress)});
  Frame f;
  if (shown.isNull())
    return f;
  long alpha = 0;
  for (int y = 0; y < kPage.height(); ++y) {
    for (int x = 0; x < kPage.width(); ++x) {
      const QRgb c = shown.pixel(x, y);
      if (!kLayer.contains(x, y)) {
        f.outside += c != 0;
        continue;
      }
      alpha += qAlpha(c);
      f.changed += c != kGrey;
      f.brightest = qMax(f.brightest, qMax(qRed(c), qMax(qGreen(c), qBlue(c))));
    }
  }
  f.share = double(alpha) / (255.0 * kLayer.width() * kLayer.height());
  return f;
}

QImage tst_ShaderTransitions::layerShown(int code, const QList<int>& args, double progress) {
  const QImage shown = frame({record(code, args, progress)});
  return shown.isNull() ? QImage() : shown.copy(kLayer);
}

void tst_ShaderTransitions::coverageFollowsTheProgress_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QList<int>>("args");
  QTest::addColumn<Cover>("cover");
  // Each transition with a type of its own runs as an entrance (argument 1
  // is 0) and an exit (1), with the panel's defaults and with other settings.
  struct Row {
    int code;
    const char* name;
    QList<int> args;
  };
  const Row typed[] = {
      {1, "01 fade-in", {0, 0, 0}},
      {1, "01 fade-in vertical reverse", {0, 1, 1}},
      {2, "02 pull-in", {0, 0, 0}},
      {2, "02 pull-in vertical reverse", {0, 1, 1}},
      {3, "03 curtain", {0, 0}},
      {3, "03 curtain vertical", {0, 1}},
      {6, "06 blinds", {0, 1, 15}},
      {6, "06 blinds horizontal, 3", {0, 0, 3}},
      {6, "06 blinds of density 0", {0, 0, 0}},
      {7, "07 docking", {0, 1}},
      {7, "07 docking horizontal", {0, 0}},
      {8, "08 crossing bars", {0, 0, 8}},
      {8, "08 crossing bars vertical, 3", {0, 1, 3}},
      {9, "09 cut vertical", {0, 0}},
      {9, "09 cut horizontal", {0, 1}},
      {10, "10 multi-path scan", {0, 4}},
      {10, "10 multi-path scan, 1 path", {0, 1}},
      {11, "11 alternating blocks", {0, 0, 10}},
      {11, "11 alternating blocks vertical, 4", {0, 1, 4}},
      {12, "12 scroll", {0, 0}},
      {12, "12 scroll vertical", {0, 1}},
      {13, "13 random curtain fall", {0, 1}},
      {13, "13 random curtain fall horizontal", {0, 0}},
      {14, "14 random strands", {0, 0}},
      {14, "14 random strands vertical", {0, 1}},
      {15, "15 random blocks", {0, 8}},
      {15, "15 random blocks, 2", {0, 2}},
      {16, "16 rotary scan", {0, 0}},
      {16, "16 rotary scan anticlockwise", {0, 1}},
      {18, "18 line-by-line blocks", {0, 0, 0, 10}},
      {18, "18 line-by-line blocks vertical reverse, 3", {0, 1, 1, 3}},
  };
  for (const Row& row : typed) {
    QTest::addRow("%s, entrance", row.name) << row.code << row.args << Cover::Grows;
    QList<int> exit = row.args;
    exit[0] = 1;
    QTest::addRow("%s, exit", row.name) << row.code << exit << Cover::Shrinks;
  }
  // Light and the flip keep the whole layer.
  QTest::newRow("04 light sweep") << 4 << QList<int>{0, 0, -1, 60} << Cover::Whole;
  QTest::newRow("04 light sweep vertical, out and back")
      << 4 << QList<int>{1, 2, -65536, 10} << Cover::Whole;
  QTest::newRow("05 edge light sweep") << 5 << QList<int>{0, -1, 60} << Cover::Whole;
  QTest::newRow("05 edge light sweep backwards")
      << 5 << QList<int>{1, -16711936, 5} << Cover::Whole;
  QTest::newRow("17 3D flip") << 17 << QList<int>{0} << Cover::Whole;
  QTest::newRow("17 3D flip about x") << 17 << QList<int>{1} << Cover::Whole;
  QTest::newRow("unknown code draws the layer") << 42 << QList<int>{1, 1, 1} << Cover::Whole;
}

void tst_ShaderTransitions::coverageFollowsTheProgress() {
  QFETCH(int, code);
  QFETCH(QList<int>, args);
  QFETCH(Cover, cover);
  const Frame start = draw(code, args, 0.0);
  // A few random blocks can all lie on one side of one progress; some
  // progress in between still shows a part of the layer.
  const Frame half = [&] {
    Frame f = draw(code, args, 0.5);
    for (int step = 1; step < 20 && cover != Cover::Whole && (f.share == 0.0 || f.share == 1.0);
         ++step)
      f = draw(code, args, step / 20.0);
    return f;
  }();
  const Frame end = draw(code, args, 1.0);
  for (const Frame* f : {&start, &half, &end})
    QCOMPARE(f->outside, 0);
  const QString shares =
      QStringLiteral("shares %1 %2 %3").arg(start.share).arg(half.share).arg(end.share);
  switch (cover) {
    case Cover::Grows:
      QVERIFY2(start.share == 0.0, qPrintable(shares));
      QVERIFY2(half.share > 0.0 && half.share < 1.0, qPrintable(shares));
      QVERIFY2(end.changed == 0, qPrintable(shares));  // the whole layer, as it is
      break;
    case Cover::Shrinks:
      QVERIFY2(start.changed == 0, qPrintable(shares));
      QVERIFY2(half.share > 0.0 && half.share < 1.0, qPrintable(shares));
      QVERIFY2(end.share == 0.0, qPrintable(shares));
      break;
    case Cover::Whole:
      for (const Frame* f : {&start, &half, &end})
        QVERIFY2(f->share == 1.0, qPrintable(shares));
      QCOMPARE(end.changed, 0);
      // The light lies on the layer half way through.
      if (code == 4 || code == 5)
        QVERIFY2(half.brightest > qRed(kGrey) + 32, qPrintable(QString::number(half.brightest)));
      break;
  }
}

// Rows that differ only in direction, path or density cover different parts
// of the layer half way through (grids as coverageGrid draws them). An exit
// is its entrance played backwards: at 1 - p it covers what the entrance
// covers at p. Where an edge of the transition falls on a row of pixel
// centres (a quarter of the 30 pixel height), the cell that holds that row
// is drawn partly covered, whichever side the row falls to.
void tst_ShaderTransitions::settingsChooseTheCoveredPart_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QList<int>>("args");
  QTest::addColumn<double>("progress");
  QTest::addColumn<QString>("grid");
  struct Row {
    int code;
    const char* name;
    QList<int> args;
    QString grid;
    double progress;
  };
  const QString slats = repeatedRows(QStringLiteral("#/."), 15);
  const QString bars = repeatedRows(QStringLiteral("#./.#"), 4);
  const QString chequer10 = repeatedRows(QStringLiteral("#.#.#.#.#./.#.#.#.#.#"), 4);
  const Row typed[] = {
      {1, "01 fade-in horizontal forward", {0, 0, 0}, "#.", 0.5},
      {1, "01 fade-in vertical reverse", {0, 1, 1}, "./#", 0.5},
      {1, "01 fade-in horizontal reverse", {0, 0, 1}, ".#", 0.5},
      {2, "02 pull-in horizontal forward", {0, 0, 0}, "#.", 0.5},
      {2, "02 pull-in vertical reverse", {0, 1, 1}, "./#", 0.5},
      {2, "02 pull-in vertical forward", {0, 1, 0}, "#/.", 0.5},
      {3, "03 curtain horizontal", {0, 0}, ".##.", 0.5},
      {3, "03 curtain vertical", {0, 1}, "./+/#/#/+/.", 0.5},
      {6, "06 blinds vertical, 15", {0, 1, 15}, slats, 0.5},
      {6, "06 blinds horizontal, 3", {0, 0, 3}, "#.#.#.", 0.5},
      {6, "06 blinds of density 0", {0, 0, 0}, "#.", 0.5},
      {7, "07 docking vertical", {0, 1}, "#/+/././+/#", 0.5},
      {7, "07 docking horizontal", {0, 0}, "#..#", 0.5},
      {8, "08 crossing bars horizontal, 8", {0, 0, 8}, bars, 0.5},
      {8, "08 crossing bars vertical, 3", {0, 1, 3}, "#.#/.#.", 0.5},
      // Half way both cuts cover the same two quarters; a quarter of the
      // way they differ.
      {9, "09 cut vertical", {0, 0}, "#./+./../../.+/.#", 0.25},
      {9, "09 cut horizontal", {0, 1}, "#.../...#", 0.25},
      {10, "10 multi-path scan, 4 paths", {0, 4}, "###/.##/#../...", 0.5},
      {10, "10 multi-path scan, 1 path", {0, 1}, "#.", 0.5},
      {11, "11 alternating blocks horizontal, 10", {0, 0, 10}, chequer10, 0.5},
      {11, "11 alternating blocks vertical, 4", {0, 1, 4}, "#.#.#/.#.#./#.#.#/.#.#.", 0.5},
      {12, "12 scroll horizontal", {0, 0}, "#.", 0.5},
      {12, "12 scroll vertical", {0, 1}, "#/.", 0.5},
      {16, "16 rotary scan clockwise", {0, 0}, ".#", 0.5},
      {16, "16 rotary scan anticlockwise", {0, 1}, "#.", 0.5},
      {18, "18 line-by-line blocks horizontal forward, 10", {0, 0, 0, 10}, "#/.", 0.5},
      {18, "18 line-by-line blocks vertical reverse, 3", {0, 1, 1, 3}, ".#", 0.5},
      // The density is the blocks along a line: 10 x 8 and 3 x 4 blocks
      // here, the last of them shown one by one.
      {18, "18 line-by-line blocks horizontal forward, 10, a block at a time", {0, 0, 0, 10},
       repeatedRows(QStringLiteral("##########"), 3) + "/######..../" +
           repeatedRows(QStringLiteral(".........."), 4),
       0.45},
      {18, "18 line-by-line blocks vertical reverse, 3, a block at a time", {0, 1, 1, 3},
       "...#/..##/..##", 0.4},
  };
  for (const Row& row : typed) {
    QTest::addRow("%s, entrance", row.name) << row.code << row.args << row.progress << row.grid;
    QList<int> exit = row.args;
    exit[0] = 1;
    QTest::addRow("%s, exit", row.name) << row.code << exit << 1.0 - row.progress << row.grid;
  }
  // An eighth of the turn: the layer seen at 45 degrees, narrowed across
  // its axis.
  QTest::newRow("17 3D flip about y") << 17 << QList<int>{0} << 0.125 << "+##+";
  QTest::newRow("17 3D flip about x") << 17 << QList<int>{1} << 0.125 << "+/#/+";
}

void tst_ShaderTransitions::settingsChooseTheCoveredPart() {
  QFETCH(int, code);
  QFETCH(QList<int>, args);
  QFETCH(double, progress);
  QFETCH(QString, grid);
  const QImage layer = layerShown(code, args, progress);
  QVERIFY(!layer.isNull());
  QCOMPARE(coverageGridLike(layer, grid), grid);
}

// Random transitions run each line along the chosen direction from its
// leading end (left or top): half way, every line is covered from there up
// to a point of its own, and some lines only partly.
void tst_ShaderTransitions::randomLinesRunFromTheChosenSide_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QList<int>>("args");
  QTest::addColumn<Direction>("direction");
  QTest::newRow("13 random curtain fall vertical") << 13 << QList<int>{0, 1} << Direction::Vertical;
  QTest::newRow("13 random curtain fall horizontal")
      << 13 << QList<int>{0, 0} << Direction::Horizontal;
  QTest::newRow("14 random strands horizontal") << 14 << QList<int>{0, 0} << Direction::Horizontal;
  QTest::newRow("14 random strands vertical") << 14 << QList<int>{0, 1} << Direction::Vertical;
}

void tst_ShaderTransitions::randomLinesRunFromTheChosenSide() {
  QFETCH(int, code);
  QFETCH(QList<int>, args);
  QFETCH(Direction, direction);
  const QImage layer = layerShown(code, args, 0.5);
  QVERIFY(!layer.isNull());
  const bool vertical = direction == Direction::Vertical;
  const int lines = vertical ? layer.width() : layer.height();
  const int length = vertical ? layer.height() : layer.width();
  int partly = 0;
  for (int line = 0; line < lines; ++line) {
    int covered = 0;
    for (int along = 0; along < length; ++along) {
      const QRgb c = vertical ? layer.pixel(line, along) : layer.pixel(along, line);
      const bool on = qAlpha(c) >= 128;
      QVERIFY2(on == (covered == along) || !on,
               qPrintable(QStringLiteral("line %1 covered again at %2").arg(line).arg(along)));
      covered += on && covered == along;
    }
    partly += covered > 0 && covered < length;
  }
  QVERIFY2(partly > 0, "no line is partly covered half way");
}

// Blocks appear whole; the density is their number along the width, and
// across it as many as keep them near square.
void tst_ShaderTransitions::randomBlocksComeInTheChosenDensity_data() {
  QTest::addColumn<QList<int>>("args");
  QTest::addColumn<int>("columns");
  QTest::addColumn<int>("rows");
  QTest::newRow("15 random blocks, 8") << QList<int>{0, 8} << 8 << 6;
  QTest::newRow("15 random blocks, 2") << QList<int>{0, 2} << 2 << 2;
}

void tst_ShaderTransitions::randomBlocksComeInTheChosenDensity() {
  QFETCH(QList<int>, args);
  QFETCH(int, columns);
  QFETCH(int, rows);
  const QImage layer = layerShown(15, args, 0.5);
  QVERIFY(!layer.isNull());
  const QString blocks = coverageGrid(layer, columns, rows);
  QVERIFY2(!blocks.contains(QLatin1Char('+')), qPrintable(blocks));
  // Twelve blocks to a quarter: some quarter is mixed.
  if (columns > 2) {
    const QString quarters = coverageGrid(layer, 2, 2);
    QVERIFY2(quarters.contains(QLatin1Char('+')), qPrintable(quarters));
  }
}

// The light of the sweeps: where it lies (the cell of the grid, marked '*',
// that holds the centre of what it brightens) and its colour.
void tst_ShaderTransitions::lightLiesWhereTheSettingsPutIt_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QList<int>>("args");
  QTest::addColumn<double>("progress");
  QTest::addColumn<QString>("grid");
  QTest::addColumn<QRgb>("colour");
  QTest::newRow("04 light sweep horizontal forward, in the middle")
      << 4 << QList<int>{0, 0, -1, 60} << 0.5 << ".../.*./..." << QRgb(0xFFFFFFFF);
  QTest::newRow("04 light sweep vertical, out and back, at the far edge")
      << 4 << QList<int>{1, 2, -65536, 10} << 0.5 << ".../.../.*." << QRgb(0xFFFF0000);
  QTest::newRow("04 light sweep horizontal reverse, a fifth of the way")
      << 4 << QList<int>{0, 1, -1, 10} << 0.2 << "..*" << QRgb(0xFFFFFFFF);
  // Half way round both edge lights meet at the far corner; a quarter of the
  // way they lie on opposite sides.
  QTest::newRow("05 edge light sweep clockwise, a quarter of the way")
      << 5 << QList<int>{0, -1, 60} << 0.25 << ".*/.." << QRgb(0xFFFFFFFF);
  QTest::newRow("05 edge light sweep backwards, a quarter of the way")
      << 5 << QList<int>{1, -16711936, 5} << 0.25 << "../*." << QRgb(0xFF00FF00);
}

void tst_ShaderTransitions::lightLiesWhereTheSettingsPutIt() {
  QFETCH(int, code);
  QFETCH(QList<int>, args);
  QFETCH(double, progress);
  QFETCH(QString, grid);
  QFETCH(QRgb, colour);
  const QImage layer = layerShown(code, args, progress);
  QVERIFY(!layer.isNull());
  double weight = 0, x = 0, y = 0;
  QRgb brightest = kGrey;
  int most = 0;
  for (int py = 0; py < layer.height(); ++py) {
    for (int px = 0; px < layer.width(); ++px) {
      const QRgb c = layer.pixel(px, py);
      const int gain = qRed(c) + qGreen(c) + qBlue(c) - 3 * qRed(kGrey);
      QVERIFY2(gain >= 0, "the light only adds");
      weight += gain;
      x += gain * (px + 0.5);
      y += gain * (py + 0.5);
      if (gain > most) {
        most = gain;
        brightest = c;
      }
    }
  }
  QVERIFY(weight > 0);
  const QStringList rows = grid.split(QLatin1Char('/'));
  const int column = int(x / weight * rows.first().size() / layer.width());
  const int row = int(y / weight * rows.size() / layer.height());
  QStringList lit;
  for (int i = 0; i < rows.size(); ++i)
    lit << QString(rows.first().size(), QLatin1Char('.'));
  lit[row][column] = QLatin1Char('*');
  QCOMPARE(lit.join(QLatin1Char('/')), grid);
  // The light's colour raises its own channels only.
  const int channels[3][2] = {{qRed(brightest), qRed(colour)},
                              {qGreen(brightest), qGreen(colour)},
                              {qBlue(brightest), qBlue(colour)}};
  for (const auto& channel : channels) {
    if (channel[1] == 0)
      QCOMPARE(channel[0], qRed(kGrey));
    else
      QVERIFY2(channel[0] > qRed(kGrey) + 32, qPrintable(QString::number(brightest, 16)));
  }
}

// Layers without a transition take a program of their own; what they show
// must not differ from the transitions program's default, also when the two
// programs take turns within one frame.
void tst_ShaderTransitions::layersWithoutTransitionDrawAsTheDefault() {
  ZnCGItemImage plain = record(0, {}, 1.0);
  plain.opacity = 0.5;
  ZnCGItemImage unknown = record(42, {1, 1, 1}, 1.0);
  unknown.opacity = 0.5;
  const QImage expected = frame({unknown});
  QVERIFY(!expected.isNull());
  const QRgb half = expected.pixel(kLayer.center());
  QVERIFY2(qAlpha(half) > 120 && qAlpha(half) < 136, qPrintable(QString::number(half, 16)));
  QCOMPARE(frame({plain}), expected);
  // An entrance at its start hides its layer; the plain layer drawn after
  // it in the same frame still shows, and the entrance after the plain one
  // still hides.
  const ZnCGItemImage hidden = record(3, {0, 0}, 0.0);
  QCOMPARE(frame({hidden, plain}), expected);
  QCOMPARE(frame({plain, hidden}), expected);
  ZnCGItemImage whole = record(0, {}, 0.0);
  QCOMPARE(frame({whole}).pixel(kLayer.center()), kGrey);
}

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_ShaderTransitions test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ShaderTransitions.moc"
