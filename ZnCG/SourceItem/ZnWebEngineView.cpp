/*
 * Drives one hidden web page by turning C++ calls into script calls and bringing the answers back
 * as text, lists or images. A public call emits a queued signal, and the matching slot later
 * builds the script and runs it on the engine's thread. Requests with answers travel as heap
 * objects held in a locked set until their slot takes them over. An answer is passed on only while
 * the engine lives and the id it was asked for is still open. initPage() must have made the page
 * first, since calls that find none are dropped, not kept for later.
 */
#include "ZnWebEngineView.h"

#include "ZnBridge.h"
#include "ZnPageScript.h"

#include <platform/AppDir.h>

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

const QString kPagePath = QStringLiteral("ZnCGImageEngine/index.html");

// Switches reach the page as the digits 1 and 0, not as true and false.
QString flag(bool on) {
  return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Two significant digits, not two decimals: 2.54 becomes '2.5px', quoted because the unit makes it
// a string.
QString spacingText(double spacing) {
  return ZnPageScript::text(QString::number(spacing, 'g', 2) + QStringLiteral("px"));
}

}  // namespace

ZnWebEngineView::ZnWebEngineView(QObject* parent)
    : QObject(parent), view_(new QWebEngineView()), channel_(new QWebChannel(this)) {
  // Queued signals copy their arguments through the meta-type system, so these types must be
  // registered under the names the signals use before the first one is emitted.
  qRegisterMetaType<Qt::Alignment>("Qt::Alignment");
  qRegisterMetaType<StImageParam*>("StImageParam*");
  // Page scripts find the object under this name. The channel outlives a single page, so a page
  // made by reInitialize() needs no new registration.
  channel_->registerObject(QStringLiteral("bridge"), ZnBridge::instance());
  connect(ZnBridge::instance(), &ZnBridge::SignalXdataHeaders, this,
          &ZnWebEngineView::SignalXdataHeaders);
  connectRequests();
  // The browser profile is released with the application, before this
  // engine (made earlier) is: its page goes when the event loop ends.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
          &ZnWebEngineView::releasePage);
}

// Clearing the pointer makes hasPage() false, so requests still queued are taken and freed by
// their slots without a script call. A second call finds null and does nothing.
void ZnWebEngineView::releasePage() {
  QMutexLocker lock(&requestLock_);
  delete page_;
  page_ = nullptr;
}

ZnWebEngineView::~ZnWebEngineView() {
  // Requests still queued go with the engine; their calls are dropped with it.
  for (StImageParam* param : posted_)
    delete param;
  // Deferred deletions run in the order they are posted: the page, then the view, then the
  // channel.
  if (page_)
    page_->deleteLater();
  view_->deleteLater();
  // The page still refers to the channel until it is gone: delete it after.
  channel_->setParent(nullptr);
  channel_->deleteLater();
}

void ZnWebEngineView::connectRequests() {
  // Queued even when the caller is on the engine's thread, so no request runs inside the call that
  // makes it. All go to one receiver, which handles them in the order they were posted; content,
  // style command and read-back depend on that.
  const auto q = Qt::QueuedConnection;
  connect(this, &ZnWebEngineView::SignalSetContent, this, &ZnWebEngineView::SlotSetContent, q);
  connect(this, &ZnWebEngineView::SignalSetPlainText, this, &ZnWebEngineView::SlotSetPlainText, q);
  connect(this, &ZnWebEngineView::SignalAddtext, this, &ZnWebEngineView::SlotAddtext, q);
  connect(this, &ZnWebEngineView::SignalAddPixmap, this, &ZnWebEngineView::SlotAddPixmap, q);
  connect(this, &ZnWebEngineView::SignalSetAlignment, this, &ZnWebEngineView::SlotSetAlignment, q);
  connect(this, &ZnWebEngineView::SignalSetTextDirection, this,
          &ZnWebEngineView::SlotSetTextDirection, q);
  connect(this, &ZnWebEngineView::SignalSetBold, this, &ZnWebEngineView::SlotSetBold, q);
  connect(this, &ZnWebEngineView::SignalSetItalic, this, &ZnWebEngineView::SlotSetItalic, q);
  connect(this, &ZnWebEngineView::SignalSetUnderLine, this, &ZnWebEngineView::SlotSetUnderLine, q);
  connect(this, &ZnWebEngineView::SignalSetColor, this, &ZnWebEngineView::SlotSetColor, q);
  connect(this, &ZnWebEngineView::SignalSetBondSize, this, &ZnWebEngineView::SlotSetBondSize, q);
  connect(this, &ZnWebEngineView::SignalSetFontName, this, &ZnWebEngineView::SlotSetFontName, q);
  connect(this, &ZnWebEngineView::SignalSetLetterSpacing, this,
          &ZnWebEngineView::SlotSetLetterSpacing, q);
  connect(this, &ZnWebEngineView::SignalSetTextShadow, this, &ZnWebEngineView::SlotSetTextShadow,
          q);
  connect(this, &ZnWebEngineView::SignalSetTextStroke, this, &ZnWebEngineView::SlotSetTextStroke,
          q);
  connect(this, &ZnWebEngineView::SignalGetContent, this, &ZnWebEngineView::SlotGetContent, q);
  connect(this, &ZnWebEngineView::SignalGetHeaders, this, &ZnWebEngineView::SlotGetHeaders, q);
  connect(this, &ZnWebEngineView::SignalGetPixmap2, this, &ZnWebEngineView::SlotGetPixmap2, q);
  connect(this, &ZnWebEngineView::SignalGetPixmap, this, &ZnWebEngineView::SlotGetPixmap, q);
}

