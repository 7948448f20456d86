// Text style commands on text and data layers of a real page, drawn by the
// engine's text page in Qt WebEngine under Xvfb: a change of style grows the
// box until the whole text shows, keeping the lines the author made when
// they fitted it, and one undo takes back the style and the box together.
#include "AddLayerCommand.h"
#include "LayerPropertyCommands.h"
#include "core/ZnCGManager.h"
#include "panels/testsupport/TextPagesStage.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/SourceItem/ZnXData.h>
#include <ZnCG/SourceItem/ZnWebEngineView.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/testsupport/ImageChecks.h>

#include <QApplication>
#include <QJsonObject>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

using ZnCG_NS::CSoureType;
using ZnCGTest::inkBounds;
using ZnCGTest::inkRuns;

namespace {

// Generous: the page runs slowly on a loaded machine; waits end when met.
constexpr int kWaitMs = 60000;

// Room a box leaves below its last line.
constexpr int kRoomBelowPx = 6;

const QString kDefaultText = QStringLiteral("这是个测试例子！\nZenara带你看世界！~");

using MakeCommand = std::function<QUndoCommand*(ZnCG*)>;
using ReadStyle = std::function<QString(ZnCGWord*)>;

// The picture the layer installed, as its stored form carries it.
QImage installedPicture(ZnCGWord* layer) {
  const QString latin1 = layer->ObjectToJsonImpl().value(QStringLiteral("raw_image")).toString();
  return QImage::fromData(latin1.toLatin1()).convertToFormat(QImage::Format_ARGB32);
}

QString describe(const QRect& ink, const QImage& picture) {
  return QStringLiteral("ink (%1,%2 %3x%4) in %5x%6")
      .arg(ink.x())
      .arg(ink.y())
      .arg(ink.width())
      .arg(ink.height())
      .arg(picture.width())
      .arg(picture.height());
}

}  // namespace

Q_DECLARE_METATYPE(MakeCommand)
Q_DECLARE_METATYPE(ReadStyle)

class tst_WordSetLayerCommand : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void boxGrowsWithTheStyleAndUndoTakesBoth_data();
  void boxGrowsWithTheStyleAndUndoTakesBoth();
  void largeSizeKeepsTheLines_data();
  void largeSizeKeepsTheLines();
  void widthStopsAtThePageEdge();
  void wrappedParagraphKeepsItsWidth();
  void alignedLinesKeepTheirEdge_data();
  void alignedLinesKeepTheirEdge();
  void columnsGrowToTheLeft();
  void boxSizedLargerIsKept();

 private:
  // The layer's text drawn by the text page as the layer draws it, in a box
  // of this size.
  QImage drawnIn(ZnCGWord* layer, const QSize& size);
  // Drawn at the box's extent along its lines and without limit across
  // them: the whole text as the box wraps it.
  QImage wholeText(ZnCGWord* layer);
  // Drawn without limit along the lines: the lines the author made.
  QImage unwrappedText(ZnCGWord* layer);
  // Checks that the box shows the whole text, nothing at its edges.
  void verifyWhole(ZnCGWord* layer);
  // A layer as the operator adds it: a text with the default text in its
  // default box, a data layer without a source showing a title.
  ZnCGWord* addLayer(CSoureType type);
  // Runs act and waits until the text page has answered everything it was
  // asked, and the pictures those answers asked for are installed.
  void renderAfter(const std::function<void()>& act);
  // Narrows the box around its text, leaving slackPx beside the longest
  // line: a change that widens the text by more wraps a line more, and that
  // line has no room.
  void tighten(ZnCGWord* layer, int slackPx);
  QUndoStack* stack() const { return ZnCGManager::instance()->GetUndoStack(page_); }

  ZnCG* page_ = nullptr;
};

void tst_WordSetLayerCommand::initTestCase() {
  ZnTest::PrepareTextPages();
  QVERIFY(ZnTest::WaitForTextEngine());
}

void tst_WordSetLayerCommand::cleanupTestCase() {
  ZnTest::ReleaseTextPages();
}

void tst_WordSetLayerCommand::init() {
  page_ = ZnTest::NewRegisteredPage();
  QVERIFY(page_);
}

void tst_WordSetLayerCommand::cleanup() {
  ZnCGManager::instance()->remove(page_);
  page_ = nullptr;
}

void tst_WordSetLayerCommand::renderAfter(const std::function<void()>& act) {
  act();
  QVERIFY(ZnTest::WaitForTextAnswers(page_));
}

