// Saves the library's built-in templates with the editor's own project
// writer, so they always match the current container format.
// usage: ZnExampleTemplates <library folder>
#include "core/ZnProjectFile.h"

#include <ZnCG/SourceItem/ZnCGClock.h>
#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/SourceItem/ZnCGTimer.h>
#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/SourceItem/ZnWebEngineView.h>
#include <ZnCG/SourceItem/ZnXData.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/effects/ZnCartoon.h>
#include <ZnCG/render_system/RenderSystem.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QSize kPageSize(1920, 1080);
constexpr int kFps = 25;
constexpr qint64 kWaitMs = 60000;
// Shorter than kWaitMs so that settle can repeat its requests: 60000 / 10000 allows about six
// rounds.
constexpr qint64 kAskAgainMs = 10000;

using ZnCG_NS::CSoureType;

// Runs the event loop until done() or the wait ends; false on timeout.
bool spin(const std::function<bool()>& done, qint64 waitMs = kWaitMs) {
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before any event is handled, so one that already holds returns true at
  // once.
  while (!done()) {
    if (timer.elapsed() > waitMs)
      return false;
    // Returns as soon as no events are pending and handles them for about 5 ms at most, so done()
    // and the time limit are checked often.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

ZnCG_NS::CGImgInfo png(const QImage& image, const QString& name) {
  QByteArray bytes;
  // The buffer writes straight into bytes, which hold the whole encoded picture once save returns.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return ZnCG_NS::CGImgInfo{name, bytes, QStringLiteral("PNG")};
}

QImage gradientBar(const QSize& size, const QColor& from, const QColor& to, int radius) {
  QImage image(size, QImage::Format_ARGB32);
  // A new QImage has undefined pixels; without this the area outside the rounded corners would
  // show them.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Runs from left to right. Equal colours give a plain bar, and radius 0 gives square corners.
  QLinearGradient gradient(0, 0, size.width(), 0);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
  return image;
}

// The last three values are filled in by one arg call, so a text that itself contains something
// like %2 is not substituted again. Escaping keeps characters such as < as text instead of markup.
QString span(const QString& text, int points, const QString& colour, bool bold = false) {
  return QStringLiteral(
             "<span style=\"font-size:%1pt;color:%2;font-family:'微软雅黑';%3\">%4</span>")
      .arg(points)
      .arg(colour, bold ? QStringLiteral("font-weight:bold;") : QString(), text.toHtmlEscaped());
}

// One page under construction; layers are added on top of the previous ones.
class PageMaker {
 public:
  // Creation can fail, so callers test page() before adding layers: add uses page_ without a
  // check.
  explicit PageMaker(const QString& name)
      : page_(ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, kFps, name})) {
    if (page_)
      ZnCG_NS::RenderSystem::Instance()->AddToRender(page_.get());
  }
  // The page leaves the renderer while it still exists; page_ is destroyed after this body has
  // run.
  ~PageMaker() {
    if (page_)
      ZnCG_NS::RenderSystem::Instance()->RemoveRender(page_.get());
  }

  ZnCG* page() const { return page_.get(); }

  // Layer must be the class that AddCGItem creates for type; otherwise the cast gives null and the
  // layer is neither named nor placed.
  template <typename Layer>
  Layer* add(CSoureType type, const QString& name, const QRectF& rect) {
    auto* layer = qobject_cast<Layer*>(page_->AddCGItem(type));
    if (!layer)
      return nullptr;
    layer->SetLayerName(name);
    layer->setNormalRect(rect, false);
    return layer;
  }

  bool image(const QString& name, const QImage& picture, const QPointF& at) {
    auto* layer =
        add<ZnCGSingleImage>(ZnCG_NS::CSoureType_Image, name, QRectF(at, QSizeF(picture.size())));
    if (!layer)
      return false;
    layer->SetImage(png(picture, name + QStringLiteral(".png")));
    return true;
  }

  // The layer takes its size when the text engine has drawn its picture. An
  // alignment is asked for only then: its picture is drawn at the layer's
  // size, which before the first picture is none.
  ZnCGWord* text(const QString& name, const QString& html, const QRectF& rect,
                 Qt::Alignment alignment = {}) {
    auto* layer = add<ZnCGWord>(ZnCG_NS::CSoureType_Text, name, QRectF(rect.topLeft(), QSizeF()));
    if (!layer)
      return nullptr;
    // The wanted size goes with the request rather than to the layer. The layer reaching that size
    // later is the sign that its picture has arrived.
    layer->SetWord2(html, rect.size().toSize());
    if (alignment && !align(layer, alignment, rect.size()))
      return nullptr;
    // Remembered so that settle can wait for this text and, if need be, ask for it again with the
    // same content and size.
    texts_.append(Text{layer, rect.size(), html});
    return layer;
  }

  static bool align(ZnCGWord* layer, Qt::Alignment alignment, const QSizeF& size) {
    // Waits for the first picture, so that the count below starts after it.
    if (!spin([&] { return layer->GetNormalSize() == size; }))
      return false;
    int pictures = 0;
    // Connected before the alignment is requested, so that a prompt answer is not missed.
    const QMetaObject::Connection drawn =
        QObject::connect(layer, &ZnCGSubItem::signalDataChanged, [&pictures] { ++pictures; });
    layer->SetAlignment(alignment);
    const bool answered = spin([&] { return pictures > 0; });
    // The handler refers to a local counter, so the connection must end before this function
    // returns.
    QObject::disconnect(drawn);
    return answered;
  }

  // An entrance animation from the built-in table.
  static void animate(ZnCGSubItem* layer, E_CG_EFFECT code, float seconds) {
    // A null layer is accepted and skipped, so the result of text() can be passed on directly.
    if (ZnCartoon* cartoon = layer ? layer->AddCartoon() : nullptr) {
      cartoon->SetOldCartoonType(code, QStringLiteral("入场动画"));
      cartoon->SetDuration(seconds);
    }
  }

  // Waits for the text pictures and a frame drawn after them, for the
  // thumbnail the writer stores.
  bool settle(qint64 showTickMs) {
    // A loaded machine can answer a picture after the layer stopped waiting
    // for it; such a text is asked again.
    QElapsedTimer waited;
    waited.start();
    bool drawn = false;
    while (!drawn && waited.elapsed() < kWaitMs) {
      // Each round waits up to ten seconds. A page without text layers passes at once, since
      // textsDrawn is true for an empty list.
      drawn = spin([this] { return textsDrawn(); }, kAskAgainMs);
      for (const Text& text : texts_) {
        // Asks again just for the texts whose size is still wrong; those already drawn are left
        // alone.
        if (!drawn && text.layer->GetNormalSize() != text.size)
          text.layer->SetWord2(text.html, text.size.toSize());
      }
    }
    if (!drawn)
      return false;
    // A tick change draws the page again even when nothing else changes.
    int frames = 0;
    QObject::connect(page_.get(), &ZnCG::signalDataChanged, page_.get(), [&frames] { ++frames; });
    // Goes one tick past the target and then back, so the tick really changes even if the page
    // already stands at the target: for 0 it is set to 1, then to 0. The page is left at
    // showTickMs.
    page_->SetCurTick(showTickMs + 1);
    if (!spin([&] { return frames >= 1; }))
      return false;
    page_->SetCurTick(showTickMs);
    // A change signal alone is not enough: the page must also be able to give a picture.
    return spin([&] { return frames >= 2 && !page_->CreateShowImage().isNull(); });
  }

 private:
  struct Text {
    ZnCGWord* layer;
    QSizeF size;
    QString html;
  };

  // The sizes must match exactly; a layer whose picture has not come still has another size and
  // holds the whole page back.
  bool textsDrawn() const {
    for (const Text& text : texts_) {
      if (text.layer->GetNormalSize() != text.size)
        return false;
    }
    return true;
  }

  std::unique_ptr<ZnCG> page_;
  QList<Text> texts_;
};