// ---- page life ----

void ZnWebEngineView::initPage() {
  // A page already made is kept, so repeated calls do not load it again.
  if (page_)
    return;
  // Made without a parent: releasePage(), reInitialize() or the destructor deletes it.
  page_ = new QWebEnginePage();
  view_->setPage(page_);
  // Set before the load starts, so that the page's own scripts can reach the channel as they run.
  page_->setWebChannel(channel_);
  connect(page_, &QWebEnginePage::loadFinished, this, &ZnWebEngineView::SlotloadFinished);
  page_->load(QUrl(QStringLiteral("file:///%1/%2").arg(ZnPlatform::AppDir(), kPagePath)));
}

// Swaps the page for a fresh one. Open ids stay, and requests not yet taken by their slots will
// run on the new page.
void ZnWebEngineView::reInitialize() {
  {
    QMutexLocker lock(&requestLock_);
    delete page_;
    page_ = nullptr;
  }
  // The pointer must be null by now, or initPage() would return without making a page.
  initPage();
}

void ZnWebEngineView::SlotloadFinished(bool ok) {
  Q_UNUSED(ok);
}

void ZnWebEngineView::addCgId(const QString& cgId) {
  QMutexLocker lock(&idLock_);
  // Repeats are kept: an id added twice stays open after one removal and closes with the second.
  openPages_.append(cgId);
}

// Takes out one entry only; false when the id was not open.
bool ZnWebEngineView::removeCgId(const QString& cgId) {
  QMutexLocker lock(&idLock_);
  return openPages_.removeOne(cgId);
}

// Asked when an answer arrives, not when the request is made, so a page closed in between gets
// nothing.
bool ZnWebEngineView::isOpen(const QString& cgId) const {
  QMutexLocker lock(&idLock_);
  return openPages_.contains(cgId);
}

// ---- page calls ----

bool ZnWebEngineView::hasPage() const {
  // True from the moment the page object exists, while it is still loading too.
  return page_ != nullptr;
}

// Uses the page unchecked: callers ask hasPage() first. An empty answer function means the result
// is not wanted.
void ZnWebEngineView::runPageScript(const QString& script,
                                    std::function<void(const QVariant&)> answer) {
  if (answer) {
    page_->runJavaScript(script, [answer](const QVariant& v) { answer(v); });
  } else {
    page_->runJavaScript(script);
  }
}

// Arguments are joined as they stand, so each must already be a valid script literal: "setBold"
// with "1" becomes setBold(1), and no arguments give empty brackets.
void ZnWebEngineView::call(const QString& function, const QStringList& args) {
  if (!hasPage())
    return;
  runPageScript(function + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')'),
                nullptr);
}

// ---- setters ----

