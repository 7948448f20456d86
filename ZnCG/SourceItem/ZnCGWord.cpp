/*
 * Turns a layer's text and style into a picture, uploads it as the layer's texture and saves both
 * with the layer. Text and data layers go through a shared web page: a style change posts the
 * HTML, takes the restyled HTML back in ReceviceData, then asks for a picture that ends in
 * SetPixmap. Clocks and timers are painted directly by CreateShowImage2. CreateShowImage picks the
 * route, and a stored picture wins over both. The mutex guards the layer's fields and is taken
 * before the post lock, which holds a run of page commands together.
 */
#include "ZnCGWord.h"

#include "ZnCG.h"
#include "ZnCGGlobalSetting.h"
#include "ZnCGLayerFactory.h"
#include "ZnCGTables.h"
#include "ZnWebEngineView.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cmath>

namespace {

// The initialiser is what matters here: it runs during static initialisation and hands the factory
// the function that builds text layers.
const bool registered = ZnCGLayerFactory::Register(
    ZnCG_NS::CSoureType_Text,
    [](ZnRender::RenderDevice* device, ZnCG_NS::CSoureType type, QObject* parent) -> ZnCGSubItem* {
      return new ZnCGWord(device, type, parent);
    });

// Sent when a new picture may also have changed the layer's box; a repaint at the same size needs
// the content flag alone.
constexpr int kLevelContentAndSize = ZnCG_NS::CG_Update_Content | ZnCG_NS::CG_Update_Size;
constexpr int kPointsPerInch = 72;
// With 72 points to the inch this makes a painted font 5/4 of its point size in pixels: 12 pt
// gives 15 px.
constexpr int kPainterDpi = 90;

// Atomic because webEngine() reads it without taking any lock.
std::atomic<ZnWebEngineView*> g_engineOverride{nullptr};

// A steady clock, so setting the system time can neither stretch nor cut short the wait for an
// answer. The values mean something only as differences.
qint64 nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Equal unless they differ relatively by more than 1e-12.
bool relativelyEqual(double a, double b) {
  // The smaller magnitude is the yardstick, so zero equals nothing but zero, however tiny the
  // other value is.
  return std::fabs(a - b) * 1000000000000.0 <= qMin(std::fabs(a), std::fabs(b));
}

bool sameSize(const QSizeF& a, const QSizeF& b) {
  return relativelyEqual(a.width(), b.width()) && relativelyEqual(a.height(), b.height());
}

double roundTwo(double v) {
  return RoundTo(v, 2);
}

// Offsets and widths count as equal when they show the same two decimals.
bool sameTwoDecimals(double stored, double value) {
  // A stored 1.001 and a new 1.004 both read "1.00", so the setter returns early and the stored
  // 1.001 stays.
  return QString::number(roundTwo(stored), 'f', 2) == QString::number(value, 'f', 2);
}

// A missing key or an unreadable colour name gives an invalid QColor, not an error.
QColor colourFrom(const QJsonObject& o, const char* key) {
  return QColor(o.value(QLatin1String(key)).toString());
}

// How one run of drawLines paints. The shadow run leaves the outline off, so a shadow is cast by
// the glyphs alone.
struct LinePass {
  QColor colour;
  bool outline = false;
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
};

}  // namespace

ZnCGWord::ZnCGWord(ZnRender::RenderDevice* device, ZnCG_NS::CSoureType type, QObject* parent)
    : ZnCGSubItem(device, type, parent) {
  // The starting font, in force until a setter or the stored form replaces it.
  font_.setFamily(QStringLiteral("宋体"));
  font_.setPointSize(12);
}

ZnCGWord::~ZnCGWord() = default;

// Images travel in the stored form as PNG bytes, one character per byte.
QString ZnCGWord::ImageToLatin1(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "png");
  // With the size: the QByteArray overload stops at the first NUL.
  return QString::fromLatin1(png.constData(), png.size());
}

// The reverse of ImageToLatin1: Latin-1 maps each of the 256 byte values to one character, so the
// PNG bytes come back unchanged. The limit does the decoding and reports through status why a
// picture was turned down.
QImage ZnCGWord::ImageFromLatin1(const QString& text, const PictureLimit& limit,
                                 ZnCG_NS::MediaStatus* status) {
  return limit.Decode(text.toLatin1(), QByteArray(), status);
}

// Stores the text without asking for a picture, so the old one stays up until something else
// renders the layer.
void ZnCGWord::setTextOnly(const QString& text) {
  QMutexLocker lock(&mutex_);
  text_ = text;
}

// ---- engine access ----

void ZnCGWord::SetWebEngineOverride(ZnWebEngineView* engine) {
  // Takes effect at the next webEngine() call, for all layers at once; null goes back to the
  // engine of the global settings.
  g_engineOverride.store(engine);
}

ZnWebEngineView* ZnCGWord::webEngine() {
  if (ZnWebEngineView* engine = g_engineOverride.load())
    return engine;
  return ZnCGGlobalSetting::instance().WebEngineView();
}

// One lock for the whole process, because the page behind the engine is shared by the layers. Code
// needing both locks takes the layer's mutex first and this one second; the opposite order could
// deadlock.
QMutex& ZnCGWord::enginePostLock() {
  static QMutex lock;
  return lock;
}