ZnCGWord* tst_WordSetLayerCommand::addLayer(CSoureType type) {
  LayerDescriptor d;
  d.type = type;
  d.text = kDefaultText;
  if (type == CSoureType::CSoureType_XData) {
    d.text = QStringLiteral("Zenara带你看世界！~");
    d.tableName = QStringLiteral("请选择数据源");
    d.dataType = 0;
  }
  renderAfter([&] { stack()->push(new AddLayerCommand(page_, {d})); });
  auto* layer = qobject_cast<ZnCGWord*>(page_->GetItemList().value(0));
  [&] {
    QVERIFY(layer);
    QVERIFY(!inkBounds(installedPicture(layer)).isEmpty());
    QCOMPARE(QSizeF(installedPicture(layer).size()), layer->GetNormalSize());
  }();
  stack()->clear();
  return layer;
}

QImage tst_WordSetLayerCommand::wholeText(ZnCGWord* layer) {
  const bool columns = layer->GetTextDirection() != ZnCG_NS::TextHorizontal;
  const QSize box = layer->GetNormalSize().toSize();
  return drawnIn(layer, columns ? QSize(4000, box.height()) : QSize(box.width(), 4000));
}

QImage tst_WordSetLayerCommand::unwrappedText(ZnCGWord* layer) {
  const bool columns = layer->GetTextDirection() != ZnCG_NS::TextHorizontal;
  const QSize box = layer->GetNormalSize().toSize();
  return drawnIn(layer, columns ? QSize(box.width(), 4000) : QSize(4000, box.height()));
}

void tst_WordSetLayerCommand::verifyWhole(ZnCGWord* layer) {
  const QImage picture = installedPicture(layer);
  QCOMPARE(QSizeF(picture.size()), layer->GetNormalSize());
  const QRect ink = inkBounds(picture);
  // The free end of the lines, where a cut would show: the right edge for
  // lines across, the left one for right-aligned lines and for columns. The
  // other side may hold ink, as a right-aligned glyph reaches its edge.
  const bool columns = layer->GetTextDirection() != ZnCG_NS::TextHorizontal;
  const bool fromTheRight = columns || (layer->GetAlignment() & Qt::AlignRight);
  QVERIFY2((fromTheRight ? ink.left() > 0 : ink.right() < picture.width() - 1) &&
               ink.bottom() < picture.height() - 1,
           qPrintable(describe(ink, picture)));
  const QImage whole = wholeText(layer);
  QVERIFY2(inkBounds(whole).size() == ink.size(),
           qPrintable(describe(inkBounds(whole), whole) + QStringLiteral(" drawn whole, ") +
                      describe(ink, picture) + QStringLiteral(" in the box")));
}

QImage tst_WordSetLayerCommand::drawnIn(ZnCGWord* layer, const QSize& size) {
  ZnWebEngineView* engine = ZnCGGlobalSetting::instance().WebEngineView();
  engine->setAlignment(layer->GetAlignment());
  engine->setTextDirection(layer->GetTextDirection());
  // A data layer is drawn without letter spacing.
  engine->setLetterSpacing(qobject_cast<ZnXData*>(layer) ? 0.0 : layer->GetLetterSpacing());
  const auto picture = std::make_shared<QImage>();
  engine->getPixmapBySize(
      layer->GetWord(), size, [picture](QImage image) { *picture = std::move(image); },
      page_->GetPageId());
  [&] { QTRY_VERIFY_WITH_TIMEOUT(!picture->isNull(), kWaitMs); }();
  return picture->convertToFormat(QImage::Format_ARGB32);
}

void tst_WordSetLayerCommand::tighten(ZnCGWord* layer, int slackPx) {
  renderAfter([&] { layer->setSizeHint(QSize(1000, 200)); });
  const QRect lines = inkBounds(installedPicture(layer));
  const QSize tight(lines.right() + 1 + slackPx, lines.bottom() + 1 + kRoomBelowPx);
  renderAfter([&] { layer->setSizeHint(tight); });
  QCOMPARE(layer->GetNormalSize(), QSizeF(tight));
  QCOMPARE(inkBounds(installedPicture(layer)), lines);
}