void ZnWebEngineView::setContent(const QString& html) {
  // The setters take no lock. Calls from one thread keep their order, but those of two threads can
  // mix, so a run that belongs together needs a lock on the caller's side, as the layers'
  // enginePostLock() gives.
  emit SignalSetContent(html);
}
void ZnWebEngineView::setPlainText(const QString& text) {
  emit SignalSetPlainText(text);
}
void ZnWebEngineView::addText(const QString& text) {
  emit SignalAddtext(text);
}
void ZnWebEngineView::addPixmap(const QString& text, bool canResize, int alignment,
                                const QString& id, int imageWidth, int imageHeight) {
  emit SignalAddPixmap(text, canResize, alignment, id, imageWidth, imageHeight);
}
void ZnWebEngineView::setAlignment(Qt::Alignment alignment) {
  emit SignalSetAlignment(alignment);
}
void ZnWebEngineView::setTextDirection(int writingMode) {
  emit SignalSetTextDirection(writingMode);
}
void ZnWebEngineView::setBold(bool on) {
  emit SignalSetBold(on);
}
void ZnWebEngineView::setItalic(bool on) {
  emit SignalSetItalic(on);
}
void ZnWebEngineView::setUnderLine(bool on) {
  emit SignalSetUnderLine(on);
}
void ZnWebEngineView::setColor(const QColor& colour) {
  emit SignalSetColor(colour);
}
void ZnWebEngineView::setBondSize(double size) {
  emit SignalSetBondSize(size);
}
void ZnWebEngineView::setFontName(const QString& family) {
  emit SignalSetFontName(family);
}
void ZnWebEngineView::setLetterSpacing(double spacing) {
  emit SignalSetLetterSpacing(spacing);
}
void ZnWebEngineView::setTextShadow(double x, double y, const QString& colour, bool enable) {
  emit SignalSetTextShadow(x, y, colour, enable);
}
void ZnWebEngineView::setTextStroke(double width, const QString& colour, bool enable,
                                    bool strokeType) {
  emit SignalSetTextStroke(width, colour, enable, strokeType);
}

void ZnWebEngineView::SlotSetContent(const QString& html) {
  // Breaks are turned into tags before quoting; afterwards they would be backslash escapes that
  // lineBreaksToBr() no longer recognises.
  call(QStringLiteral("setContent"), {ZnPageScript::text(ZnPageScript::lineBreaksToBr(html))});
}
void ZnWebEngineView::SlotSetPlainText(const QString& text) {
  // Line breaks stay characters here, escaped only for the literal, unlike in SlotSetContent().
  call(QStringLiteral("replaceAllText"), {ZnPageScript::text(text)});
}
void ZnWebEngineView::SlotAddtext(const QString& text) {
  call(QStringLiteral("addText"), {ZnPageScript::text(text)});
}
void ZnWebEngineView::SlotAddPixmap(const QString& text, bool canResize, int alignment,
                                    const QString& id, int imageWidth, int imageHeight) {
  call(QStringLiteral("insertImage"),
       {ZnPageScript::text(text), flag(canResize), QString::number(alignment),
        ZnPageScript::text(id), QString::number(imageWidth), QString::number(imageHeight)});
}
void ZnWebEngineView::SlotSetAlignment(Qt::Alignment alignment) {
  // The whole value is compared, not single bits: 1 is left, 2 is right and 132 is
  // Qt::AlignCenter, 128 for vertical plus 4 for horizontal centre. Any other combination, such as
  // 4 alone or 129, leaves the page as it is.
  switch (int(alignment)) {
    case 1:
      call(QStringLiteral("setJustifyLeft"));
      break;
    case 2:
      call(QStringLiteral("setJustifyRight"));
      break;
    case 132:
      call(QStringLiteral("setJustifyCenter"));
      break;
    default:
      break;
  }
}
void ZnWebEngineView::SlotSetTextDirection(int writingMode) {
  call(QStringLiteral("setWritingMode"), {QString::number(writingMode)});
}
void ZnWebEngineView::SlotSetBold(bool on) {
  call(QStringLiteral("setBold"), {flag(on)});
}
void ZnWebEngineView::SlotSetItalic(bool on) {
  call(QStringLiteral("setItalic"), {flag(on)});
}
void ZnWebEngineView::SlotSetUnderLine(bool on) {
  call(QStringLiteral("setUnderline"), {flag(on)});
}
void ZnWebEngineView::SlotSetColor(const QColor& colour) {
  // name() gives "#rrggbb", so the alpha of the colour does not reach the page.
  call(QStringLiteral("setForeColor"), {ZnPageScript::text(colour.name())});
}
void ZnWebEngineView::SlotSetBondSize(double size) {
  call(QStringLiteral("setFontSize"), {ZnPageScript::number(size)});
}
void ZnWebEngineView::SlotSetFontName(const QString& family) {
  call(QStringLiteral("setFontName"), {ZnPageScript::text(family)});
}
void ZnWebEngineView::SlotSetLetterSpacing(double spacing) {
  call(QStringLiteral("setLetterSpacing"), {spacingText(spacing)});
}
void ZnWebEngineView::SlotSetTextShadow(double x, double y, const QString& colour, bool enable) {
  // Offsets go as bare numbers and the colour as a quoted string, for example
  // setTextShadow(2,3,'#ff0000',1).
  call(QStringLiteral("setTextShadow"), {ZnPageScript::number(x), ZnPageScript::number(y),
                                         ZnPageScript::text(colour), flag(enable)});
}
void ZnWebEngineView::SlotSetTextStroke(double width, const QString& colour, bool enable,
                                        bool strokeType) {
  call(QStringLiteral("setTextStroke"),
       {ZnPageScript::number(width), ZnPageScript::text(colour), flag(enable), flag(strokeType)});
}