// Goes along with the layer's picture and content requests, so that they name the page they were
// made for.
QString ZnCGWord::CgId() const {
  return PageId();
}

std::function<void(QImage)> ZnCGWord::pixmapAnswer(bool notify, const TextBoxFit& fit) {
  // Answers arrive on the GUI thread, where layers are deleted: a layer
  // removed while its page stays open must not receive them.
  QPointer<ZnCGWord> self(this);
  return [self, notify, fit](QImage image) {
    if (self)
      self->SetPixmap(std::move(image), notify, fit);
  };
}

std::function<void(const QString&)> ZnCGWord::contentAnswer(bool notify,
                                                            const TextBoxFit& fit) {
  // Guards against deletion as in pixmapAnswer. The generation adds a second test: an answer to a
  // request made before SetWord2 or restoreTextState put in a new text is dropped, or it would
  // overwrite that text with the older one.
  QPointer<ZnCGWord> self(this);
  // Callers such as sendTextStyleRequest and SetWord3 already hold this mutex, so it has to be a
  // recursive one.
  QMutexLocker lock(&mutex_);
  const quint64 generation = textGeneration_;
  return [self, notify, fit, generation](const QString& html) {
    if (self && self->isCurrentText(generation))
      self->ReceviceData(html, notify, fit);
  };
}

// Caller holds the mutex. Records the text, direction and spacing as they are now, so a setter
// that changes one of them has to call this before storing the new value. The reach is filled in
// later, by requestPicture.
TextBoxFit ZnCGWord::growingFit() const {
  TextBoxFit fit;
  fit.grow = true;
  fit.html = text_;
  fit.writingMode = int(direction_);
  fit.letterSpacing = letterSpacing_;
  return fit;
}

// Caller holds the mutex. Gives the largest size a growing box may take on its page. On a page
// 1920 wide, a horizontal box from 100 to 400 has 1820 across when left-aligned, 400 when
// right-aligned, and 500 when centred: twice the 250 from its centre to the nearer edge. Without a
// page as parent the size is invalid, meaning no reach is known.
QSize ZnCGWord::reachOnPage() {
  const auto* page = qobject_cast<const ZnCGImpl*>(parent());
  if (!page)
    return QSize();
  const QSize size = page->getCGResolution();
  const QRectF box = getNormalRect();
  // Lines widen away from the edge they are anchored to (see grownBox):
  // the room is what the page leaves on that side.
  double across = size.width() - box.left();
  if (direction_ == ZnCG_NS::TextHorizontal && (alignment_ & Qt::AlignRight))
    across = box.right();
  else if (direction_ == ZnCG_NS::TextHorizontal && (alignment_ & Qt::AlignHCenter))
    across = 2 * qMin(box.center().x(), size.width() - box.center().x());
  // Whole pixels inside the page; a box already past an edge has none.
  return QSize(qMax(1, int(std::floor(across))),
               qMax(1, int(std::floor(size.height() - box.top()))));
}

// Gives the box for a picture of the new size. For a box at x 100, 200 wide, growing to 260:
// right-aligned lines and columns move to x 40, so the right edge stays at 300; centred lines move
// to 70, so the centre stays at 200. A smaller picture makes the difference negative and moves the
// box the other way. Without grow the top left corner stays.
QRectF ZnCGWord::grownBox(const QRectF& box, const QSizeF& size, const TextBoxFit& fit) const {
  QPointF at = box.topLeft();
  const double wider = size.width() - box.width();
  // Columns grown to fit spread to the left, as in the in-place editor: the
  // right edge stays. Lines keep the edge their alignment holds them to.
  if (fit.grow && direction_ != ZnCG_NS::TextHorizontal)
    at.rx() -= wider;
  else if (fit.grow && (alignment_ & Qt::AlignRight))
    at.rx() -= wider;
  else if (fit.grow && (alignment_ & Qt::AlignHCenter))
    at.rx() -= wider / 2;
  return QRectF(at, size);
}

bool ZnCGWord::isCurrentText(quint64 generation) {
  QMutexLocker lock(&mutex_);
  return generation == textGeneration_;
}

// Types in neither this group nor the painted one just store a style change, but their pictures
// still come from the page through CreateShowImage.
bool ZnCGWord::isWebRendered() const {
  return ItemType() == ZnCG_NS::CSoureType_Text || ItemType() == ZnCG_NS::CSoureType_XData;
}

bool ZnCGWord::isPainterRendered() const {
  return ItemType() == ZnCG_NS::CSoureType_Timer || ItemType() == ZnCG_NS::CSoureType_Clock;
}

// ---- getters ----

QString ZnCGWord::GetWord() {
  QMutexLocker lock(&mutex_);
  return text_;
}

QFont ZnCGWord::GetFont() {
  QMutexLocker lock(&mutex_);
  return font_;
}

QString ZnCGWord::GetFontName() {
  QMutexLocker lock(&mutex_);
  return font_.family();
}

int ZnCGWord::GetBondSize() {
  QMutexLocker lock(&mutex_);
  return font_.pointSize();
}

bool ZnCGWord::GetBold() {
  QMutexLocker lock(&mutex_);
  return font_.bold();
}

bool ZnCGWord::GetItalic() {
  QMutexLocker lock(&mutex_);
  return font_.italic();
}

