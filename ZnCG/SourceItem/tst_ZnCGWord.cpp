// The text layer against a recording page: what it sends, what it installs,
// and how it stores itself.
#include "SourceItem/ZnCGLayerFactory.h"
#include "testsupport/ZnCGTestHelpers.h"
#include "SourceItem/ZnCGWord.h"
#include "SourceItem/ZnPageScript.h"
#include "SourceItem/ZnWebEngineView.h"
#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"

#include <platform/render/RecordingDevice.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>

using ZnCG_NS::CG_Update_Level;
using ZnCGTest::levels;

namespace {

// Builds the page's answer to a picture request: a solid red PNG of the given size as a base64
// data URL. The red lets a test tell a picture from the page from one set by other means, such as
// the blue one in storedImageWinsOverRenders().
QString pngDataUrl(const QSize& size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// A page that records the scripts it is given and answers later, as the real
// page's answers arrive: content with a fixed restyled text, pictures with a
// PNG of the asked size, unless a test says otherwise.
class FakeTextPage : public ZnWebEngineView {
 public:
  // Holds the scripts in the order they were run. Tests empty it with take() so that a check sees
  // one step alone; where they do not, the expected count adds up the steps, as in 5 + 5.
  QStringList scripts;
  QVariant contentAnswer = QStringLiteral("<p>restyled</p>");
  // Unset: a PNG of the asked size.
  std::optional<QVariant> pictureAnswer;

  QStringList take() {
    QStringList out = scripts;
    scripts.clear();
    return out;
  }

 protected:
  bool hasPage() const override { return true; }
  // Records the script at once but answers from a zero timer, so the answer comes in a later turn
  // of the event loop, after the other scripts of the same run. The page is the timer's context,
  // so an answer still waiting when cleanup() deletes the page is dropped. A script without a
  // callback is just recorded; one with a callback that is neither a read-back nor a picture
  // request is answered with an invalid QVariant.
  void runPageScript(const QString& script, std::function<void(const QVariant&)> answer) override {
    scripts << script;
    if (!answer)
      return;
    QVariant value;
    // Matches both forms of picture request and takes the first two numbers as width and height:
    // getPixmapToFit(50,20,0,0,'ab',0,'0px') is answered with a PNG of 50 by 20. The box is not
    // grown here, so tests can expect exactly the size asked for.
    static const QRegularExpression picture(
        QStringLiteral("^getPixmap(?:BySize|ToFit)\\((\\d+),(\\d+)[,)]"));
    const QRegularExpressionMatch m = picture.match(script);
    if (script == QLatin1String("getContent()")) {
      value = contentAnswer;
    } else if (m.hasMatch()) {
      value = pictureAnswer
                  ? *pictureAnswer
                  : QVariant(pngDataUrl(QSize(m.captured(1).toInt(), m.captured(2).toInt())));
    }
    QTimer::singleShot(0, this, [answer, value] { answer(value); });
  }
};

// Opens the protected parts a test needs to look at.
class Word : public ZnCGWord {
 public:
  // The type decides how the layer renders: Text and XData layers go through the page, while Clock
  // and Timer layers paint by themselves inside the setter. No parent is given, so the test itself
  // ends the layer's life.
  Word(ZnRender::RenderDevice* device, ZnCG_NS::CSoureType type = ZnCG_NS::CSoureType_Text)
      : ZnCGWord(device, type, nullptr) {}
  // Reads the picture under the layer's own mutex and returns a copy. QImage shares its pixels
  // until one side writes, so the copy is cheap and stays unchanged when the layer installs
  // another picture.
  QImage image() {
    QMutexLocker lock(&mutex_);
    return layerImage_;
  }
  using ZnCGWord::CreateShowImage2;
  using ZnCGWord::SetPixmap;
};

ZnCG_NS::ZnCGItemImage frameRecord(qint64 tick) {
  ZnCG_NS::ZnCGItemImage item;
  item.time = tick;
  item.pageRect = QRectF(0, 0, 1920, 1080);
  item.progress = 1.0;
  return item;
}

// One frame of the page: true when the layer was drawn.
bool frame(ZnCGSubItem& layer, qint64 tick = 0) {
  // A texture in the result means that the layer was drawn and its image lock is held, so
  // ReleaseImageLock() belongs to that path and not to the other. A call that returns false can
  // still have an effect: it may queue a picture request.
  const ZnCG_NS::ZnCGItemImage item = layer.GetCGimageBylock(frameRecord(tick));
  if (!item.texture)
    return false;
  layer.ReleaseImageLock();
  return true;
}

// Compares the start alone because the arguments differ from call to call. The prefix
// getPixmapBySize does not match getPixmapToFit, so renders after a change of style are not part
// of that count.
int countPrefix(const QStringList& scripts, const QString& prefix) {
  int n = 0;
  for (const QString& s : scripts)
    n += s.startsWith(prefix) ? 1 : 0;
  return n;
}

// The picture request of a box grown after a change of style: the text as
// it was before comes with it. A layer without a page has no edges to keep
// within.
QString fitScript(const QSize& size, const QString& before, int mode, const QString& spacing) {
  // The numbers are filled in before the pieces are joined, so a percent sign in the text is not
  // taken for a place marker. A size of 50 by 20 with "ab", 0 and "2.5px" gives
  // getPixmapToFit(50,20,0,0,'ab',0,'2.5px'). Mode and spacing are those the earlier text was
  // shown with, not the new ones.
  return QStringLiteral("getPixmapToFit(%1,%2,0,0,").arg(size.width()).arg(size.height()) +
         ZnPageScript::text(ZnPageScript::lineBreaksToBr(before)) +
         QStringLiteral(",%1,'%2')").arg(mode).arg(spacing);
}

// What every render of a left-aligned, horizontal, unspaced layer sends;
// after a change of style (the earlier text given) the picture's box grows
// to hold the text.
QStringList renderScripts(const QString& html, const QSize& size,
                          const std::optional<QString>& before = std::nullopt) {
  // The picture request has to come last, as it captures what the page holds at that moment. These
  // are the five scripts that tests count as one render, for example in 3 + 5.
  return {QStringLiteral("setJustifyLeft()"), QStringLiteral("setWritingMode(0)"),
          QStringLiteral("setLetterSpacing('0px')"),
          QStringLiteral("setContent(%1)").arg(ZnPageScript::text(html)),
          before ? fitScript(size, *before, 0, QStringLiteral("0px"))
                 : QStringLiteral("getPixmapBySize(%1,%2)").arg(size.width()).arg(size.height())};
}

QImage solidImage(const QSize& size, QColor colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

}  // namespace

using WordAction = std::function<void(ZnCGWord&)>;
// Lets addColumn() and QFETCH carry a setter as a table value. The macro specialises a Qt template
// and so must stand outside any namespace, which is why the alias is global as well.
Q_DECLARE_METATYPE(WordAction)

class tst_ZnCGWord : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  // Runs before each test and, in a data-driven test, before each row, as cleanup() runs after it.
  // A row therefore starts with a new page and an empty script list, while device_ is kept
  // throughout.
  void init();
  void cleanup();
  void cleanupTestCase();

  void newLayerDefaults();
  void styleChangeRoundTrip_data();
  void styleChangeRoundTrip();
  void unchangedValueSendsNothing_data();
  void unchangedValueSendsNothing();
  void twoDecimalComparison_data();
  void twoDecimalComparison();
  void renderSettingsAndSize_data();
  void renderSettingsAndSize();
  void letterSpacing();
  void editingEndAndResize();
  void emptyContentAnswerKeepsText();
  void restoredTextOutlivesEarlierRestyles();
  void deletedLayerIgnoresAnswers();
  void malformedPictureKeepsGeometry();
  void unansweredPageIsNotAskedEveryFrame();
  void plainTextTakesTheLayerStyle();
  void factoryMakesTheTextTypes_data();
  void factoryMakesTheTextTypes();
  void storedImageWinsOverRenders();
  void styleRunStaysTogetherAcrossThreads();
  void previewingDataLayerIsTransparent();
  void storedFormRoundTrip();
  void storedFormMissingKeys();
  void legacyTextIsRestyledOnce_data();
  void legacyTextIsRestyledOnce();

  void verticalForm_data();
  void verticalForm();
  void painterLines_data();
  void painterLines();
  void painterStyleRendersAtOnce();
  void painterRefusesHugeText();

 private:
  FakeTextPage* page_ = nullptr;
  ZnRender::RecordingDevice device_;
};

void tst_ZnCGWord::initTestCase() {
  ZnTest::PrepareAppDir();
  qRegisterMetaType<CG_Update_Level>("ZnCG_NS::CG_Update_Level");
}

void tst_ZnCGWord::init() {
  page_ = new FakeTextPage();
  page_->addCgId(QString());  // layers outside a page ask with the empty id
  ZnCGWord::SetWebEngineOverride(page_);
}

void tst_ZnCGWord::cleanup() {
  // Takes the override back before the page is deleted, so that no layer is led to a dead object.
  // The posted deletions are then run by hand; otherwise objects given to deleteLater() would live
  // on into the next test.
  ZnCGWord::SetWebEngineOverride(nullptr);
  delete page_;
  page_ = nullptr;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_ZnCGWord::cleanupTestCase() {}

// Other tests build on these values: the rows of unchangedValueSendsNothing_data() repeat them,
// and expected commands contain the red shadow and outline. The outline type starts as true
// although the outline is off, so setTextStroke ends in 1 until the type is changed.
void tst_ZnCGWord::newLayerDefaults() {
  Word w(&device_);
  QCOMPARE(w.GetFontName(), QStringLiteral("宋体"));
  QCOMPARE(w.GetBondSize(), 12);
  QVERIFY(!w.GetBold() && !w.GetItalic() && !w.GetUnderLine());
  QCOMPARE(w.GetColor(), QColor(255, 255, 255, 255));
  QCOMPARE(int(w.GetAlignment()), 1);
  QCOMPARE(int(w.GetTextDirection()), 0);
  QVERIFY(!w.getShadowEnable() && !w.getOutLinedEnable());
  QVERIFY(w.getOutLineType());
  QCOMPARE(w.getShadowColor(), QColor(255, 0, 0));
  QCOMPARE(w.getOutLineColor(), QColor(255, 0, 0));
  QVERIFY(w.GetWord().isEmpty());
  // Scripts are queued, so the event loop has to run before an empty list means anything; checked
  // at once, it would be empty even with a render on its way.
  QTest::qWait(10);
  QVERIFY(page_->scripts.isEmpty());  // nothing rendered
}

// Each row pairs a setter with the one command it must cause. Shadow and outline are sent whole,
// as x, y, colour, on and as width, colour, on, type, so a change to one part repeats the stored
// values of the others.
void tst_ZnCGWord::styleChangeRoundTrip_data() {
  QTest::addColumn<WordAction>("setter");
  QTest::addColumn<QString>("command");
  QTest::newRow("bold") << WordAction([](ZnCGWord& w) { w.SetBold(true); }) << "setBold(1)";
  QTest::newRow("italic") << WordAction([](ZnCGWord& w) { w.SetItalic(true); }) << "setItalic(1)";
  QTest::newRow("underline") << WordAction([](ZnCGWord& w) { w.SetUnderLine(true); })
                             << "setUnderline(1)";
  QTest::newRow("size") << WordAction([](ZnCGWord& w) { w.SetBondSize(36); }) << "setFontSize(36)";
  // The page gets the colour as #rrggbb: 1, 2 and 254 become 0102fe, and the alpha of 100 is
  // dropped.
  QTest::newRow("colour") << WordAction([](ZnCGWord& w) { w.SetColor(QColor(1, 2, 254, 100)); })
                          << "setForeColor('#0102fe')";
  // The name holds a quote and a single backslash. Both must be escaped in the script, or the
  // quote would end the string early and the backslash would swallow the character after it.
  QTest::newRow("family with quote")
      << WordAction([](ZnCGWord& w) { w.SetFontName("Bob's \\ 黑体"); })
      << "setFontName('Bob\\'s \\\\ 黑体')";
  QTest::newRow("shadow on") << WordAction([](ZnCGWord& w) { w.setShadowEnable(true); })
                             << "setTextShadow(0,0,'#ff0000',1)";
  QTest::newRow("shadow x keeps the rest") << WordAction([](ZnCGWord& w) { w.setShadowX(-2.125); })
                                           << "setTextShadow(-2.125,0,'#ff0000',0)";
  // Numbers go out with six significant digits: 3.0000001 is sent as 3, and the outline width
  // 1234567.5 below as 1.23457e+06.
  QTest::newRow("shadow y") << WordAction([](ZnCGWord& w) { w.setShadowY(1e-7 + 3); })
                            << "setTextShadow(0,3,'#ff0000',0)";
  QTest::newRow("shadow colour") << WordAction([](ZnCGWord& w) { w.setShadowColor(Qt::black); })
                                 << "setTextShadow(0,0,'#000000',0)";
  QTest::newRow("outline on") << WordAction([](ZnCGWord& w) { w.setOutLinedEnable(true); })
                              << "setTextStroke(0,'#ff0000',1,1)";
  QTest::newRow("outline type") << WordAction([](ZnCGWord& w) { w.setOutLineType(false); })
                                << "setTextStroke(0,'#ff0000',0,0)";
  QTest::newRow("outline width") << WordAction([](ZnCGWord& w) { w.setOutLineBord(1234567.5); })
                                 << "setTextStroke(1.23457e+06,'#ff0000',0,1)";
  QTest::newRow("outline colour") << WordAction([](ZnCGWord& w) {
    w.setOutLineColor(QColor("#abcdef"));
  }) << "setTextStroke(0,'#abcdef',0,1)";
}

// A style change sends the HTML, the command and a read-back; the answer is
// stored and rendered; the one signal comes with the picture.
void tst_ZnCGWord::styleChangeRoundTrip() {
  QFETCH(WordAction, setter);
  QFETCH(QString, command);
  Word w(&device_);
  // The text holds what a quoted script string cannot take as it is: a quote, a backslash, the
  // line separator U+2028 and a line break. The first three go out escaped, while the line break,
  // \r\n together, becomes one <br>.
  w.SetWord2(QStringLiteral("it's\\\u2028\r\nx"), QSize(200, 50));
  // The first picture must be in before the list is emptied and the spy starts, so that the
  // scripts and the signal seen below belong to the setter alone.
  QTRY_COMPARE(w.GetNormalSize(), QSizeF(200, 50));
  page_->take();
  QSignalSpy spy(&w, &ZnCGSubItem::signalDataChanged);

  setter(w);
  QVERIFY(spy.isEmpty());  // the editor learns of it with the picture
  // Three scripts restyle the text, and the answer to the third starts a render of five. That
  // render sends the answered HTML, but hands the earlier text to the picture request for
  // measuring.
  QTRY_COMPARE(page_->scripts.size(), 3 + 5);
  const QStringList scripts = page_->take();
  QCOMPARE(scripts.mid(0, 3), (QStringList{QStringLiteral("setContent('it\\'s\\\\\\u2028<br>x')"),
                                           command, QStringLiteral("getContent()")}));
  QCOMPARE(scripts.mid(3),
           renderScripts(QStringLiteral("<p>restyled</p>"), QSize(200, 50),
                         QStringLiteral("it's\\\u2028\r\nx")));
  QTRY_COMPARE(levels(spy), QList<int>{258});
  QCOMPARE(w.GetWord(), QStringLiteral("<p>restyled</p>"));
}

// The rows give each setter the value it already has, a value equal to it at two decimals, such as
// 0.004 against 0, or one it ignores, such as a size of 0. Not-a-number needs a check of its own:
// it is unequal to any number, so a plain comparison would see a change.
void tst_ZnCGWord::unchangedValueSendsNothing_data() {
  QTest::addColumn<WordAction>("setter");
  QTest::newRow("bold") << WordAction([](ZnCGWord& w) { w.SetBold(false); });
  QTest::newRow("size") << WordAction([](ZnCGWord& w) { w.SetBondSize(12); });
  QTest::newRow("size zero") << WordAction([](ZnCGWord& w) { w.SetBondSize(0); });
  QTest::newRow("colour") << WordAction([](ZnCGWord& w) { w.SetColor(Qt::white); });
  QTest::newRow("family") << WordAction([](ZnCGWord& w) { w.SetFontName("宋体"); });
  QTest::newRow("shadow x within a hundredth")
      << WordAction([](ZnCGWord& w) { w.setShadowX(0.004); });
  QTest::newRow("outline type") << WordAction([](ZnCGWord& w) { w.setOutLineType(true); });
  QTest::newRow("italic") << WordAction([](ZnCGWord& w) { w.SetItalic(false); });
  QTest::newRow("underline") << WordAction([](ZnCGWord& w) { w.SetUnderLine(false); });
  QTest::newRow("shadow off") << WordAction([](ZnCGWord& w) { w.setShadowEnable(false); });
  QTest::newRow("shadow y within a hundredth")
      << WordAction([](ZnCGWord& w) { w.setShadowY(0.003); });
  QTest::newRow("shadow colour") << WordAction(
      [](ZnCGWord& w) { w.setShadowColor(QColor(255, 0, 0)); });
  QTest::newRow("outline off") << WordAction([](ZnCGWord& w) { w.setOutLinedEnable(false); });
  QTest::newRow("outline width") << WordAction([](ZnCGWord& w) { w.setOutLineBord(0.0); });
  QTest::newRow("outline colour") << WordAction(
      [](ZnCGWord& w) { w.setOutLineColor(QColor(255, 0, 0)); });
  QTest::newRow("alignment") << WordAction([](ZnCGWord& w) { w.SetAlignment(Qt::AlignLeft); });
  QTest::newRow("direction") << WordAction(
      [](ZnCGWord& w) { w.SetTextDirection(ZnCG_NS::TextHorizontal); });
  QTest::newRow("spacing") << WordAction([](ZnCGWord& w) { w.SetLetterSpacing(0.0); });
  QTest::newRow("spacing not a number")
      << WordAction([](ZnCGWord& w) { w.SetLetterSpacing(qQNaN()); });
}

void tst_ZnCGWord::unchangedValueSendsNothing() {
  QFETCH(WordAction, setter);
  // A needless render shows in a different place for each type: as scripts for the text layer, and
  // as a picture, which must stay null, for the clock, which paints at once.
  for (auto type : {ZnCG_NS::CSoureType_Text, ZnCG_NS::CSoureType_Clock}) {
    Word w(&device_, type);
    QSignalSpy spy(&w, &ZnCGSubItem::signalDataChanged);
    setter(w);
    QTest::qWait(10);
    QVERIFY(page_->scripts.isEmpty());
    QVERIFY(spy.isEmpty());
    QVERIFY(w.image().isNull());
  }
}

void tst_ZnCGWord::twoDecimalComparison_data() {
  QTest::addColumn<double>("stored");
  QTest::addColumn<double>("value");
  QTest::addColumn<bool>("changes");
  QTest::addColumn<double>("shown");
  QTest::newRow("1.004 shows as 1.00") << 1.0 << 1.004 << false << 1.0;
  QTest::newRow("1.006 rounds up") << 1.0 << 1.006 << true << 1.01;
  // Rounding goes away from zero, so -1.005 shows as -1.01. The outline is given the absolute
  // value, 1.005, and must show 1.01.
  QTest::newRow("negative rounds away") << 0.0 << -1.005 << true << -1.01;
  // The stored 1.005 rounds to 1.01 first; the new one formats as 1.00.
  QTest::newRow("exactly 1.005 again") << 1.005 << 1.005 << true << 1.01;
}

void tst_ZnCGWord::twoDecimalComparison() {
  QFETCH(double, stored);
  QFETCH(double, value);
  QFETCH(bool, changes);
  QFETCH(double, shown);
  Word w(&device_);
  // 0.0 is what a new layer holds, so setting it would send nothing and the row can skip this
  // step.
  if (stored != 0.0) {
    w.setShadowX(stored);
    w.setOutLineBord(stored);
  }
  // The commands of the setup must have run before take(), or they would be counted with those of
  // the value being tested.
  QTest::qWait(10);
  page_->take();
  w.setShadowX(value);
  w.setOutLineBord(qAbs(value));
  QTest::qWait(10);
  QCOMPARE(countPrefix(page_->scripts, QStringLiteral("setTextShadow")), changes ? 1 : 0);
  QCOMPARE(countPrefix(page_->scripts, QStringLiteral("setTextStroke")), changes ? 1 : 0);
  QCOMPARE(w.getShadowX(), shown);
  QCOMPARE(w.getOutLineBord(), qAbs(shown));
}

void tst_ZnCGWord::renderSettingsAndSize_data() {
  QTest::addColumn<QSizeF>("normal");
  QTest::addColumn<int>("alignment");
  QTest::addColumn<int>("direction");
  QTest::addColumn<QStringList>("settings");
  QTest::addColumn<QSize>("asked");
  // A layer without a size asks for 143 by 38. The next row shows that a width rounding to 0 is
  // enough for this: 0.4 by 50 does not keep its height of 50.
  QTest::newRow("new layer") << QSizeF(0, 0) << 1 << 0
                             << QStringList{"setJustifyLeft()", "setWritingMode(0)",
                                            "setLetterSpacing('0px')"}
                             << QSize(143, 38);
  QTest::newRow("width rounds to 0")
      << QSizeF(0.4, 50) << 2 << 1
      << QStringList{"setJustifyRight()", "setWritingMode(1)", "setLetterSpacing('0px')"}
      << QSize(143, 38);
  // Alignment 4 has no page call; the rest still go.
  QTest::newRow("rounded size") << QSizeF(300.6, 80.2) << 4 << 2
                                << QStringList{"setWritingMode(2)", "setLetterSpacing('0px')"}
                                << QSize(301, 80);
  QTest::newRow("unknown direction writes across")
      << QSizeF(10, 10) << 1 << 7
      << QStringList{"setJustifyLeft()", "setWritingMode(0)", "setLetterSpacing('0px')"}
      << QSize(10, 10);
  // 132 is Qt::AlignCenter, the horizontal centre 4 combined with the vertical centre 128. The
  // page call belongs to the pair; 4 alone, in the row above, sends no alignment.
  QTest::newRow("centre") << QSizeF(10, 10) << 132 << 0
                          << QStringList{"setJustifyCenter()", "setWritingMode(0)",
                                         "setLetterSpacing('0px')"}
                          << QSize(10, 10);
}

// The frame asks for the first picture; alignment, direction and spacing go
// out before it, as they are not part of the HTML.
void tst_ZnCGWord::renderSettingsAndSize() {
  QFETCH(QSizeF, normal);
  QFETCH(int, alignment);
  QFETCH(int, direction);
  QFETCH(QStringList, settings);
  QFETCH(QSize, asked);
  Word w(&device_);
  // The version key marks the text as already styled, so loading sends no scripts and the first
  // ones are those the frame asks for.
  QJsonObject stored{{"version", 1},
                     {"Word", "<b>x</b>"},
                     {"alignment", alignment},
                     {"text_direction", direction},
                     {"bondsize", 12}};
  w.JsonToObjectImpl(stored);
  w.SetNormalSize(normal, false);
  QSignalSpy spy(&w, &ZnCGSubItem::signalDataChanged);

  // There is no picture yet, so nothing is drawn. The call queues a request and returns without
  // waiting for the page, which keeps a slow page from holding up the frame.
  QVERIFY(!frame(w));
  QVERIFY(!frame(w));  // one request outstanding: not asked again
  QTRY_COMPARE(levels(spy), QList<int>{258});
  const QStringList expected =
      settings +
      QStringList{"setContent('<b>x</b>')",
                  QStringLiteral("getPixmapBySize(%1,%2)").arg(asked.width()).arg(asked.height())};
  QCOMPARE(page_->take(), expected);
  // The layer takes over the whole-number size it asked for together with the picture, so 300.6 by
  // 80.2 becomes 301 by 80.
  QCOMPARE(w.GetNormalSize(), QSizeF(asked));
  QCOMPARE(w.getTextureSize(), asked);
  QVERIFY(frame(w));
  QTest::qWait(10);
  QVERIFY(page_->scripts.isEmpty());  // nothing per frame once it has a picture
}

void tst_ZnCGWord::letterSpacing() {
  Word w(&device_);
  w.SetWord2(QStringLiteral("ab"), QSize(50, 20));
  QTRY_VERIFY(!w.image().isNull());
  page_->take();
  // Spacing is not part of the HTML, so there is no getContent() and the text is not replaced. One
  // setContent() goes ahead of the usual five scripts, and the request at the end measures the
  // earlier text at its earlier spacing, 0px.
  w.SetLetterSpacing(2.5);
  QCOMPARE(w.GetLetterSpacing(), 2.5);
  QCOMPARE(w.GetFont().letterSpacing(), 2.5);
  QCOMPARE(w.GetFont().letterSpacingType(), QFont::AbsoluteSpacing);
  QTRY_COMPARE(page_->scripts.size(), 6);
  QCOMPARE(page_->take(), (QStringList{"setContent('ab')", "setJustifyLeft()", "setWritingMode(0)",
                                       "setLetterSpacing('2.5px')", "setContent('ab')",
                                       fitScript(QSize(50, 20), "ab", 0, "0px")}));
  // A change of direction measures the earlier lines in the earlier
  // direction, at the spacing they have.
  w.SetTextDirection(ZnCG_NS::TextVertical1);
  // The new picture is written in mode 1, while the request measures the old lines in mode 0. The
  // spacing is 2.5px in both places, because it was already in force before the direction changed.
  QTRY_COMPARE(page_->scripts.size(), 5);
  QCOMPARE(page_->take(),
           (QStringList{"setJustifyLeft()", "setWritingMode(1)", "setLetterSpacing('2.5px')",
                        "setContent('ab')", fitScript(QSize(50, 20), "ab", 0, "2.5px")}));
}

void tst_ZnCGWord::editingEndAndResize() {
  Word w(&device_);
  QSignalSpy spy(&w, &ZnCGSubItem::signalDataChanged);
  QVERIFY(w.SetWord2(QStringLiteral("<p>新</p>"), QSize(300, 80)));
  QCOMPARE(w.GetWord(), QStringLiteral("<p>新</p>"));
  QCOMPARE(w.GetNormalSize(), QSizeF(0, 0));  // the size follows the answer
  QTRY_COMPARE(w.GetNormalSize(), QSizeF(300, 80));
  QCOMPARE(levels(spy), QList<int>{258});
  QCOMPARE(page_->take(), renderScripts(QStringLiteral("<p>新</p>"), QSize(300, 80)));

  // A resize changes neither text nor style, so it is a plain getPixmapBySize() without an earlier
  // text to measure. The old size stays until the answer is in, which keeps the size and the
  // picture in step.
  w.setSizeHint(QSize(120, 40));
  QCOMPARE(w.GetNormalSize(), QSizeF(300, 80));
  QTRY_COMPARE(w.GetNormalSize(), QSizeF(120, 40));
  QCOMPARE(page_->take(), renderScripts(QStringLiteral("<p>新</p>"), QSize(120, 40)));
  QCOMPARE(levels(spy), (QList<int>{258, 258}));
}

// A failed page script answers with nothing; the layer's text survives it.
void tst_ZnCGWord::emptyContentAnswerKeepsText() {
  Word w(&device_);
  w.SetWord2(QStringLiteral("<p>keep</p>"), QSize(40, 20));
  QTRY_VERIFY(!w.image().isNull());
  // An invalid QVariant stands for a script that failed. The bold flag is set when the setter is
  // called and is not taken back, whereas the HTML would change with the answer and so stays as it
  // was.
  page_->contentAnswer = QVariant();
  w.SetBold(true);
  QTRY_COMPARE(page_->scripts.size(), 2 + 3);
  QTest::qWait(20);
  QCOMPARE(w.GetWord(), QStringLiteral("<p>keep</p>"));
  QVERIFY(w.GetBold());
}

// A text put back with its style is rendered as it is, without a restyle;
// restyles asked for before it answer too late to replace it.
void tst_ZnCGWord::restoredTextOutlivesEarlierRestyles() {
  Word w(&device_);
  w.SetWord2(QStringLiteral("<p>plain</p>"), QSize(60, 20));
  QTRY_COMPARE(w.GetNormalSize(), QSizeF(60, 20));
  // The state holds the HTML, the style and the size together. Restoring it needs no answer from
  // the page: the getters below give the old values before the event loop has run.
  const ZnCGWord::TextState plain = w.textState();
  // The five changes follow each other without a turn of the event loop, so none of their answers
  // has arrived when the old state is put back.
  w.SetBold(true);
  w.SetBondSize(30);
  w.SetColor(Qt::red);
  w.SetAlignment(Qt::AlignRight);
  w.SetTextDirection(ZnCG_NS::TextVertical1);

  w.restoreTextState(plain);
  QCOMPARE(w.GetWord(), QStringLiteral("<p>plain</p>"));
  QVERIFY(!w.GetBold());
  QCOMPARE(w.GetBondSize(), 12);
  QCOMPARE(w.GetColor(), QColor(Qt::white));
  QCOMPARE(int(w.GetAlignment()), int(Qt::AlignLeft));
  QCOMPARE(w.GetTextDirection(), ZnCG_NS::TextHorizontal);
  // The page answers in order: once this picture is in, so are the restyles.
  w.setSizeHint(QSize(61, 21));
  // 61 by 21 differs from the sizes used before, so seeing it proves that this last picture has
  // arrived and not an earlier one.
  QTRY_COMPARE(w.GetNormalSize(), QSizeF(61, 21));
  QCOMPARE(w.GetWord(), QStringLiteral("<p>plain</p>"));

  page_->take();
  ZnCGWord::TextState bold = plain;
  bold.html = QStringLiteral("<p><b>plain</b></p>");
  bold.bold = true;
  // Here the HTML already contains the bold markup and the flag is set to match. No setBold(1) may
  // go out, and the list is that of a plain render at the saved size of 60 by 20.
  w.restoreTextState(bold);
  QVERIFY(w.GetBold());
  QTRY_COMPARE(w.GetNormalSize(), QSizeF(60, 20));
  QCOMPARE(page_->take(), renderScripts(bold.html, QSize(60, 20)));
}

// Answers for a layer that was deleted while its page stays open reach no one.
void tst_ZnCGWord::deletedLayerIgnoresAnswers() {
  auto* w = new Word(&device_);
  w->SetWord2(QStringLiteral("x"), QSize(30, 30));
  w->SetBold(true);
  w->setSizeHint(QSize(10, 10));
  delete w;
  // A fresh layer likely reuses the freed memory; stray answers would show.
  Word other(&device_);
  QSignalSpy spy(&other, &ZnCGSubItem::signalDataChanged);
  // The scripts still run after the layer is gone: five for the text, three for the restyle and
  // five for the resize. A living layer would send five more once the restyle was answered, so the
  // total of 13 also shows that this answer started nothing.
  QTRY_COMPARE(page_->scripts.size(), 5 + 3 + 5);
  QTest::qWait(30);
  QVERIFY(spy.isEmpty());
  QVERIFY(other.image().isNull());
  QVERIFY(other.GetWord().isEmpty());
}

// A picture that does not decode keeps the layer's picture and geometry; the
// request counts as answered, and the frame asks again only a few times.
void tst_ZnCGWord::malformedPictureKeepsGeometry() {
  Word w(&device_);
  w.SetWord2(QStringLiteral("x"), QSize(300, 80));
  QTRY_COMPARE(w.GetNormalSize(), QSizeF(300, 80));
  page_->pictureAnswer = QStringLiteral("abc");
  QSignalSpy spy(&w, &ZnCGSubItem::signalDataChanged);
  w.setSizeHint(QSize(50, 50));
  // The list was not emptied after the first text, so its five scripts count along with the five
  // of the resize.
  QTRY_COMPARE(page_->scripts.size(), 5 + 5);
  QTest::qWait(20);
  QVERIFY(spy.isEmpty());
  QCOMPARE(w.GetNormalSize(), QSizeF(300, 80));
  QCOMPARE(w.getTextureSize(), QSize(300, 80));
  // The saved width must be that of the picture on show, 300, and not the 50 that was asked for
  // and never came.
  QCOMPARE(w.ObjectToJson().value("BaseSet").toObject().value("width").toDouble(), 300.0);

  // A fresh layer whose page always answers badly.
  Word fresh(&device_);
  page_->take();
  // The wait of 1 ms lets the bad answer come in, which ends the request and leaves the next frame
  // free to ask again. What stops the asking is the limit kMaxAutoRenders, not a request still
  // open.
  for (int i = 0; i < 50; ++i) {
    QVERIFY(!frame(fresh));
    QTest::qWait(1);
  }
  QCOMPARE(countPrefix(page_->scripts, QStringLiteral("getPixmapBySize")),
           ZnCGWord::kMaxAutoRenders);
  QCOMPARE(fresh.GetNormalSize(), QSizeF(0, 0));
  // An edit still asks; a good answer is installed.
  page_->pictureAnswer.reset();
  fresh.setSizeHint(QSize(20, 10));
  QTRY_COMPARE(fresh.GetNormalSize(), QSizeF(20, 10));
}

void tst_ZnCGWord::unansweredPageIsNotAskedEveryFrame() {
  Word w(&device_);
  page_->pictureAnswer = QStringLiteral("");  // never calls back
  QVERIFY(!frame(w));
  QTRY_COMPARE(countPrefix(page_->scripts, QStringLiteral("getPixmapBySize")), 1);
  QTest::qWait(20);  // the empty answer has come and gone
  // The request is still open, so fifty frames in quick succession add none to it and the count
  // stays at 1.
  for (int i = 0; i < 50; ++i)
    QVERIFY(!frame(w));
  QTest::qWait(20);
  QCOMPARE(countPrefix(page_->scripts, QStringLiteral("getPixmapBySize")), 1);
  // Long unanswered: asked once more, and still not every frame.
  QTest::qWait(int(ZnCGWord::kAnswerTimeoutMs) + 100);
  for (int i = 0; i < 20; ++i)
    QVERIFY(!frame(w));
  QTest::qWait(20);
  QCOMPARE(countPrefix(page_->scripts, QStringLiteral("getPixmapBySize")), 2);
}

void tst_ZnCGWord::plainTextTakesTheLayerStyle() {
  Word w(&device_);
  w.SetWord2(QStringLiteral("<p>old</p>"), QSize(60, 20));
  QTRY_VERIFY(!w.image().isNull());
  w.SetColor(QColor(0, 128, 0));
  w.SetBold(true);
  w.setOutLinedEnable(true);
  // Lets the scripts and renders of the three style changes run out, so that the list below starts
  // with replaceAllText().
  QTest::qWait(20);
  page_->take();
  // New plain text carries no markup, so the layer's style is sent again before the result is read
  // back. The line break stays \n inside the script string and does not become <br>. The outline
  // is on and gets its call; italic, underline and shadow are off and get none.
  w.SetWord3(QStringLiteral("新的\n'行'"));
  // The list is still growing here, hence the lower bound: the eleventh script is already the
  // first of the render that follows the read-back.
  QTRY_VERIFY(page_->scripts.size() >= 11);
  QCOMPARE(page_->scripts.mid(0, 11),
           (QStringList{"replaceAllText('新的\\n\\'行\\'')", "setJustifyLeft()",
                        "setWritingMode(0)", "setLetterSpacing('0px')", "setFontSize(12)",
                        "setForeColor('#008000')", "setBold(1)", "setFontName('宋体')",
                        "setTextStroke(0,'#ff0000',1,1)", "getContent()", "setJustifyLeft()"}));
  QTRY_COMPARE(w.GetWord(), QStringLiteral("<p>restyled</p>"));
}

// The rows use the plain numbers of the source types, so a renumbered type fails here. The cast at
// the end of the test shows that timer, clock and data table are ZnCGWord layers too and share its
// text and style handling.
void tst_ZnCGWord::factoryMakesTheTextTypes_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("className");
  QTest::newRow("text") << 2 << "ZnCGWord";
  QTest::newRow("count timer") << 5 << "ZnCGTimer";
  QTest::newRow("clock") << 6 << "ZnCGClock";
  QTest::newRow("data table") << 8 << "ZnXData";
}

void tst_ZnCGWord::factoryMakesTheTextTypes() {
  QFETCH(int, type);
  QFETCH(QString, className);
  // The factory is given no parent, so the unique_ptr is what deletes the layer.
  std::unique_ptr<ZnCGSubItem> layer(
      ZnCGLayerFactory::Create(ZnCG_NS::CSoureType(type), &device_, nullptr));
  QVERIFY(layer);
  QCOMPARE(QString::fromLatin1(layer->metaObject()->className()), className);
  QCOMPARE(int(layer->ItemType()), type);
  QVERIFY(qobject_cast<ZnCGWord*>(layer.get()));
}

void tst_ZnCGWord::storedImageWinsOverRenders() {
  Word w(&device_);
  QSignalSpy spy(&w, &ZnCGSubItem::signalDataChanged);
  const QImage stored = solidImage(QSize(64, 32), Qt::blue);
  // A stored image takes effect at once: the signal, the size of 64 by 32 and a drawable picture
  // all come from the image itself, without the page.
  w.SetWordImage(stored);
  QCOMPARE(levels(spy), QList<int>{0});
  QCOMPARE(w.GetNormalSize(), QSizeF(64, 32));
  QVERIFY(frame(w));
  QTest::qWait(10);
  QVERIFY(page_->scripts.isEmpty());

  // The style still reaches the HTML; the picture stays the stored one.
  w.SetItalic(true);
  // With a stored image the restyle ends after its read-back: three scripts, no render, and a
  // signal of level 0 instead of the 258 that comes with a new picture.
  QTRY_COMPARE(levels(spy), (QList<int>{0, 0}));
  QCOMPARE(page_->take(), (QStringList{"setContent('')", "setItalic(1)", "getContent()"}));
  QCOMPARE(w.GetWord(), QStringLiteral("<p>restyled</p>"));
  QCOMPARE(w.image(), stored);
  w.SetWord(QStringLiteral("y"), true);
  QCOMPARE(levels(spy), (QList<int>{0, 0, 0}));
  QCOMPARE(w.image(), stored);

  // Cleared, the layer shows its text again, at its size.
  page_->take();
  // A null image removes the stored one. The layer keeps the size of 64 by 32 and queues a render
  // of its text, so no script has run yet when the call returns. The red picture at the end is the
  // page's answer.
  w.SetWordImage(QImage());
  QCOMPARE(page_->take(), QStringList());  // queued
  QTRY_COMPARE(levels(spy), (QList<int>{0, 0, 0, 0}));
  QCOMPARE(page_->take(), renderScripts(QStringLiteral("y"), QSize(64, 32)));
  QCOMPARE(w.image(), solidImage(QSize(64, 32), Qt::red));
}

// The page's content is shared: a render posted from another thread (the
// compositor asking for a picture) never lands inside a style change's run.
void tst_ZnCGWord::styleRunStaysTogetherAcrossThreads() {
  Word a(&device_);
  Word b(&device_);
  a.SetWord2(QStringLiteral("A"), QSize(20, 10));
  b.SetWord2(QStringLiteral("B"), QSize(20, 10));
  QTRY_VERIFY(!a.image().isNull() && !b.image().isNull());
  // The read-back must return the text that layer a already has. Its HTML then stays A through all
  // rounds, and each run begins with the setContent('A') looked for below.
  page_->contentAnswer = QStringLiteral("A");
  page_->take();
  constexpr int kRounds = 300;
  std::atomic<bool> go{false};
  // The thread waits for the flag, so that starting it does not take up the time in which the two
  // loops should overlap.
  std::thread other([&] {
    while (!go.load())
      std::this_thread::yield();
    // The width changes between 20 and 21, so each hint differs from the one before it.
    for (int i = 0; i < kRounds; ++i)
      b.setSizeHint(QSize(20 + i % 2, 10));
  });
  go = true;
  // Bold starts as false and the first round sets true, so all 300 calls are real changes and each
  // sends one run of three scripts.
  for (int i = 0; i < kRounds; ++i)
    a.SetBold(i % 2 == 0);
  other.join();
  QTRY_VERIFY(countPrefix(page_->scripts, QStringLiteral("getContent")) == kRounds);
  const QStringList scripts = page_->take();
  QCOMPARE(countPrefix(scripts, QStringLiteral("setBold")), kRounds);
  for (int i = 0; i < scripts.size(); ++i) {
    if (!scripts[i].startsWith(QLatin1String("setBold")))
      continue;
    // A script of layer b that slipped into the run would stand in one of these two places.
    // value() gives an empty string beyond either end of the list, so a run cut off there fails
    // the comparison instead of an assertion in the list.
    QCOMPARE(scripts.value(i - 1), QStringLiteral("setContent('A')"));
    QCOMPARE(scripts.value(i + 1), QStringLiteral("getContent()"));
  }
}

// While its page previews, a data layer's own picture is fully transparent:
// the rows are drawn instead.
void tst_ZnCGWord::previewingDataLayerIsTransparent() {
  // With this factory the page created below gets a recording device and needs no graphics
  // hardware. The factory is cleared again right after, so that it does not carry over to other
  // tests.
  ZnRender::RenderDevice::SetBackendFactory([]() -> std::unique_ptr<ZnRender::RenderDevice> {
    return std::make_unique<ZnRender::RecordingDevice>();
  });
  ZnCGGlobalSetting::instance().setCGFileSize(QSize(640, 360));
  std::unique_ptr<ZnCG> page(ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("p")}));
  ZnRender::RenderDevice::SetBackendFactory(nullptr);
  QVERIFY(page);
  auto* data = new Word(&device_, ZnCG_NS::CSoureType_XData);
  auto* text = new Word(&device_, ZnCG_NS::CSoureType_Text);
  page->insertCGItem(0, data);
  page->insertCGItem(0, text);
  // The preview starts before the texts are given, so both pictures are made while it is on.
  page->SetPreView(true, true);
  data->SetWord2(QStringLiteral("##列##"), QSize(30, 10));
  text->SetWord2(QStringLiteral("x"), QSize(30, 10));
  QTRY_COMPARE(data->GetNormalSize(), QSizeF(30, 10));
  QTRY_COMPARE(text->GetNormalSize(), QSizeF(30, 10));
  // 0x00ffffff is white with an alpha of 0. The data layer still went through the page and took
  // its size of 30 by 10; just its pixels are cleared. The text layer on the same page keeps the
  // opaque red.
  QCOMPARE(data->image().pixel(5, 5), 0x00ffffffu);
  QCOMPARE(text->image().pixel(5, 5), qRgb(255, 0, 0));
  page->SetPreView(false, true);
}