void tst_WordSetLayerCommand::boxGrowsWithTheStyleAndUndoTakesBoth_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("slack");
  QTest::addColumn<MakeCommand>("make");
  QTest::addColumn<ReadStyle>("read");
  for (const int type : {int(CSoureType::CSoureType_Text), int(CSoureType::CSoureType_XData)}) {
    const bool data = type == CSoureType::CSoureType_XData;
    auto row = [&](const char* name, int slack, MakeCommand make, ReadStyle read) {
      QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(data ? "data" : "text", name)))
          << type << slack << make << read;
    };
    row(
        "size 60", 2, [](ZnCG* p) { return new FontSizeLayerCommad(p, 60); },
        [](ZnCGWord* w) { return QString::number(w->GetBondSize()); });
    row(
        "wide family", 2,
        [](ZnCG* p) { return new FontNameLayerCommad(p, QStringLiteral("DejaVu Sans Mono")); },
        [](ZnCGWord* w) { return w->GetFontName(); });
    row(
        "bold", 2, [](ZnCG* p) { return new FontBoldLayerCommad(p, true); },
        [](ZnCGWord* w) { return QString::number(w->GetBold()); });
    // Leaning glyphs keep their advances: nothing wraps, and the slant of
    // the last one stays in the room a box leaves at a line's end.
    row(
        "italic", 8, [](ZnCG* p) { return new FontItalicLayerCommad(p, true); },
        [](ZnCGWord* w) { return QString::number(w->GetItalic()); });
    // A data layer is drawn without letter spacing.
    if (!data)
      row(
          "letter spacing", 2, [](ZnCG* p) { return new WordLayerLetterSpacingCommad(p, 10); },
          [](ZnCGWord* w) { return QString::number(w->GetLetterSpacing()); });
    row(
        "outline width", 2,
        [](ZnCG* p) {
          auto* both = new QUndoCommand;
          new FontEnableOutlineLayerCommad(p, true, both);
          new FontOutlineBordLayerCommad(p, 6, both);
          return both;
        },
        [](ZnCGWord* w) {
          return QStringLiteral("%1 %2").arg(w->getOutLinedEnable()).arg(w->getOutLineBord());
        });
  }
}

// The change makes the text take more room than its box has. Each line
// fitted the box before, so each stays a line: the box widens to hold the
// longest and grows down until no ink touches its bottom or right edge.
// One undo brings back the style and the box; redo grows it again.
void tst_WordSetLayerCommand::boxGrowsWithTheStyleAndUndoTakesBoth() {
  QFETCH(int, type);
  QFETCH(int, slack);
  QFETCH(MakeCommand, make);
  QFETCH(ReadStyle, read);
  ZnCGWord* layer = addLayer(CSoureType(type));
  QVERIFY(layer);
  tighten(layer, slack);
  const QRectF box = layer->getNormalRect();
  const QString style = read(layer);
  const QImage before = installedPicture(layer);
  const QRect inkBefore = inkBounds(before);

  renderAfter([&] { stack()->push(make(page_)); });
  QVERIFY(read(layer) != style);
  const QImage after = installedPicture(layer);
  const QRect ink = inkBounds(after);
  QVERIFY2(ink.width() > inkBefore.width() || ink.height() > inkBefore.height(),
           qPrintable(describe(inkBefore, before) + QStringLiteral(" then ") +
                      describe(ink, after)));
  verifyWhole(layer);
  const QImage unwrapped = unwrappedText(layer);
  QVERIFY2(inkBounds(unwrapped).size() == ink.size(),
           qPrintable(describe(inkBounds(unwrapped), unwrapped) +
                      QStringLiteral(" drawn unwrapped, ") + describe(ink, after) +
                      QStringLiteral(" in the box")));
  // The place stays; the box is never made smaller.
  QCOMPARE(layer->getNormalRect().topLeft(), box.topLeft());
  QVERIFY(layer->GetNormalSize().width() >= box.width());
  QVERIFY(layer->GetNormalSize().height() >= box.height());
  const QSizeF grown = layer->GetNormalSize();

  QCOMPARE(stack()->count(), 1);
  renderAfter([&] { stack()->undo(); });
  QCOMPARE(read(layer), style);
  QCOMPARE(layer->getNormalRect(), box);
  QCOMPARE(installedPicture(layer).size(), box.size().toSize());

  renderAfter([&] { stack()->redo(); });
  QVERIFY(read(layer) != style);
  QCOMPARE(layer->GetNormalSize(), grown);
}

void tst_WordSetLayerCommand::largeSizeKeepsTheLines_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("points");
  QTest::addColumn<int>("lines");
  QTest::newRow("text at 60") << int(CSoureType::CSoureType_Text) << 60 << 2;
  QTest::newRow("data at 48") << int(CSoureType::CSoureType_XData) << 48 << 1;
}