bool ZnCGWord::GetUnderLine() {
  QMutexLocker lock(&mutex_);
  return font_.underline();
}

QColor ZnCGWord::GetColor() {
  QMutexLocker lock(&mutex_);
  return textColour_;
}

QFlags<Qt::AlignmentFlag> ZnCGWord::GetAlignment() {
  QMutexLocker lock(&mutex_);
  return alignment_;
}

// The font keeps spacing in 1/64 px steps; the field is exact.
double ZnCGWord::GetLetterSpacing() {
  QMutexLocker lock(&mutex_);
  return letterSpacing_;
}

ZnCG_NS::TextDirection ZnCGWord::GetTextDirection() {
  QMutexLocker lock(&mutex_);
  return direction_;
}

bool ZnCGWord::getShadowEnable() {
  QMutexLocker lock(&mutex_);
  return shadowEnabled_;
}

bool ZnCGWord::getOutLinedEnable() {
  QMutexLocker lock(&mutex_);
  return outlineEnabled_;
}

bool ZnCGWord::getOutLineType() {
  QMutexLocker lock(&mutex_);
  return outlineBehind_;
}

QColor ZnCGWord::getShadowColor() {
  QMutexLocker lock(&mutex_);
  return shadowColour_;
}

QColor ZnCGWord::getOutLineColor() {
  QMutexLocker lock(&mutex_);
  return outlineColour_;
}

double ZnCGWord::getShadowX() {
  QMutexLocker lock(&mutex_);
  // Rounded for display; the field and the stored form keep the exact value.
  return roundTwo(shadowX_);
}

double ZnCGWord::getShadowY() {
  QMutexLocker lock(&mutex_);
  return roundTwo(shadowY_);
}

double ZnCGWord::getOutLineBord() {
  QMutexLocker lock(&mutex_);
  return roundTwo(outlineWidth_);
}

// ---- re-rendering setters ----

void ZnCGWord::SetAlignment(QFlags<Qt::AlignmentFlag> alignment) {
  {
    // The block lets the mutex go before CreateShowImage, so that when a picture is painted or
    // installed at once, the change is reported with the mutex free.
    QMutexLocker lock(&mutex_);
    if (alignment == alignment_)
      return;
    alignment_ = alignment;
  }
  // Alignment is a setting of the page and not of the HTML, so a new picture is enough and no text
  // has to be read back.
  CreateShowImage(true, {});
}

void ZnCGWord::SetTextDirection(ZnCG_NS::TextDirection direction) {
  TextBoxFit fit;
  {
    QMutexLocker lock(&mutex_);
    if (direction == direction_)
      return;
    // Before the new direction is stored: the fit must describe the layout the text had until now.
    fit = growingFit();
    direction_ = direction;
  }
  CreateShowImage(true, fit);
}

void ZnCGWord::SetLetterSpacing(double px) {
  // NaN and infinity have no form in JSON, so they must not reach a field that is saved.
  if (!std::isfinite(px))
    return;
  TextBoxFit fit;
  {
    QMutexLocker lock(&mutex_);
    if (relativelyEqual(px, letterSpacing_))
      return;
    fit = growingFit();
    // Kept twice: the field is what the page and the stored form get, the font is what the painter
    // uses.
    letterSpacing_ = px;
    font_.setLetterSpacing(QFont::AbsoluteSpacing, px);
    if (ZnWebEngineView* engine = webEngine())
      engine->setContent(text_);
  }
  CreateShowImage(true, fit);
}

// ---- style setters ----

// Caller holds the mutex. The page's content is shared by every layer, so
// the content, the command and the read-back go out as one run. The box
// grows with the restyled text: a larger size must never cut it off.
void ZnCGWord::sendTextStyleRequest(const std::function<void(ZnWebEngineView&)>& command) {
  ZnWebEngineView* engine = webEngine();
  if (!engine)
    return;
  const QString id = CgId();
  QMutexLocker post(&enginePostLock());
  engine->setContent(text_);
  command(*engine);
  // The answer reaches ReceviceData, which stores the restyled HTML and asks for the picture.
  // Until then text_ holds the old markup. The fit is taken from that old markup, the text the
  // present box belongs to.
  engine->getContent(contentAnswer(true, growingFit()), id);
}

// A style value changed: text and data layers restyle their HTML through the
// page (the picture follows the answer); clocks and timers paint at once,
// after the mutex is let go.
void ZnCGWord::changeStyle(const std::function<bool()>& unchanged,
                           const std::function<void()>& store,
                           const std::function<void(ZnWebEngineView&)>& command) {
  {
    // The test, the store and the request share one hold of the mutex, so the callbacks may use
    // the fields directly and commands go out in the order in which the values were stored.
    QMutexLocker lock(&mutex_);
    // Setting the same value again must cost no round trip to the page and no repaint.
    if (unchanged())
      return;
    store();
    if (isWebRendered())
      sendTextStyleRequest(command);
  }
  if (isPainterRendered())
    CreateShowImage(true, {});
}

// The shadow and stroke commands carry all four values as stored after the
// change; they read them while the run is posted, under the mutex.
void ZnCGWord::sendShadow(ZnWebEngineView& e) {
  // The enabled flag travels with the values, so switching the shadow off is the same command as
  // changing it.
  e.setTextShadow(shadowX_, shadowY_, shadowColour_.name(), shadowEnabled_);
}