// ---- requests with answers ----

void ZnWebEngineView::postRequest(void (ZnWebEngineView::*signal)(StImageParam*),
                                  StImageParam* param) {
  // One lock covers both steps, so requests are queued in the order they enter the set. Emitting
  // under it works only because the connection is queued: a direct one would run the slot here,
  // and takePosted() would wait for the same mutex forever.
  QMutexLocker lock(&requestLock_);
  posted_.insert(param);
  emit(this->*signal)(param);
}

std::unique_ptr<StImageParam> ZnWebEngineView::takePosted(StImageParam* param) {
  QMutexLocker lock(&requestLock_);
  // Out of the set before the caller owns it, so that the destructor cannot delete it a second
  // time.
  posted_.erase(param);
  return std::unique_ptr<StImageParam>(param);
}

void ZnWebEngineView::getContent(std::function<void(const QString&)> callback,
                                 const QString& cgId) {
  // From postRequest() on the set owns this object, until the slot takes it.
  auto* p = new StImageParam;
  // Called without a check when the answer comes, so the callback must not be empty.
  p->textCallback = [callback](QString text) { callback(text); };
  p->cgId = cgId;
  postRequest(&ZnWebEngineView::SignalGetContent, p);
}

void ZnWebEngineView::getHeaders(std::function<void(const QStringList&)> callback,
                                 const QString& cgId) {
  auto* p = new StImageParam;
  p->listCallback = [callback](QStringList list) { callback(list); };
  p->cgId = cgId;
  postRequest(&ZnWebEngineView::SignalGetHeaders, p);
}

void ZnWebEngineView::getPixmapBySize(const QString& html, QSize size,
                                      std::function<void(QImage)> callback, const QString& cgId,
                                      const TextBoxFit& fit) {
  // With the default fit the picture is asked for at exactly this size; a growing fit makes the
  // size a starting point.
  auto* p = new StImageParam;
  p->text = html;
  p->width = size.width();
  p->height = size.height();
  p->fit = fit;
  p->imageCallback = std::move(callback);
  p->cgId = cgId;
  postRequest(&ZnWebEngineView::SignalGetPixmap2, p);
}

void ZnWebEngineView::getPixmaps(const QString& rowTemplate, const QString& rowData, int type,
                                 int width, int height, int spare, int align,
                                 std::function<void(QImage)> callback, const QString& cgId) {
  auto* p = new StImageParam;
  p->text = rowTemplate;
  p->rowData = rowData;
  p->type = type;
  p->width = width;
  p->height = height;
  p->spare = spare;
  p->align = align;
  p->imageCallback = std::move(callback);
  p->cgId = cgId;
  postRequest(&ZnWebEngineView::SignalGetPixmap, p);
}

void ZnWebEngineView::SlotGetContent(StImageParam* param) {
  // Taken before the page is checked, so the request is freed either way. Without a page the
  // callback is never called, so a caller must not count on an answer.
  std::unique_ptr<StImageParam> p = takePosted(param);
  if (!hasPage())
    return;
  // Copied out, because the request ends with this slot while the answer arrives later.
  auto callback = p->textCallback;
  const QString cgId = p->cgId;
  // The pointer turns null if the engine is deleted before the page answers.
  QPointer<ZnWebEngineView> self(this);
  runPageScript(QStringLiteral("getContent()"), [self, callback, cgId](const QVariant& answer) {
    if (!self || !self->isOpen(cgId))
      return;
    callback(answer.toString());
  });
}