// A new layer's size made large, as operators do with a name: each line
// stays a line. The box widens to the longest and is about as tall as the
// lines, well inside the page; undo gives back the box it had.
void tst_WordSetLayerCommand::largeSizeKeepsTheLines() {
  QFETCH(int, type);
  QFETCH(int, points);
  QFETCH(int, lines);
  ZnCGWord* layer = addLayer(CSoureType(type));
  QVERIFY(layer);
  const QRectF box = layer->getNormalRect();
  QCOMPARE(inkRuns(installedPicture(layer), false), lines);

  renderAfter([&] { stack()->push(new FontSizeLayerCommad(page_, points)); });
  const QRectF grown = layer->getNormalRect();
  const QString seen = QStringLiteral("%1,%2 %3x%4")
                           .arg(grown.x())
                           .arg(grown.y())
                           .arg(grown.width())
                           .arg(grown.height());
  QCOMPARE(grown.topLeft(), box.topLeft());
  QVERIFY2(grown.width() > box.width(), qPrintable(seen));
  QVERIFY2(QRectF(QPointF(0, 0), QSizeF(page_->getCGResolution())).contains(grown),
           qPrintable(seen));
  // A line takes less than twice its size in pixels.
  const double em = points * 96.0 / 72.0;
  QVERIFY2(grown.height() < lines * 2 * em, qPrintable(seen));
  QCOMPARE(inkRuns(installedPicture(layer), false), lines);
  verifyWhole(layer);

  renderAfter([&] { stack()->undo(); });
  QCOMPARE(layer->getNormalRect(), box);
  QCOMPARE(installedPicture(layer).size(), box.size().toSize());
  renderAfter([&] { stack()->redo(); });
  QCOMPARE(layer->getNormalRect(), grown);
}

// Near the page's right edge the box widens only to the edge: there the
// lines wrap and the box grows down until the whole text shows.
void tst_WordSetLayerCommand::widthStopsAtThePageEdge() {
  ZnCGWord* layer = addLayer(CSoureType::CSoureType_Text);
  QVERIFY(layer);
  const int pageWidth = page_->getCGResolution().width();
  layer->setNormalPos(QPointF(pageWidth - 400, 300));
  const QRectF box = layer->getNormalRect();
  renderAfter([&] { stack()->push(new FontSizeLayerCommad(page_, 60)); });
  const QRectF grown = layer->getNormalRect();
  QCOMPARE(grown.topLeft(), box.topLeft());
  QCOMPARE(grown.right(), double(pageWidth));
  QVERIFY2(inkRuns(installedPicture(layer), false) > 2,
           qPrintable(QString::number(inkRuns(installedPicture(layer), false))));
  verifyWhole(layer);

  renderAfter([&] { stack()->undo(); });
  QCOMPARE(layer->getNormalRect(), box);
}

// A paragraph the operator flowed into a narrow box wraps in it: its width
// stays, and the box grows down until the whole text shows.
void tst_WordSetLayerCommand::wrappedParagraphKeepsItsWidth() {
  ZnCGWord* layer = addLayer(CSoureType::CSoureType_Text);
  QVERIFY(layer);
  renderAfter([&] { layer->setSizeHint(QSize(100, 400)); });
  const QImage flowed = installedPicture(layer);
  QVERIFY2(inkRuns(flowed, false) > 2, qPrintable(QString::number(inkRuns(flowed, false))));
  const QSize tight(100, inkBounds(flowed).bottom() + 1 + kRoomBelowPx);
  renderAfter([&] { layer->setSizeHint(tight); });
  const QRectF box = layer->getNormalRect();
  QCOMPARE(box.size(), QSizeF(tight));

  renderAfter([&] { stack()->push(new FontSizeLayerCommad(page_, 16)); });
  const QRectF grown = layer->getNormalRect();
  QCOMPARE(grown.topLeft(), box.topLeft());
  QCOMPARE(grown.width(), box.width());
  QVERIFY2(grown.height() > box.height(), qPrintable(QString::number(grown.height())));
  verifyWhole(layer);

  renderAfter([&] { stack()->undo(); });
  QCOMPARE(layer->getNormalRect(), box);
}

void tst_WordSetLayerCommand::alignedLinesKeepTheirEdge_data() {
  QTest::addColumn<int>("alignment");
  QTest::addColumn<double>("anchor");  // 0 left edge, 0.5 centre, 1 right edge
  QTest::addColumn<int>("x");
  QTest::newRow("left") << int(Qt::AlignLeft) << 0.0 << 200;
  QTest::newRow("right") << int(Qt::AlignRight) << 1.0 << 1500;
  QTest::newRow("centre") << int(Qt::AlignCenter) << 0.5 << 800;
  // Near the page's left edge a centred box can widen only as far as the
  // nearer edge allows: there its lines wrap.
  QTest::newRow("centre near the left edge") << int(Qt::AlignCenter) << 0.5 << 40;
  QTest::newRow("right near the left edge") << int(Qt::AlignRight) << 1.0 << 150;
}