void ZnCGWord::sendStroke(ZnWebEngineView& e) {
  e.setTextStroke(outlineWidth_, outlineColour_.name(), outlineEnabled_, outlineBehind_);
}

void ZnCGWord::SetBold(bool on) {
  changeStyle([&] { return on == font_.bold(); }, [&] { font_.setBold(on); },
              [on](ZnWebEngineView& e) { e.setBold(on); });
}

void ZnCGWord::SetItalic(bool on) {
  changeStyle([&] { return on == font_.italic(); }, [&] { font_.setItalic(on); },
              [on](ZnWebEngineView& e) { e.setItalic(on); });
}

void ZnCGWord::SetUnderLine(bool on) {
  changeStyle([&] { return on == font_.underline(); }, [&] { font_.setUnderline(on); },
              [on](ZnWebEngineView& e) { e.setUnderLine(on); });
}

void ZnCGWord::SetBondSize(int pointSize) {
  // The font ignores sizes of 0 or less; so does the layer.
  if (pointSize <= 0)
    return;
  // For text layers the size goes into the HTML through the page; for painted ones
  // CreateShowImage2 reads it from the font.
  changeStyle([&] { return pointSize == font_.pointSize(); },
              [&] { font_.setPointSize(pointSize); },
              [pointSize](ZnWebEngineView& e) { e.setBondSize(double(pointSize)); });
}

void ZnCGWord::SetColor(QColor colour) {
  changeStyle([&] { return colour == textColour_; }, [&] { textColour_ = colour; },
              [colour](ZnWebEngineView& e) { e.setColor(colour); });
}

void ZnCGWord::SetFontName(QString family) {
  changeStyle([&] { return family == font_.family(); }, [&] { font_.setFamily(family); },
              [family](ZnWebEngineView& e) { e.setFontName(family); });
}

void ZnCGWord::setShadowEnable(bool on) {
  changeStyle([&] { return on == shadowEnabled_; }, [&] { shadowEnabled_ = on; },
              [this](ZnWebEngineView& e) { sendShadow(e); });
}

void ZnCGWord::setShadowX(double x) {
  if (!std::isfinite(x))
    return;
  changeStyle([&] { return sameTwoDecimals(shadowX_, x); }, [&] { shadowX_ = x; },
              [this](ZnWebEngineView& e) { sendShadow(e); });
}

void ZnCGWord::setShadowY(double y) {
  if (!std::isfinite(y))
    return;
  changeStyle([&] { return sameTwoDecimals(shadowY_, y); }, [&] { shadowY_ = y; },
              [this](ZnWebEngineView& e) { sendShadow(e); });
}

void ZnCGWord::setShadowColor(QColor colour) {
  changeStyle([&] { return colour == shadowColour_; }, [&] { shadowColour_ = colour; },
              [this](ZnWebEngineView& e) { sendShadow(e); });
}

void ZnCGWord::setOutLinedEnable(bool on) {
  changeStyle([&] { return on == outlineEnabled_; }, [&] { outlineEnabled_ = on; },
              [this](ZnWebEngineView& e) { sendStroke(e); });
}

void ZnCGWord::setOutLineType(bool behind) {
  changeStyle([&] { return behind == outlineBehind_; }, [&] { outlineBehind_ = behind; },
              [this](ZnWebEngineView& e) { sendStroke(e); });
}

void ZnCGWord::setOutLineBord(double width) {
  if (!std::isfinite(width))
    return;
  changeStyle([&] { return sameTwoDecimals(outlineWidth_, width); }, [&] { outlineWidth_ = width; },
              [this](ZnWebEngineView& e) { sendStroke(e); });
}

void ZnCGWord::setOutLineColor(QColor colour) {
  changeStyle([&] { return colour == outlineColour_; }, [&] { outlineColour_ = colour; },
              [this](ZnWebEngineView& e) { sendStroke(e); });
}

// ---- text setters ----

bool ZnCGWord::SetWord(const QString& text, bool notify) {
  {
    QMutexLocker lock(&mutex_);
    text_ = text;
  }
  // For a page-rendered layer true means only that the request was passed on, since the picture
  // comes later. A painted layer returns false when its text or font is too large to paint.
  return CreateShowImage(notify, {});
}

// Caller holds the mutex.
void ZnCGWord::postRenderSettings(ZnWebEngineView& engine) {
  engine.setAlignment(alignment_);
  engine.setTextDirection(int(direction_));
  engine.setLetterSpacing(letterSpacing_);
}

// Caller holds the mutex. Alignment, direction and spacing are not part of
// the HTML, so they go out with every picture request.
void ZnCGWord::requestPicture(const QString& html, const QSize& size, bool notify,
                              TextBoxFit fit) {
  // Without an engine nothing is counted as pending, so RefreshTextureByLock is not left waiting
  // for an answer that cannot come.
  ZnWebEngineView* engine = webEngine();
  if (!engine)
    return;
  // Worked out at the time of the request, because the box may have moved since the fit was made.
  if (fit.grow)
    fit.reach = reachOnPage();
  const QString id = CgId();
  // The count and the time let RefreshTextureByLock tell a picture still on its way from one it
  // should ask for again. SetPixmap takes the count down.
  ++pendingRenders_;
  lastRequestMs_ = nowMs();
  // Settings and request form one run: another layer's alignment or direction slipping in between
  // would be drawn into this picture.
  QMutexLocker post(&enginePostLock());
  postRenderSettings(*engine);
  engine->getPixmapBySize(html, size, pixmapAnswer(notify, fit), id, fit);
}