void tst_ZnCGWord::storedFormRoundTrip() {
  Word a(&device_);
  // The image comes first, so the style changes after it restyle the HTML without rendering, and
  // this is still the picture when the layer is saved.
  a.SetWordImage(solidImage(QSize(5, 4), QColor(10, 20, 30, 128)));
  a.SetColor(QColor(1, 2, 3, 40));  // alpha is not stored
  a.SetFontName(QStringLiteral("微软雅黑"));
  a.SetBold(true);
  a.SetUnderLine(true);
  a.SetBondSize(30);
  a.SetAlignment(Qt::AlignRight);
  a.SetTextDirection(ZnCG_NS::TextVertical2);
  a.setShadowEnable(true);
  // The stored form keeps 1.005, while the getter rounds to two decimals and gives 1.01, both here
  // and in the layer loaded from it.
  a.setShadowX(1.005);
  a.setShadowY(-3.25);
  a.setShadowColor(QColor(0, 255, 0, 10));
  a.setOutLinedEnable(true);
  a.setOutLineType(false);
  a.setOutLineBord(2.5);
  a.setOutLineColor(QColor(0, 0, 255));
  a.SetLetterSpacing(0.3);
  QTest::qWait(20);  // the restyled answers land before the text is set
  a.SetWord(QStringLiteral("<p>\"内容\"</p>"), false);
  QTest::qWait(20);

  const QJsonObject json = a.ObjectToJsonImpl();
  QCOMPARE(json.value("version").toInt(), 1);
  QCOMPARE(json.value("colour").toString(), QStringLiteral("#010203"));
  QCOMPARE(json.value("changeworld").toBool(), true);
  QCOMPARE(json.value("shadowx").toDouble(), 1.005);  // unrounded
  QVERIFY(json.contains("raw_image"));
  QVERIFY(!json.contains("word_image"));

  page_->take();
  Word b(&device_);
  b.JsonToObjectImpl(json);
  QTest::qWait(10);
  QVERIFY(page_->scripts.isEmpty());  // has a version: no restyling
  QCOMPARE(b.GetColor(), QColor(1, 2, 3));
  QCOMPARE(b.GetFontName(), QStringLiteral("微软雅黑"));
  QVERIFY(b.GetBold() && b.GetUnderLine() && !b.GetItalic());
  QCOMPARE(b.GetBondSize(), 30);
  QCOMPARE(int(b.GetAlignment()), int(Qt::AlignRight));
  QCOMPARE(b.GetTextDirection(), ZnCG_NS::TextVertical2);
  QVERIFY(b.getShadowEnable() && b.getOutLinedEnable() && !b.getOutLineType());
  QCOMPARE(b.getShadowX(), 1.01);
  QCOMPARE(b.getShadowY(), -3.25);
  QCOMPARE(b.getShadowColor(), QColor(0, 255, 0));
  QCOMPARE(b.getOutLineBord(), 2.5);
  QCOMPARE(b.getOutLineColor(), QColor(0, 0, 255));
  QCOMPARE(b.GetLetterSpacing(), 0.3);
  QCOMPARE(b.GetWord(), QStringLiteral("<p>\"内容\"</p>"));
  QCOMPARE(b.ObjectToJsonImpl().value("easy_sub_word_image"), json.value("easy_sub_word_image"));
  // The stored picture is shown on the first frame, without the page.
  QVERIFY(frame(b));
  // Images compare equal only in the same format, and a decoded picture may have another, hence
  // the conversion. The alpha of 128 survives in the picture, unlike the alpha of the text and
  // shadow colours.
  QCOMPARE(b.image().convertToFormat(QImage::Format_ARGB32),
           solidImage(QSize(5, 4), QColor(10, 20, 30, 128)));
  QTest::qWait(10);
  QVERIFY(page_->scripts.isEmpty());
}