bool save(const QString& library, const QString& category, PageMaker& maker) {
  const QString folder = library + QLatin1Char('/') + category;
  // mkpath also succeeds when the folder already exists, so templates can share a category.
  if (!QDir().mkpath(folder))
    return false;
  QString error;
  // The file is named after the page, for example <library>/字幕条/人名条.zn, so names must differ
  // within a category.
  const QString path =
      folder + QLatin1Char('/') + maker.page()->GetCGName() + QStringLiteral(".zn");
  if (!ZnProjectFile::Save(path, {maker.page()}, kPageSize, kFps, QStringLiteral("1.0"), error)) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
    return false;
  }
  return true;
}

bool lowerThird(const QString& library) {
  PageMaker maker(QStringLiteral("人名条"));
  if (!maker.page())
    return false;
  // Added first so that the texts lie above it. The bar covers y 820 to 970, and the two lines, at
  // 832 to 902 and 905 to 955, fit inside.
  maker.image(QStringLiteral("底条"),
              gradientBar(QSize(1100, 150), QColor(255, 85, 0, 235), QColor(40, 40, 40, 200), 8),
              QPointF(120, 820));
  ZnCGWord* name =
      maker.text(QStringLiteral("姓名"), span(QStringLiteral("张明"), 44, "#ffffff", true),
                 QRectF(160, 832, 900, 70));
  ZnCGWord* title =
      maker.text(QStringLiteral("职务"), span(QStringLiteral("本台记者 · 新闻中心"), 26, "#f0f0f0"),
                 QRectF(160, 905, 900, 50));
  PageMaker::animate(name, E_CG_EFFECT(101), 0.6f);
  PageMaker::animate(title, E_CG_EFFECT(109), 0.8f);
  // The page settles at 2000 ms, longer than either entrance lasts (600 and 800 ms).
  return maker.settle(2000) && save(library, QStringLiteral("字幕条"), maker);
}