// For HTML that is already styled: it is stored as it is, with no read-back, and drawn at the size
// the caller gives.
bool ZnCGWord::SetWord2(const QString& html, QSize size) {
  QMutexLocker lock(&mutex_);
  text_ = html;
  // Content answers still under way belong to the text just replaced; raising the generation makes
  // them fall away.
  ++textGeneration_;
  requestPicture(html, size, true);
  return true;
}

// Copies text, style, size and position under one hold of the mutex, so they belong together.
// restoreTextState puts such a copy back.
ZnCGWord::TextState ZnCGWord::textState() {
  QMutexLocker lock(&mutex_);
  TextState state;
  state.html = text_;
  state.size = GetNormalSize().toSize();
  state.pos = GetNormalPos();
  state.family = font_.family();
  state.pointSize = font_.pointSize();
  state.bold = font_.bold();
  state.italic = font_.italic();
  state.underline = font_.underline();
  state.colour = textColour_;
  state.alignment = alignment_;
  state.direction = direction_;
  return state;
}

void ZnCGWord::restoreTextState(const TextState& state) {
  // Before the lock: the move is reported at once.
  setNormalPos(state.pos);
  QMutexLocker lock(&mutex_);
  text_ = state.html;
  // As in SetWord2, a late answer must not undo the text just restored.
  ++textGeneration_;
  font_.setFamily(state.family);
  // A font set in pixels reports a point size of -1, which must not be put back.
  if (state.pointSize > 0)
    font_.setPointSize(state.pointSize);
  font_.setBold(state.bold);
  font_.setItalic(state.italic);
  font_.setUnderline(state.underline);
  textColour_ = state.colour;
  alignment_ = state.alignment;
  direction_ = state.direction;
  // The saved size is only asked for here; the box itself changes when SetPixmap receives the
  // picture.
  requestPicture(text_, state.size, true);
}

// Draws the same text again for another size. The box then follows the size of the picture that
// comes back, which need not be the one asked for.
void ZnCGWord::setSizeHint(QSize size) {
  QMutexLocker lock(&mutex_);
  requestPicture(text_, size, true);
}

// Lets the page turn plain text into styled HTML: it gets the bare text, BeginEdit applies the
// layer's style, and the content is read back. text_ keeps its old value until the answer arrives,
// and without an engine nothing changes.
void ZnCGWord::SetWord3(const QString& plainText) {
  QMutexLocker lock(&mutex_);
  ZnWebEngineView* engine = webEngine();
  if (!engine)
    return;
  const QString id = CgId();
  // Held across all three steps, as BeginEdit expects; otherwise another layer could replace the
  // content before it is read.
  QMutexLocker post(&enginePostLock());
  engine->setPlainText(plainText);
  BeginEdit();
  engine->getContent(contentAnswer(true), id);
}

// Caller holds the mutex and the post lock.
bool ZnCGWord::BeginEdit() {
  ZnWebEngineView* engine = webEngine();
  if (!engine)
    return true;
  postRenderSettings(*engine);
  engine->setBondSize(double(font_.pointSize()));
  engine->setColor(textColour_);
  // Bold, italic, underline, shadow and outline are sent only when they are on; size, colour and
  // font name always go out.
  if (font_.underline())
    engine->setUnderLine(true);
  if (font_.bold())
    engine->setBold(true);
  if (font_.italic())
    engine->setItalic(true);
  engine->setFontName(font_.family());
  if (shadowEnabled_)
    engine->setTextShadow(shadowX_, shadowY_, shadowColour_.name(), true);
  if (outlineEnabled_)
    engine->setTextStroke(outlineWidth_, outlineColour_.name(), true, outlineBehind_);
  return true;
}

void ZnCGWord::SetWordImage(QImage image) {
  {
    QMutexLocker lock(&mutex_);
    // While this is set CreateShowImage shows it in place of the text, whatever style changes
    // follow.
    storedImage_ = image;
  }
  // Cleared: the text shows again (a null picture would be ignored and leave
  // the old one up).
  if (image.isNull()) {
    CreateShowImage(false, {});
    return;
  }
  SetPixmap(image, false);
}

// Data that is not a readable PNG gives a null image.
QImage ZnCGWord::Base64ToImage(const QByteArray& data) {
  return QImage::fromData(QByteArray::fromBase64(data), "PNG");
}

// ---- rendering ----

bool ZnCGWord::CreateShowImage(bool notify, const TextBoxFit& fit) {
  QImage stored;
  {
    // Copied out so that SetPixmap, which takes the mutex itself and reports the change, is called
    // with it free.
    QMutexLocker lock(&mutex_);
    stored = storedImage_;
  }
  if (!stored.isNull()) {
    SetPixmap(stored.copy(), false);
    return true;
  }
  if (isPainterRendered())
    return CreateShowImage2(notify);

  QMutexLocker lock(&mutex_);
  QSize size = GetNormalSize().toSize();
  // A layer that has no width yet gets the default size, and its box is then set from the answer.
  if (size.width() == 0)
    size = QSize(kDefaultRenderWidth, kDefaultRenderHeight);
  requestPicture(text_, size, notify, fit);
  return true;
}