void tst_ZnCGWord::storedFormMissingKeys() {
  Word w(&device_);
  // A missing key reads as JSON's empty value and not as the default of a new layer: outline type
  // false, alignment 0, an invalid colour. The size is the exception, since 0 is ignored and 12
  // stays. An invalid colour is written back as #000000, and as the picture does not decode, no
  // image keys are written.
  w.JsonToObjectImpl(QJsonObject{{"version", 1}, {"raw_image", "not a picture"}});
  QVERIFY(!w.getOutLineType());  // a new layer starts with true
  QVERIFY(!w.GetColor().isValid());
  QCOMPARE(w.GetBondSize(), 12);  // size 0 is ignored
  QCOMPARE(int(w.GetAlignment()), 0);
  const QJsonObject json = w.ObjectToJsonImpl();
  QCOMPARE(json.value("colour").toString(), QStringLiteral("#000000"));
  QCOMPARE(json.value("shadowcolor").toString(), QStringLiteral("#000000"));
  QVERIFY(!json.contains("raw_image"));
  QVERIFY(!json.contains("easy_sub_word_image"));
}

void tst_ZnCGWord::legacyTextIsRestyledOnce_data() {
  QTest::addColumn<QJsonObject>("stored");
  QTest::addColumn<bool>("restyled");
  const QJsonObject old{{"Word", "a\nb"}, {"colour", "#00ff00"}, {"zt", "黑体"},
                        {"jc", true},     {"bondsize", 20},      {"alignment", 132},
                        {"shadowx", 1.5}, {"outlinebord", 2}};
  // Old text is recognised by what is absent: the restyle runs if the object has neither a version
  // nor a word_image key. The other two rows add one of them each, and either is enough to keep
  // the text as it is.
  QTest::newRow("neither key") << old << true;
  QJsonObject withVersion = old;
  withVersion.insert("version", 1);
  QTest::newRow("version") << withVersion << false;
  QJsonObject withMarker = old;
  withMarker.insert("word_image", "");
  QTest::newRow("word_image") << withMarker << false;
}