bool newsTicker(const QString& library) {
  PageMaker maker(QStringLiteral("新闻滚动条"));
  if (!maker.page())
    return false;
  // 90 pixels high from y 990, so the bar ends at 1080, the page's bottom edge.
  maker.image(QStringLiteral("滚动底条"),
              gradientBar(QSize(1920, 90), QColor(16, 40, 90, 235), QColor(16, 40, 90, 235), 0),
              QPointF(0, 990));
  maker.image(QStringLiteral("标签底"),
              gradientBar(QSize(200, 90), QColor(255, 85, 0), QColor(220, 60, 0), 0),
              QPointF(0, 990));
  maker.text(QStringLiteral("标签"), span(QStringLiteral("快讯"), 36, "#ffffff", true),
             QRectF(40, 1000, 140, 70));
  // Starts at x 230, clear of the 200 pixel label, and ends at 1900, inside the page.
  auto* data = maker.add<ZnXData>(ZnCG_NS::CSoureType_XData, QStringLiteral("新闻"),
                                  QRectF(230, 995, 1670, 80));
  if (!data)
    return false;
  data->SetTable(QStringLiteral("新闻"));
  data->SetWord(span(QStringLiteral("##标题##"), 32, "#ffffff"), false);
  // The header comes from the ##标题## mark in the text above. Content is matched to headers by
  // name, so the layer must know this one before SetContent is called.
  if (!spin([data] { return data->GetHeaders() == QStringList{QStringLiteral("标题")}; }))
    return false;
  const QStringList headlines{QStringLiteral("今日多地迎来降温天气，请注意添衣保暖"),
                              QStringLiteral("城市地铁新线路本周末开通试运营"),
                              QStringLiteral("全市中小学寒假安排公布")};
  // One header with one list of three headlines under it.
  data->SetContent({QStringLiteral("标题")}, {QStringLiteral("标题")}, {headlines});
  data->SetType(1);
  data->SetCheckLoop(true);
  return maker.settle(0) && save(library, QStringLiteral("字幕条"), maker);
}

bool clockBug(const QString& library) {
  PageMaker maker(QStringLiteral("台标时钟"));
  if (!maker.page())
    return false;
  // The plate spans 1580 to 1880 by 40 to 116, which leaves the clock a margin of 20 pixels at the
  // sides and 8 above and below.
  maker.image(QStringLiteral("时钟底"),
              gradientBar(QSize(300, 76), QColor(0, 0, 0, 150), QColor(0, 0, 0, 150), 12),
              QPointF(1580, 40));
  auto* clock = maker.add<ZnCGClock>(ZnCG_NS::CSoureType_Clock, QStringLiteral("时钟"),
                                     QRectF(1600, 48, 260, 60));
  if (!clock)
    return false;
  clock->SetType(ZnCG_NS::CGTimeTime);
  clock->SetBondSize(36);
  clock->SetColor(QColor(Qt::white));
  // There are no text layers here, so settle goes straight on to waiting for frames.
  return maker.settle(0) && save(library, QStringLiteral("角标"), maker);
}

bool countDown(const QString& library) {
  PageMaker maker(QStringLiteral("倒计时"));
  if (!maker.page())
    return false;
  // The plate reaches from y 40 to 190 and holds the caption, 50 to 90, above the timer, 95 to
  // 175.
  maker.image(QStringLiteral("倒计时底"),
              gradientBar(QSize(360, 150), QColor(20, 20, 20, 200), QColor(60, 60, 60, 200), 12),
              QPointF(1520, 40));
  maker.text(QStringLiteral("说明"), span(QStringLiteral("距开始还有"), 24, "#ffb080"),
             QRectF(1540, 50, 320, 40));
  auto* timer = maker.add<ZnCGTimer>(ZnCG_NS::CSoureType_Timer, QStringLiteral("倒计时"),
                                     QRectF(1540, 95, 320, 80));
  if (!timer)
    return false;
  timer->SetRiseType(1);
  timer->SetDisplayRole(4 | 2);  // minutes and seconds
  // 300000 ms, that is five minutes.
  timer->SetBeginTick(5 * 60 * 1000);
  timer->SetBondSize(48);
  timer->SetColor(QColor(Qt::white));
  return maker.settle(0) && save(library, QStringLiteral("角标"), maker);
}