// Widened lines keep the edge their alignment holds them to: a right-aligned
// text widens to the left, a centred one to both sides, never past the
// page's edges; the box grows down from where it stood.
void tst_WordSetLayerCommand::alignedLinesKeepTheirEdge() {
  QFETCH(int, alignment);
  QFETCH(double, anchor);
  QFETCH(int, x);
  ZnCGWord* layer = addLayer(CSoureType::CSoureType_Text);
  QVERIFY(layer);
  layer->setNormalPos(QPointF(x, 100));
  renderAfter([&] { stack()->push(new FontAlignmentLayerCommad(page_, alignment)); });
  stack()->clear();
  const QRectF box = layer->getNormalRect();
  QCOMPARE(box.topLeft(), QPointF(x, 100));

  renderAfter([&] { stack()->push(new FontSizeLayerCommad(page_, 60)); });
  const QRectF grown = layer->getNormalRect();
  const QString seen = QStringLiteral("%1,%2 %3x%4")
                           .arg(grown.x())
                           .arg(grown.y())
                           .arg(grown.width())
                           .arg(grown.height());
  QVERIFY2(grown.width() > box.width(), qPrintable(seen));
  QCOMPARE(grown.top(), box.top());
  QVERIFY2(qAbs(grown.left() + anchor * grown.width() - (box.left() + anchor * box.width())) <=
               0.5,
           qPrintable(seen));
  QVERIFY2(QRectF(QPointF(0, 0), QSizeF(page_->getCGResolution())).contains(grown),
           qPrintable(seen));
  verifyWhole(layer);

  renderAfter([&] { stack()->undo(); });
  QCOMPARE(layer->getNormalRect(), box);
}

// Columns mirror lines across: turned into columns, the lines stay columns
// and the box lengthens down to the longest, its right edge where it was.
// A larger size then meets the page's bottom edge: the columns wrap there
// and the box grows to the left, as the in-place editor grows it. Undo puts
// each box back.
void tst_WordSetLayerCommand::columnsGrowToTheLeft() {
  ZnCGWord* layer = addLayer(CSoureType::CSoureType_Text);
  QVERIFY(layer);
  const QRectF across = layer->getNormalRect();
  renderAfter([&] {
    stack()->push(new FontDirectionLayerCommad(page_, ZnCG_NS::TextVertical1));
  });
  const QRectF box = layer->getNormalRect();
  QCOMPARE(box.topRight(), across.topRight());
  QVERIFY2(box.height() > across.height(), qPrintable(QString::number(box.height())));
  QCOMPARE(inkRuns(installedPicture(layer), true), 2);
  verifyWhole(layer);

  renderAfter([&] { stack()->push(new FontSizeLayerCommad(page_, 60)); });
  const QRectF columns = layer->getNormalRect();
  QCOMPARE(columns.bottom(), double(page_->getCGResolution().height()));
  QVERIFY2(columns.width() > box.width(), qPrintable(QString::number(columns.width())));
  QCOMPARE(columns.topRight(), box.topRight());
  QVERIFY(inkRuns(installedPicture(layer), true) > 2);
  verifyWhole(layer);

  renderAfter([&] { stack()->undo(); });
  QCOMPARE(layer->GetBondSize(), 12);
  QCOMPARE(layer->getNormalRect(), box);
  renderAfter([&] { stack()->undo(); });
  QCOMPARE(layer->GetTextDirection(), ZnCG_NS::TextHorizontal);
  QCOMPARE(layer->getNormalRect(), across);
}

// A box the operator made larger than its text keeps its size: the text
// is only ever given more room, never less.
void tst_WordSetLayerCommand::boxSizedLargerIsKept() {
  ZnCGWord* layer = addLayer(CSoureType::CSoureType_Text);
  QVERIFY(layer);
  const QRectF large(layer->GetNormalPos(), QSizeF(600, 300));
  renderAfter([&] {
    layer->setNormalRect(large, true);
    layer->setSizeHint(large.size().toSize());
  });
  QCOMPARE(layer->getNormalRect(), large);
  renderAfter([&] { stack()->push(new FontSizeLayerCommad(page_, 16)); });
  QCOMPARE(layer->getNormalRect(), large);
  renderAfter([&] { stack()->undo(); });
  QCOMPARE(layer->getNormalRect(), large);
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_WordSetLayerCommand test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_WordSetLayerCommand.moc"