void ZnCGWord::SetPixmap(QImage image, bool notify, const TextBoxFit& fit) {
  {
    QMutexLocker lock(&mutex_);
    // Stored pictures come through here without a request, so the count must be kept from going
    // below zero.
    if (pendingRenders_ > 0)
      --pendingRenders_;
    // A malformed answer counts as answered but changes nothing: keeping the
    // previous picture keeps the layer's geometry for the next save.
    if (image.isNull())
      return;
    // A usable picture arrived, so a later loss of it may be followed by a full set of new
    // attempts.
    autoRenders_ = 0;
    // The format in which the fill below means fully transparent white.
    layerImage_ = image.convertToFormat(QImage::Format_ARGB32);
    // A previewing data layer shows nothing of its own: its rows are drawn.
    if (getPreviewStatus() != ZnCG_NS::PreviewOff && ItemType() == ZnCG_NS::CSoureType_XData)
      layerImage_.fill(0x00ffffffu);
    const QSize size = layerImage_.size();
    // The texture is rebuilt only for a new size, and before the write further down, so that the
    // pixels go into a texture that fits them.
    if (size != getTextureSize())
      ResetTexture(size, false);
    const QRectF box = getNormalRect();
    // The relative comparison keeps rounding noise in a fractional box from counting as a new
    // size.
    if (!sameSize(QSizeF(size), box.size()))
      setNormalRect(grownBox(box, QSizeF(size), fit), false);
    WriteTexture(layerImage_);
  }
  // After the block, so whoever reacts to the change can use the layer with the mutex free.
  // Without notify it still reports, at the level that stands for no update.
  emitDataChanged(notify ? kLevelContentAndSize : ZnCG_NS::CG_Update_None);
}

void ZnCGWord::ReceviceData(const QString& html, bool notify, const TextBoxFit& fit) {
  {
    QMutexLocker lock(&mutex_);
    // A failed page script answers with nothing: that never replaces a text.
    if (html.isEmpty() && !text_.isEmpty())
      return;
    text_ = html;
  }
  // The fit from the style request is passed on, which lets the box grow with the restyled text.
  CreateShowImage(notify, fit);
}

// Swaps rows and columns, so that each output line holds the characters standing at one position
// of the input lines. "AB" over "C" becomes "AC" over "B ". Text made up of nothing but line
// breaks gives an empty string.
QString ZnCGWord::VerticalForm(const QString& text) {
  if (text.isEmpty())
    return text;
  QStringList lines = text.split(QLatin1Char('\n'));
  int columns = 0;
  // The longest line sets the number of columns; shorter ones are padded with spaces, or
  // line.at(c) would read past their end.
  for (const QString& line : qAsConst(lines))
    columns = qMax(columns, line.size());
  for (QString& line : lines)
    line = line.leftJustified(columns, QLatin1Char(' '));
  QStringList out;
  out.reserve(columns);
  for (int c = 0; c < columns; ++c) {
    QString column;
    column.reserve(lines.size());
    for (const QString& line : qAsConst(lines))
      column += line.at(c);
    out << column;
  }
  return out.join(QLatin1Char('\n'));
}

namespace {

void drawLines(QImage& target, const QStringList& lines, const QFont& font, int lineHeight,
               int flags, const LinePass& pass, const QColor& outlineColour, double outlineWidth,
               bool outlineBehind) {
  QPainter painter(&target);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(font);
  painter.setPen(pass.colour);
  painter.setCompositionMode(pass.mode);
  const QFontMetrics metrics(font);
  // A strip as wide as the picture and one line high. The flags align the text inside it, and it
  // moves down by one line height after each line.
  QRect rect(0, 0, target.width(), lineHeight);
  for (const QString& line : lines) {
    // Receives where the text really landed after alignment. The outline has to start there, and
    // adding the ascent to its top gives the baseline that addText expects.
    QRect taken;
    painter.drawText(rect, flags, line, &taken);
    if (pass.outline) {
      QPainterPath path;
      path.addText(QPointF(taken.x(), taken.y() + metrics.ascent()), font, line);
      const QPainter::CompositionMode previous = painter.compositionMode();
      // Drawn behind, the stroke shows only outside the glyphs; drawn atop, it colours only pixels
      // the text has already covered, so it stays inside them.
      painter.setCompositionMode(outlineBehind ? QPainter::CompositionMode_DestinationOver
                                               : QPainter::CompositionMode_SourceAtop);
      // A stroke is centred on the glyph's edge and one half of it does not show, so the pen is
      // twice the width: an outline of 3 needs a pen of 6.
      painter.strokePath(path, QPen(outlineColour, outlineWidth * 2));
      // The next line's text must be drawn in the mode of the pass again, not in that of the
      // outline.
      painter.setCompositionMode(previous);
    }
    rect.translate(0, lineHeight);
  }
}

}  // namespace