void ZnWebEngineView::SlotGetHeaders(StImageParam* param) {
  std::unique_ptr<StImageParam> p = takePosted(param);
  if (!hasPage())
    return;
  auto callback = p->listCallback;
  const QString cgId = p->cgId;
  QPointer<ZnWebEngineView> self(this);
  runPageScript(QStringLiteral("getHeaders()"), [self, callback, cgId](const QVariant& answer) {
    if (!self || !self->isOpen(cgId))
      return;
    // Empty parts are kept so that positions hold: "a@@b" gives three entries, the middle one
    // empty. An empty answer gives one empty entry.
    callback(answer.toString().split(QLatin1Char('@'), Qt::KeepEmptyParts, Qt::CaseSensitive));
  });
}

std::function<void(const QVariant&)> ZnWebEngineView::imageAnswer(StImageParam* param) {
  // The returned function holds copies, not the request, which its slot frees on return.
  auto callback = param->imageCallback;
  const QString cgId = param->cgId;
  // A discarded page may still answer while it is torn down.
  QPointer<ZnWebEngineView> self(this);
  return [self, callback, cgId](const QVariant& answer) {
    if (!self || !self->isOpen(cgId))
      return;
    const QString text = answer.toString();
    // An empty answer ends here without calling back; the caller sees it as no answer at all.
    if (text.isEmpty())
      return;
    static const QString kMarker = QStringLiteral("base64,");
    const int at = text.indexOf(kMarker);
    QImage image;
    // The data starts right behind the marker: in "data:image/png;base64,..." the marker is at 15
    // and is 7 long, so decoding begins at 22. Without a marker, or with data that does not
    // decode, the callback gets a null image.
    if (at >= 0)
      image = QImage::fromData(QByteArray::fromBase64(text.mid(at + kMarker.size()).toLatin1()));
    if (callback)
      callback(image);
  };
}

void ZnWebEngineView::SlotGetPixmap2(StImageParam* param) {
  std::unique_ptr<StImageParam> p = takePosted(param);
  if (!hasPage())
    return;
  // Both calls in one slot: nothing can come between the content and its picture.
  SlotSetContent(p->text);
  // Without growth the box keeps the size asked for, for example getPixmapBySize(143,38).
  if (!p->fit.grow) {
    runPageScript(QStringLiteral("getPixmapBySize(%1,%2)").arg(p->width).arg(p->height),
                  imageAnswer(p.get()));
    return;
  }
  // Joined, not formatted: the earlier text may itself hold "%1".
  const TextBoxFit& fit = p->fit;
  // Negative room counts as none: a reach of -5 by 20 goes out as 0 and 20. The earlier text gets
  // the same break conversion as the new content, and its spacing the same form as
  // setLetterSpacing, so that the page can lay both out alike.
  const QStringList args = {QString::number(p->width),
                            QString::number(p->height),
                            QString::number(qMax(0, fit.reach.width())),
                            QString::number(qMax(0, fit.reach.height())),
                            ZnPageScript::text(ZnPageScript::lineBreaksToBr(fit.html)),
                            QString::number(fit.writingMode),
                            spacingText(fit.letterSpacing)};
  runPageScript(
      QStringLiteral("getPixmapToFit(") + args.join(QLatin1Char(',')) + QLatin1Char(')'),
      imageAnswer(p.get()));
}

void ZnWebEngineView::SlotGetPixmap(StImageParam* param) {
  // As in the other request slots, ownership comes first, so a missing page frees the request
  // unanswered.
  std::unique_ptr<StImageParam> p = takePosted(param);
  if (!hasPage())
    return;
  // Joined, not formatted: the template may itself hold "%1".
  const QStringList args = {ZnPageScript::text(p->text), ZnPageScript::text(p->rowData),
                            QString::number(p->type),    QString::number(p->width),
                            QString::number(p->height),  QString::number(p->spare),
                            QString::number(p->align)};
  // Template and rows go in the call itself, with no setContent before it, and their line breaks
  // stay characters instead of becoming tags.
  runPageScript(QStringLiteral("getPixmaps(") + args.join(QLatin1Char(',')) + QLatin1Char(')'),
                imageAnswer(p.get()));
}