void tst_ZnCGWord::legacyTextIsRestyledOnce() {
  QFETCH(QJsonObject, stored);
  QFETCH(bool, restyled);
  Word w(&device_);
  w.JsonToObjectImpl(stored);
  QTest::qWait(20);
  if (!restyled) {
    QVERIFY(page_->scripts.isEmpty());
    QCOMPARE(w.GetWord(), QStringLiteral("a\nb"));
    return;
  }
  // The style is stored beside plain text, so it is written into the HTML by commands and read
  // back once. Shadow and outline are sent although both are off, unlike in
  // plainTextTakesTheLayerStyle(), where the shadow that is off is left out. Their missing colours
  // go out as black, and the missing outline type as 0.
  const QStringList expected{"setContent('a<br>b')",
                             "setForeColor('#00ff00')",
                             "setFontName('黑体')",
                             "setBold(1)",
                             "setFontSize(20)",
                             "setJustifyCenter()",
                             "setTextShadow(1.5,0,'#000000',0)",
                             "setTextStroke(2,'#000000',0,0)",
                             "getContent()"};
  // Just the nine scripts of the restyle are compared, because the render started by its answer
  // may already have added more.
  QTRY_VERIFY(page_->scripts.size() >= expected.size());
  QCOMPARE(page_->scripts.mid(0, expected.size()), expected);
  QCOMPARE(w.GetWord(), QStringLiteral("<p>restyled</p>"));
}