// Paints clocks and timers at once: measures the lines, draws them into a new picture just large
// enough and writes it to the texture. On false the previous picture and texture stay untouched.
bool ZnCGWord::CreateShowImage2(bool notify) {
  int level = ZnCG_NS::CG_Update_Content;
  {
    QMutexLocker lock(&mutex_);
    // A font this large could only give a refused picture; a damaged file
    // may ask for one.
    const qint64 pixelSize = qint64(font_.pointSize()) * kPainterDpi / kPointsPerInch;
    if (pixelSize >= kMaxPainterSide)
      return false;
    // On a copy, because setting a pixel size makes a QFont forget its point size, and that would
    // then be saved as -1.
    QFont font = font_;
    font.setPixelSize(int(qMax<qint64>(1, pixelSize)));
    const QFontMetrics metrics(font);
    const int flags = int(alignment_) | Qt::AlignVCenter;

    // Upright text is swapped into rows first, so the code below draws both directions in the same
    // way.
    QStringList lines = (direction_ != ZnCG_NS::TextHorizontal ? VerticalForm(text_) : text_)
                            .split(QLatin1Char('\n'));
    int width = 0;
    int lineHeight = metrics.lineSpacing();
    for (QString& line : lines) {
      line += QLatin1Char(' ');
      const QSize measured = metrics.size(flags, line);
      width = qMax(width, measured.width());
      // All lines share the height of the tallest one, which keeps their spacing even.
      lineHeight = qMax(lineHeight, measured.height());
    }
    // In 64 bits, so a very large number of lines meets the limit below and does not wrap around
    // to a small height.
    const qint64 height = qint64(metrics.leading()) + qint64(lines.size()) * lineHeight;
    if (width >= kMaxPainterSide || height >= kMaxPainterSide || width <= 0 || height <= 0)
      return false;

    QImage image(width, int(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    const bool outline = outlineEnabled_;
    if (shadowEnabled_) {
      // The shadow gets a picture of its own, laid under the finished text at its offset. If it
      // were drawn first into the same picture, an outline atop would colour the shadow too, and
      // one behind would slip beneath it. The offset does not affect the picture's size.
      QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
      shadow.fill(0);
      drawLines(shadow, lines, font, lineHeight, flags,
                {shadowColour_, false, QPainter::CompositionMode_SourceOver}, outlineColour_,
                outlineWidth_, outlineBehind_);
      drawLines(image, lines, font, lineHeight, flags,
                {textColour_, outline, QPainter::CompositionMode_SourceOver}, outlineColour_,
                outlineWidth_, outlineBehind_);
      QPainter painter(&image);
      painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
      painter.drawImage(QPointF(shadowX_, shadowY_), shadow);
    } else {
      drawLines(image, lines, font, lineHeight, flags,
                {textColour_, outline, QPainter::CompositionMode_Source}, outlineColour_,
                outlineWidth_, outlineBehind_);
    }
    layerImage_ = image;

    // A clock ticking at an unchanged size reports a content change only; the texture and the box
    // are left as they are.
    if (image.size() != getTextureSize()) {
      level = kLevelContentAndSize;
      ResetTexture(image.size(), false);
      SetNormalSize(QSizeF(image.size()), false);
    }
    WriteTexture(image.convertToFormat(QImage::Format_ARGB32));
  }
  emitDataChanged(notify ? level : ZnCG_NS::CG_Update_None);
  return true;
}

// Asks for a picture when the layer has none, for instance after loading, where JsonToObjectImpl
// asks for none except for old text.
bool ZnCGWord::RefreshTextureByLock(qint64 layerMs) {
  Q_UNUSED(layerMs);
  if (!layerImage_.isNull())
    return true;
  // A page that never answers, or answers with nothing usable, is asked a few
  // times, never once a frame.
  if (autoRenders_ >= kMaxAutoRenders)
    return true;
  // A request is under way and still has time to be answered. Past the timeout it counts as lost
  // and another is made.
  if (pendingRenders_ > 0 && nowMs() - lastRequestMs_ < kAnswerTimeoutMs)
    return true;
  // Counted before the call, because a stored picture is installed during it and sets the count
  // back to zero.
  ++autoRenders_;
  CreateShowImage(true, {});
  // A stored picture is installed at once and drawn in this frame.
  return !layerImage_.isNull();
}

void ZnCGWord::ResetStatusImpl(bool previewing) {
  Q_UNUSED(previewing);
}

// ---- stored form ----

QJsonObject ZnCGWord::ObjectToJsonImpl() {
  // The keys are the file format, and JsonToObjectImpl reads the same names, so a renamed key
  // loses that value in files already saved. Some do not match their content: "changeworld", for
  // one, holds the underline.
  QMutexLocker lock(&mutex_);
  QJsonObject o;
  // Its presence is what tells JsonToObjectImpl that the text is already styled and adaptOldText
  // must not run.
  o.insert(QStringLiteral("version"), version_);
  o.insert(QStringLiteral("colour"), textColour_.name());
  o.insert(QStringLiteral("zt"), font_.family());
  o.insert(QStringLiteral("jc"), font_.bold());
  o.insert(QStringLiteral("xt"), font_.italic());
  o.insert(QStringLiteral("changeworld"), font_.underline());
  o.insert(QStringLiteral("bondsize"), font_.pointSize());
  o.insert(QStringLiteral("alignment"), int(alignment_));
  o.insert(QStringLiteral("text_direction"), int(direction_));
  o.insert(QStringLiteral("bshadow"), shadowEnabled_);
  o.insert(QStringLiteral("shadowx"), shadowX_);
  o.insert(QStringLiteral("shadowy"), shadowY_);
  o.insert(QStringLiteral("shadowcolor"), shadowColour_.name());
  o.insert(QStringLiteral("boutline"), outlineEnabled_);
  o.insert(QStringLiteral("boutin"), outlineBehind_);
  o.insert(QStringLiteral("outlinebord"), outlineWidth_);
  o.insert(QStringLiteral("outlinecolor"), outlineColour_.name());
  o.insert(QStringLiteral("letter_spacing"), letterSpacing_);
  o.insert(QStringLiteral("Word"), text_);
  if (!layerImage_.isNull())
    o.insert(QStringLiteral("raw_image"), ImageToLatin1(layerImage_));
  if (!storedImage_.isNull())
    o.insert(QStringLiteral("easy_sub_word_image"), ImageToLatin1(storedImage_));
  return o;
}

void ZnCGWord::JsonToObjectImpl(const QJsonObject& o) {
  {
    QMutexLocker lock(&mutex_);
    textColour_ = colourFrom(o, "colour");
    font_.setFamily(o.value(QStringLiteral("zt")).toString());
    font_.setBold(o.value(QStringLiteral("jc")).toBool());
    font_.setItalic(o.value(QStringLiteral("xt")).toBool());
    font_.setUnderline(o.value(QStringLiteral("changeworld")).toBool());
    // A missing, zero or negative size leaves the present one in place, since the font would
    // refuse it.
    const int pointSize = o.value(QStringLiteral("bondsize")).toInt();
    if (pointSize > 0)
      font_.setPointSize(pointSize);
    alignment_ = Qt::Alignment(o.value(QStringLiteral("alignment")).toInt());
    text_ = o.value(QStringLiteral("Word")).toString();
    // An unknown direction in the file writes across.
    direction_ = ZnCG_NS::EnumOr(o.value(QStringLiteral("text_direction")).toInt(),
                                 ZnCG_NS::TextHorizontal, ZnCG_NS::TextVertical2,
                                 ZnCG_NS::TextHorizontal);
    shadowEnabled_ = o.value(QStringLiteral("bshadow")).toBool();
    shadowX_ = o.value(QStringLiteral("shadowx")).toDouble();
    shadowY_ = o.value(QStringLiteral("shadowy")).toDouble();
    shadowColour_ = colourFrom(o, "shadowcolor");
    outlineEnabled_ = o.value(QStringLiteral("boutline")).toBool();
    outlineBehind_ = o.value(QStringLiteral("boutin")).toBool();
    outlineWidth_ = o.value(QStringLiteral("outlinebord")).toDouble();
    outlineColour_ = colourFrom(o, "outlinecolor");
    // A missing key reads as 0, which is no extra spacing.
    letterSpacing_ = o.value(QStringLiteral("letter_spacing")).toDouble();
    if (!std::isfinite(letterSpacing_))
      letterSpacing_ = 0.0;
    // The painter takes its spacing from the font, so the font has to follow the field.
    font_.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing_);
  }
  // Reached with the mutex released and all style values loaded, because adaptOldText sends those
  // values to the page.
  if (!o.contains(QStringLiteral("word_image")) && !o.contains(QStringLiteral("version")))
    adaptOldText();
  // Without the key, a picture the layer already holds stays. With it, a picture that cannot be
  // decoded is stored as null, and CreateShowImage goes back to the text.
  if (o.contains(QStringLiteral("easy_sub_word_image"))) {
    ZnCG_NS::MediaFault fault;
    const QImage stored = ImageFromLatin1(o.value(QStringLiteral("easy_sub_word_image")).toString(),
                                          PictureLimit::Of(D3dExDevice()), &fault.status);
    // Only a refused picture is news: the text shows in its place.
    if (fault.status == ZnCG_NS::MediaTooLarge)
      SetMediaFault(fault);
    // Taken only now, so that other threads do not wait for the decoding.
    QMutexLocker lock(&mutex_);
    storedImage_ = stored;
  }
}

// A text saved before the stored form had a version is plain markup without
// the layer's style: the page restyles it and the answer is stored.
void ZnCGWord::adaptOldText() {
  // Painted layers keep no HTML, so there is nothing for the page to restyle.
  if (!isWebRendered())
    return;
  ZnWebEngineView* engine = webEngine();
  if (!engine)
    return;
  QMutexLocker lock(&mutex_);
  const QString id = CgId();
  // Content, styling and read-back must stay one run, as in sendTextStyleRequest.
  QMutexLocker post(&enginePostLock());
  engine->setContent(text_);
  engine->setColor(textColour_);
  engine->setFontName(font_.family());
  if (font_.bold())
    engine->setBold(true);
  if (font_.italic())
    engine->setItalic(true);
  if (font_.underline())
    engine->setUnderLine(true);
  engine->setBondSize(double(font_.pointSize()));
  engine->setAlignment(alignment_);
  engine->setTextShadow(shadowX_, shadowY_, shadowColour_.name(), shadowEnabled_);
  engine->setTextStroke(outlineWidth_, outlineColour_.name(), outlineEnabled_, outlineBehind_);
  // The answer replaces text_ with the styled HTML and brings up the first picture; if none comes,
  // the old markup stays as loaded.
  engine->getContent(contentAnswer(true), id);
}