bool fullScreenTitle(const QString& library) {
  PageMaker maker(QStringLiteral("全屏标题"));
  if (!maker.page())
    return false;
  // Its pixels start undefined, but the gradient below covers the whole image.
  QImage background(kPageSize, QImage::Format_ARGB32);
  {
    // The inner scope ends the painter, and so finishes the drawing, before the image is handed to
    // the layer.
    QPainter painter(&background);
    QLinearGradient gradient(0, 0, 0, kPageSize.height());
    gradient.setColorAt(0, QColor(10, 24, 60));
    gradient.setColorAt(1, QColor(2, 6, 20));
    painter.fillRect(background.rect(), gradient);
    // The line runs from x 560 to 1360, centred on 960, the middle of the page; the title above it
    // and the subtitle below are centred there too.
    painter.fillRect(QRect(560, 600, 800, 4), QColor(255, 85, 0));
  }
  maker.image(QStringLiteral("背景"), background, QPointF(0, 0));
  const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
  ZnCGWord* title =
      maker.text(QStringLiteral("标题"), span(QStringLiteral("晚间新闻"), 96, "#ffffff", true),
                 QRectF(360, 420, 1200, 170), centred);
  ZnCGWord* subtitle =
      maker.text(QStringLiteral("副标题"), span(QStringLiteral("EVENING NEWS"), 36, "#ffb080"),
                 QRectF(560, 620, 800, 70), centred);
  // An aligned text can come back null after a timeout; the template is then given up rather than
  // saved without it.
  if (!title || !subtitle)
    return false;
  PageMaker::animate(title, E_CG_EFFECT(104), 1.0f);
  PageMaker::animate(subtitle, E_CG_EFFECT(109), 1.5f);
  return maker.settle(3000) && save(library, QStringLiteral("标题"), maker);
}

// The text engine's page answers only once it has loaded: until then the
// layers' requests would be lost.
bool textEngineReady() {
  ZnWebEngineView* engine = ZnCGGlobalSetting::instance().WebEngineView();
  // Exists just to supply a page id for the engine's answers; it is never rendered or saved here.
  std::unique_ptr<ZnCG> probe(ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, kFps, QString()}));
  if (!engine || !probe)
    return false;
  QElapsedTimer waited;
  waited.start();
  // Writes a known word and reads it back. The engine counts as loaded when the same word returns;
  // any other answer leads to another attempt until the time runs out.
  while (waited.elapsed() < kWaitMs) {
    QString answer;
    bool answered = false;
    engine->setContent(QStringLiteral("ready"));
    engine->getContent(
        [&](const QString& html) {
          answer = html;
          answered = true;
        },
        probe->GetPageId());
    if (!spin([&] { return answered; }))
      return false;
    if (answer == QStringLiteral("ready"))
      return true;
    // The condition never holds, so this is a 100 ms pause that keeps events running and lets the
    // engine go on loading.
    spin([] { return false; }, 100);
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Qt requires this attribute to be set before the application object is created.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ZnExampleTemplates <library folder>\n");
    // The exit code is 2 for a missing argument, 1 when the engine or a template fails, and 0 when
    // all templates were saved.
    return 2;
  }
  // Arguments arrive in the system's local encoding, which matters for folder names outside ASCII.
  const QString library = QString::fromLocal8Bit(argv[1]);
  ZnCGGlobalSetting::instance().setCGFileSize(kPageSize);
  ZnCGGlobalSetting::instance().SetCGFps(kFps);
  ZnCGGlobalSetting::instance().Init_DLL(ZnCGGlobalSetting::LoaderEditor);
  if (!textEngineReady()) {
    std::fprintf(stderr, "the text engine's page did not load\n");
    return 1;
  }
  // names below must keep the same order, and the loop's count of 5 must match both arrays when a
  // template is added.
  const std::function<bool(const QString&)> makers[] = {lowerThird, newsTicker, clockBug, countDown,
                                                        fullScreenTitle};
  int failed = 0;
  const char* const names[] = {"人名条", "新闻滚动条", "台标时钟", "倒计时", "全屏标题"};
  for (int i = 0; i < 5; ++i) {
    // A failed template is reported and counted, and the others are still made.
    if (makers[i](library))
      continue;
    std::fprintf(stderr, "the built-in template %s could not be made\n", names[i]);
    ++failed;
  }
  ZnCGGlobalSetting::instance().Unint_DLL();
  return failed ? 1 : 0;
}