// Each line of the text becomes a column, the first one on the left: output line n is made of
// character n of each line, with a space where a line is too short. AB and C give AC and B with a
// space; an empty line in the middle leaves a blank column.
void tst_ZnCGWord::verticalForm_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("vertical");
  QTest::newRow("two lines") << "AB\nC"
                             << "AC\nB ";
  QTest::newRow("one line") << "12:30"
                            << "1\n2\n:\n3\n0";
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("empty line") << "ab\n\ncd"
                              << "a c\nb d";
}

void tst_ZnCGWord::verticalForm() {
  QFETCH(QString, text);
  QFETCH(QString, vertical);
  QCOMPARE(ZnCGWord::VerticalForm(text), vertical);
}

void tst_ZnCGWord::painterLines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("direction");
  QTest::addColumn<int>("lines");
  QTest::newRow("one line") << "12:30" << 0 << 1;
  QTest::newRow("vertical") << "12:30" << 1 << 5;
  QTest::newRow("two lines") << "12:30\n2016" << 0 << 2;
}

// Clocks and timers paint with a 15 px font for 12 pt, one line per text
// line (one per character when vertical), each followed by a space.
void tst_ZnCGWord::painterLines() {
  QFETCH(QString, text);
  QFETCH(int, direction);
  QFETCH(int, lines);
  Word w(&device_, ZnCG_NS::CSoureType_Clock);
  // Set before the spy starts, so that the one signal counted below is that of SetWord().
  w.SetTextDirection(ZnCG_NS::TextDirection(direction));
  QSignalSpy spy(&w, &ZnCGSubItem::signalDataChanged);
  QVERIFY(w.SetWord(text, true));
  QFont font = w.GetFont();
  font.setPixelSize(15);
  const QFontMetrics metrics(font);
  const QStringList drawn = (direction ? ZnCGWord::VerticalForm(text) : text).split('\n');
  QCOMPARE(drawn.size(), lines);
  int width = 0;
  // Works out the size the layer should have: the widest line including its added space, and the
  // leading once plus one height per line. If a line measures taller than the font's line spacing,
  // that height is used for all lines.
  int lineHeight = metrics.lineSpacing();
  for (const QString& line : drawn) {
    const QSize measured = metrics.size(Qt::AlignLeft | Qt::AlignVCenter, line + ' ');
    width = qMax(width, measured.width());
    lineHeight = qMax(lineHeight, measured.height());
  }
  const QSize expected(width, metrics.leading() + lines * lineHeight);
  // The event loop has not run since SetWord(), so this also shows that the picture, the size and
  // the signal are ready when the call returns.
  QCOMPARE(w.image().size(), expected);
  QCOMPARE(w.GetNormalSize(), QSizeF(expected));
  QCOMPARE(levels(spy), QList<int>{258});
  QVERIFY(page_->scripts.isEmpty());

  // A shadow never enlarges the picture.
  w.setShadowX(4);
  w.setShadowY(4);
  w.setShadowEnable(true);
  QCOMPARE(w.image().size(), expected);
  QVERIFY(frame(w));
}

void tst_ZnCGWord::painterStyleRendersAtOnce() {
  Word w(&device_, ZnCG_NS::CSoureType_Clock);
  w.SetWord(QStringLiteral("08:30"), false);
  const QImage plain = w.image();
  QSignalSpy spy(&w, &ZnCGSubItem::signalDataChanged);
  w.SetBold(true);
  QCOMPARE(spy.size(), 1);  // before returning
  QVERIFY(levels(spy).first() == 256 || levels(spy).first() == 258);
  QVERIFY(w.image() != plain);
  w.SetWord(QStringLiteral("08:31"), false);
  QCOMPARE(levels(spy).last(), 0);
  QTest::qWait(10);
  QVERIFY(page_->scripts.isEmpty());

  // Outline behind the glyphs shows around them; over them it adds no ink.
  w.SetColor(QColor(255, 255, 255));
  w.setOutLineColor(QColor(255, 0, 0));
  w.setOutLineBord(2);
  w.setOutLineType(true);
  w.setOutLinedEnable(true);
  // Counts the pixels with any alpha at all, so half-transparent edges are included. An outline
  // drawn over the glyphs may change their colour but not this number, while one behind them
  // reaches past their edges and raises it.
  auto inkOf = [](const QImage& image) {
    int n = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
      for (int x = 0; x < argb.width(); ++x)
        n += qAlpha(argb.pixel(x, y)) > 0 ? 1 : 0;
    return n;
  };
  const int behind = inkOf(w.image());
  w.setOutLineType(false);
  const int over = inkOf(w.image());
  w.setOutLinedEnable(false);
  const int none = inkOf(w.image());
  QVERIFY2(behind > none, qPrintable(QStringLiteral("%1 %2").arg(behind).arg(none)));
  QCOMPARE(over, none);

  // The shadow lies behind the text: every opaque text pixel stays the text
  // colour, and the shadow shows beside it.
  const QImage text = w.image().convertToFormat(QImage::Format_ARGB32);
  w.setShadowColor(QColor(255, 0, 0));
  w.setShadowX(3);
  w.setShadowY(3);
  w.setShadowEnable(true);
  const QImage shadowed = w.image().convertToFormat(QImage::Format_ARGB32);
  // The loops below use the same x and y in both pictures, which is valid just as long as the
  // sizes agree.
  QCOMPARE(shadowed.size(), text.size());
  int red = 0;
  for (int y = 0; y < text.height(); ++y) {
    for (int x = 0; x < text.width(); ++x) {
      // Opaque text pixels alone can be compared exactly, as a blended edge lets the red behind it
      // show through. A pixel of pure red is shadow with no text above it.
      if (text.pixel(x, y) == qRgba(255, 255, 255, 255))
        QCOMPARE(shadowed.pixel(x, y), text.pixel(x, y));
      red += shadowed.pixel(x, y) == qRgba(255, 0, 0, 255) ? 1 : 0;
    }
  }
  QVERIFY(red > 0);
}

void tst_ZnCGWord::painterRefusesHugeText() {
  Word w(&device_, ZnCG_NS::CSoureType_Timer);
  w.SetWord(QStringLiteral("1"), false);
  const QSize before = w.image().size();
  QSignalSpy spy(&w, &ZnCGSubItem::signalDataChanged);
  // One line of 2,000 wide letters is more than the painter accepts: the call returns false, sends
  // no signal and leaves the last picture in place.
  QVERIFY(!w.SetWord(QString(2000, QLatin1Char('W')), true));
  // Loading takes the huge size without painting and without a signal. It shows at the next
  // SetWord(), which now fails even for a single digit.
  w.JsonToObjectImpl(QJsonObject{{"version", 1}, {"bondsize", 2000000000}});
  QVERIFY(!w.SetWord(QStringLiteral("1"), true));
  QVERIFY(spy.isEmpty());
  QCOMPARE(w.image().size(), before);
  QCOMPARE(w.getTextureSize(), before);
}

int main(int argc, char* argv[]) {
  // Qt reads this attribute while the application object is built, so it has to be set before the
  // next line.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tst_ZnCGWord test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnCGWord.moc"
