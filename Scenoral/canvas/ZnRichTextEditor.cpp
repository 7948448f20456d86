/*
 * Drives a web page as a text editor: commands become script calls, and the page's reports come
 * back through the bridge's signals into the cached style and content. What happens to a call
 * depends on pageReady_: while a page loads, call() queues scripts and callKept() drops them,
 * because SlotloadFinished() sends the kept settings first and the queue after them. Sizes run in
 * a circle: the page asks for room, the box is resized, and resizeEvent() tells the page its new
 * area. closeEditor() clears the content and reloads, which starts the same load sequence again.
 */
#include "ZnRichTextEditor.h"

#include "ZnRichTextBridge.h"
#include "ZnRichTextWebView.h"
#include "Dump/ZnLog.h"
#include "dialogs/ZnFramelessHelper.h"

#include <ZnCG/SourceItem/ZnPageScript.h>
#include <platform/AppDir.h>

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>

#include <memory>
#include <utility>

const QPoint ZnRichTextEditor::kParkedPos(-10000, -10000);

// The editor's size and report traces: off unless asked for
// (QT_LOGGING_RULES="scenoral.richtexteditor.debug=true"), so the terminal
// stays quiet.
Q_LOGGING_CATEGORY(lcRichTextEditor, "scenoral.richtexteditor", QtInfoMsg)

namespace {

const QString kPagePath = QStringLiteral("richTextEditor/index.html");
// Leaves a bare strip round the view for the frame that paintEvent() draws. The outline lies on
// the fourth pixel from each edge, so with a margin below 4 the view would cover it.
constexpr int kLayoutMargin = 6;
const QColor kFrameColour(205, 205, 205);

QString flag(bool on) {
  return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A report that is not JSON reads as an object with no keys.
QJsonObject parseReport(const QString& report) {
  // Valid JSON that is not an object, such as an array, also gives an empty object, but without
  // the trace. Callers therefore see missing keys, which read as false, 0 or empty text.
  const QJsonDocument doc = QJsonDocument::fromJson(report.toUtf8());
  if (doc.isNull())
    qCDebug(lcRichTextEditor).noquote() << "===> please check the string " + report;
  return doc.object();
}

// The text up to its first "p": "16px" and "16" both give "16".
QString beforeUnit(const QString& text) {
  const int p = text.indexOf(QLatin1Char('p'));
  return p < 0 ? text : text.left(p);
}

}  // namespace

ZnRichTextEditor::ZnRichTextEditor(QWidget* parent) : QLabel(parent) {
  // Made without a parent; setLayout() below makes it a child of this box. It has to exist before
  // loadPage(), which puts the page into it.
  view_ = new ZnRichTextWebView(nullptr);
  connect(view_, &ZnRichTextWebView::SignalSwitchBackGroundColor, this,
          &ZnRichTextEditor::SlotSwitchBackGroundColor);
  // The channel needs "bridge" registered before loadPage() hands it to the page. The bridge is
  // the one object of the process and is not owned here, while the channel is a child of this box.
  channel_ = new QWebChannel(this);
  channel_->registerObject(QStringLiteral("bridge"), ZnRichTextBridge::instance());
  loadPage();
  setContentsMargins(0, 0, 0, 0);

  ZnRichTextBridge* bridge = ZnRichTextBridge::instance();
  connect(bridge, &ZnRichTextBridge::SignalUpdateFontStyle, this,
          &ZnRichTextEditor::SlotUpdateFontStyle);
  connect(bridge, &ZnRichTextBridge::SignalUpdateTextShadowStyle, this,
          &ZnRichTextEditor::SlotUpdateTextShadowStyle);
  connect(bridge, &ZnRichTextBridge::SignalUpdateTextStrokeStyle, this,
          &ZnRichTextEditor::SlotUpdateTextStrokeStyle);
  connect(bridge, &ZnRichTextBridge::SignalResizeWidget, this, &ZnRichTextEditor::pageAsksForRoom);
  connect(bridge, &ZnRichTextBridge::SignalEditFinished, this, &ZnRichTextEditor::SlotEditFinished);
  // The two click reports go from signal to signal: nothing is cached and no check for a parked
  // editor is made.
  connect(bridge, &ZnRichTextBridge::SignalClickedImageColumn, this,
          &ZnRichTextEditor::SignalClickedImageColumn);
  connect(bridge, &ZnRichTextBridge::SignalClickedTextColumn, this,
          &ZnRichTextEditor::SignalClickedTextColumn);
  connect(bridge, &ZnRichTextBridge::SignalTextChanged, this, &ZnRichTextEditor::SlotTextChanged);

  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(kLayoutMargin, kLayoutMargin, kLayoutMargin, kLayoutMargin);
  layout->addWidget(view_);
  setLayout(layout);

  frameless_ = new ZnFramelessHelper(this);
  frameless_->activate(this);
  frameless_->setMovable(false);
  frameless_->setResizable(true);
  frameless_->setRubberBandOnMove(false);
  frameless_->setRubberBandOnResize(true);
}

ZnRichTextEditor::~ZnRichTextEditor() {
  // The view shows the page: it goes first.
  delete view_;
  view_ = nullptr;
  // The page was made without a parent, so nothing else deletes it.
  delete page_;
}

void ZnRichTextEditor::loadPage() {
  delete page_;
  // With pageReady_ false, calls made from here on wait for the new page instead of running in one
  // that has no script yet.
  pageReady_ = false;
  page_ = new QWebEnginePage();
  view_->setEditorPage(page_);
  // Set before the load begins, so that the page's script can reach the bridge as soon as it
  // starts.
  page_->setWebChannel(channel_);
  page_->load(QUrl(QStringLiteral("file:///%1/%2").arg(ZnPlatform::AppDir(), kPagePath)));
  page_->setBackgroundColor(Qt::transparent);
  // Connecting after load() loses nothing for loadStarted: it would only set pageReady_ to false,
  // which it already is.
  connect(page_, &QWebEnginePage::loadStarted, this, &ZnRichTextEditor::pageLoadStarted);
  connect(page_, &QWebEnginePage::loadFinished, this, &ZnRichTextEditor::SlotloadFinished);
}

void ZnRichTextEditor::pageLoadStarted() {
  // Also reached through the reload in closeEditor(): the functions of the old page are going
  // away, so calls must queue until SlotloadFinished().
  pageReady_ = false;
}

// ---- argument forms ----

QString ZnRichTextEditor::scriptString(const QString& text) {
  return ZnPageScript::text(text);
}

QString ZnRichTextEditor::scriptNumber(double value) {
  return ZnPageScript::number(value);
}

QString ZnRichTextEditor::lineBreaksToBr(const QString& html) {
  return ZnPageScript::lineBreaksToBr(html);
}

// ---- calls ----

void ZnRichTextEditor::call(const QString& script) {
  // For commands whose value is not kept in a member, such as bold or undo. Queued scripts run in
  // the order they were asked for, once the load has succeeded; a failed load drops them.
  if (pageReady_)
    runInPage(script);
  else
    waitingCalls_ << script;
}

void ZnRichTextEditor::callKept(const QString& script) {
  // A setter that uses this must store its value first, and SlotloadFinished() must send that
  // value again; otherwise a change made during a load would never reach the page.
  if (pageReady_)
    runInPage(script);
}

void ZnRichTextEditor::runInPage(const QString& script) {
  if (page_)
    page_->runJavaScript(script);
}

void ZnRichTextEditor::focusPage() {
  if (isInSight())
    view_->setFocus(Qt::OtherFocusReason);
}

bool ZnRichTextEditor::isInSight() const {
  // The position is compared exactly, so parking has to move the box to kParkedPos itself and not
  // just somewhere off screen.
  return isVisible() && pos() != kParkedPos;
}

void ZnRichTextEditor::setContent(const QString& html) {
  // Stored in the converted form, so content() may differ from the text passed in. The script
  // below is filled by a single arg() call, so a "%1" inside the content stays as it is.
  content_ = lineBreaksToBr(html);
  callKept(QStringLiteral("setContent(%1)").arg(scriptString(content_)));
  focusPage();
}

void ZnRichTextEditor::getContent(std::function<void(const QString&)> callback) {
  // Without a loaded page the callback runs at once, before this method returns; otherwise it runs
  // later, when the page answers. Callers must cope with both orders.
  if (!page_ || !pageReady_) {
    callback(QString());
    return;
  }
  page_->runJavaScript(QStringLiteral("getContent()"), [callback](const QVariant& answer) {
    callback(answer.userType() == QMetaType::QString ? answer.toString() : QString());
  });
}

bool ZnRichTextEditor::getSelectState() {
  if (!page_ || !pageReady_)
    return false;
  // Shared with the answer, which may come after the wait gave up.
  struct Wait {
    QEventLoop loop;
    bool answered = false;
    bool whole = false;
  };
  auto wait = std::make_shared<Wait>();
  page_->runJavaScript(QStringLiteral("getSelectState()"), [wait](const QVariant& answer) {
    wait->answered = true;
    wait->whole = answer.toBool();
    wait->loop.quit();
  });
  // If the answer is already there, the loop must not start: a quit() given before exec() does not
  // stop it, and the wait would last the full second.
  if (!wait->answered) {
    // The loop is the timer's context object, so a timer still pending when the loop is destroyed
    // does not fire into it.
    QTimer::singleShot(kSelectStateWaitMs, &wait->loop, &QEventLoop::quit);
    // Blocks the caller but keeps handling events other than user input, since the answer arrives
    // through the event loop. Other slots of this editor may run meanwhile, so its members can
    // change during the wait.
    wait->loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  return wait->answered && wait->whole;
}

void ZnRichTextEditor::setWritingMode(int mode) {
  writingMode_ = mode;
  callKept(QStringLiteral("setWritingMode(%1)").arg(mode));
  focusPage();
}

void ZnRichTextEditor::setAlignment(int alignment) {
  alignment_ = alignment;
  // Matches whole values, not single flags: Qt::AlignCenter includes the vertical flag, so
  // Qt::AlignHCenter alone matches no case. Such a value is kept in alignment_ but sends nothing
  // to the page.
  switch (alignment) {
    case Qt::AlignLeft:
      callKept(QStringLiteral("setJustifyLeft()"));
      break;
    case Qt::AlignRight:
      callKept(QStringLiteral("setJustifyRight()"));
      break;
    case Qt::AlignCenter:
      callKept(QStringLiteral("setJustifyCenter()"));
      break;
    default:
      break;
  }
  focusPage();
}

void ZnRichTextEditor::setLetterSpacing(double px) {
  const QString spacing = QString::number(px, 'g', 2) + QStringLiteral("px");
  call(QStringLiteral("setLetterSpacing(%1)").arg(scriptString(spacing)));
  focusPage();
}

void ZnRichTextEditor::setZoom(double zoom) {
  zoom_ = zoom;
  callKept(QStringLiteral("zoom(%1)").arg(scriptNumber(zoom)));
}

void ZnRichTextEditor::setFontName(const QString& family) {
  call(QStringLiteral("setFontName(%1)").arg(scriptString(family)));
  focusPage();
}

void ZnRichTextEditor::setFontSize(double size) {
  call(QStringLiteral("setFontSize(%1)").arg(scriptNumber(size)));
  focusPage();
}

void ZnRichTextEditor::setBold(bool on) {
  call(QStringLiteral("setBold(%1)").arg(flag(on)));
  focusPage();
}

void ZnRichTextEditor::setItalic(bool on) {
  call(QStringLiteral("setItalic(%1)").arg(flag(on)));
  focusPage();
}

void ZnRichTextEditor::setUnderline(bool on) {
  call(QStringLiteral("setUnderline(%1)").arg(flag(on)));
  focusPage();
}

void ZnRichTextEditor::setForeColor(const QColor& colour) {
  call(QStringLiteral("setForeColor(%1)").arg(scriptString(colour.name())));
  focusPage();
}

void ZnRichTextEditor::setTextShadow(double x, double y, const QString& color, bool enable) {
  // Follows the offsets, not the enable flag: (0, 0) sends setSelectionBackground(0), while (2, 0)
  // sends 1. It goes out before the shadow call, and the queue keeps that order.
  setSelectionBackground(x != 0 || y != 0);
  // One arg() call with four texts fills all places at once, so a "%1" within the colour text
  // would not be replaced.
  call(QStringLiteral("setTextShadow(%1,%2,%3,%4)")
           .arg(scriptNumber(x), scriptNumber(y), scriptString(color), flag(enable)));
  focusPage();
}

void ZnRichTextEditor::setTextStroke(double width, const QString& color, bool enable, bool type) {
  // The same rule as for the shadow, with the width deciding: 0 turns the selection background
  // off, any other width turns it on.
  setSelectionBackground(width != 0);
  call(QStringLiteral("setTextStroke(%1,%2,%3,%4)")
           .arg(scriptNumber(width), scriptString(color), flag(enable), flag(type)));
  focusPage();
}

void ZnRichTextEditor::setSelectionBackground(bool on) {
  call(QStringLiteral("setSelectionBackground(%1)").arg(flag(on)));
}

void ZnRichTextEditor::insertImage(const QString& text, bool resizable, int align,
                                   const QString& id, int width, int height) {
  // Joined, not formatted: the texts may themselves hold "%1".
  call(QStringLiteral("insertImage(") + scriptString(text) + QLatin1Char(',') + flag(resizable) +
       QStringLiteral(", ") + QString::number(align) + QStringLiteral(", ") + scriptString(id) +
       QStringLiteral(", ") + QString::number(width) + QStringLiteral(", ") +
       QString::number(height) + QStringLiteral(" )"));
}

void ZnRichTextEditor::updatePixmapAligment(int align) {
  call(QStringLiteral("updatePixmapAligment(%1)").arg(align));
}

void ZnRichTextEditor::updatePixmapSize(int width, int height) {
  call(QStringLiteral("updatePixmapSize(%1,%2)").arg(width).arg(height));
}

void ZnRichTextEditor::undo() {
  call(QStringLiteral("undo()"));
}

void ZnRichTextEditor::redo() {
  call(QStringLiteral("redo()"));
}

void ZnRichTextEditor::setEditorBackgroundColor(const QString& color) {
  // The box and the page both get the colour. It is stored so that each load can send it again and
  // the menu's switch can tell which colour is on.
  backgroundColor_ = color;
  setStyleSheet(QStringLiteral("background-color: %1;").arg(color));
  callKept(QStringLiteral("setEditorBackgroundColor(%1)").arg(scriptString(color)));
  focusPage();
}

void ZnRichTextEditor::closeEditor() {
  // Cleared before the reload, as SlotloadFinished() sends content_ to the fresh page and would
  // bring the old text back. Writing mode, alignment, zoom and background are not reset and carry
  // over to the next edit.
  content_.clear();
  view_->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
  move(kParkedPos);
}

void ZnRichTextEditor::sendEditorSize() {
  // Gives the page its inner area: a box of 160 by 54 is sent as 144 by 38. A size dropped during
  // a load is not lost, because editorSize_ is sent again when the load ends.
  callKept(QStringLiteral("setEditorSize(%1,%2)")
               .arg(editorSize_.width() - ZnRichTextBridge::kFramePx)
               .arg(editorSize_.height() - ZnRichTextBridge::kFramePx));
}

// ---- reports of the page ----

void ZnRichTextEditor::signalStyleIfInSight() {
  // The parked editor's page speaks of no layer: the panels keep showing
  // the layers' own style.
  if (isInSight())
    emit SignalUpdateFontStyle();
}

void ZnRichTextEditor::SlotUpdateFontStyle(QString font_style) {
  const QJsonObject report = parseReport(font_style);
  bold_ = report.value(QStringLiteral("bold")).toBool();
  italic_ = report.value(QStringLiteral("fontItalic")).toBool();
  underline_ = report.value(QStringLiteral("fontUnderline")).toBool();
  // With neither left nor centre reported, the alignment becomes right, also when the report could
  // not be read.
  if (report.value(QStringLiteral("fontJustifyLeft")).toBool())
    alignment_ = Qt::AlignLeft;
  else if (report.value(QStringLiteral("fontJustifyCenter")).toBool())
    alignment_ = Qt::AlignCenter;
  else
    alignment_ = Qt::AlignRight;
  foreColor_ = report.value(QStringLiteral("fontForeColor")).toString();
  backColor_ = report.value(QStringLiteral("fontBackColor")).toString();
  fontSize_ = beforeUnit(report.value(QStringLiteral("fontSize")).toString()).toInt();
  fontName_ = report.value(QStringLiteral("fontName")).toString();
  // Both take their part from the same report, with signal false, so that listeners hear of the
  // whole change once, after all members are set.
  SlotUpdateTextShadowStyle(font_style, false);
  SlotUpdateTextStrokeStyle(font_style, false);
  signalStyleIfInSight();
  focusPage();
}

void ZnRichTextEditor::SlotUpdateTextShadowStyle(QString font_style, bool signal) {
  const QJsonObject report = parseReport(font_style);
  // Starts from the defaults, so a report with the shadow off or without text resets the offsets
  // to 0 and the colour to #FF0000.
  TextShadowStyle shadow;
  shadow.enable = report.value(QStringLiteral("enableShadow")).toInt() == 1;
  const QString text = report.value(QStringLiteral("fontTextShadow")).toString();
  if (shadow.enable && !text.isEmpty()) {
    QStringList fields;
    const int close = text.indexOf(QLatin1Char(')'));
    if (close >= 0) {
      // Colour first: "rgb(r, g, b) Xpx Ypx Bpx".
      shadow.color = text.left(close + 1);
      // Skips the bracket and the blank after it. In "rgb(255, 0, 0) 2px 3px 0px" the bracket is
      // at index 13, so the fields start at 15 and give x 2 and y 3; the blur is not kept.
      fields = text.mid(close + 2).split(QLatin1Char(' '));
    } else {
      // Colour last: "Xpx Ypx colour".
      fields = text.split(QLatin1Char(' '));
      // value() gives an empty text for a missing field, so a short report yields an empty colour
      // or an offset of 0 instead of reading past the list.
      shadow.color = fields.value(2);
    }
    shadow.x = beforeUnit(fields.value(0)).toDouble();
    shadow.y = beforeUnit(fields.value(1)).toDouble();
  }
  shadow_ = shadow;
  if (signal)
    signalStyleIfInSight();
}

void ZnRichTextEditor::SlotUpdateTextStrokeStyle(QString font_style, bool signal) {
  const QJsonObject stroke =
      parseReport(font_style).value(QStringLiteral("fontTextStroke")).toObject();
  // Unlike the shadow, a report without an outline object leaves the last known outline as it was.
  if (!stroke.isEmpty()) {
    stroke_.enable = stroke.value(QStringLiteral("enableStroke")).toInt() == 1;
    stroke_.type = stroke.value(QStringLiteral("strokeType")).toInt() == 1;
    if (stroke_.enable) {
      stroke_.width =
          beforeUnit(stroke.value(QStringLiteral("webkitTextStrokeWidth")).toString()).toDouble();
      stroke_.color = stroke.value(QStringLiteral("webkitTextStrokeColor")).toString();
    } else {
      stroke_.width = 0;
      stroke_.color = QStringLiteral("#FF0000");
    }
  }
  if (signal)
    signalStyleIfInSight();
}

void ZnRichTextEditor::SlotResizeWidget(int width, int height) {
  // The size is that of the whole box, frame included. setGeometry() below leads to resizeEvent(),
  // which passes the new area on to the page.
  QRect target(geometry().topLeft(), QSize(width, height));
  // Vertical text grows to the left: the right edge stays.
  if (writingMode_ == 1 || writingMode_ == 2)
    target.moveLeft(x() - (width - this->width()));
  setGeometry(target);
  qCDebug(lcRichTextEditor) << "SlotResizeWidget_w::" << width << "SlotResizeWidget_h::" << editorSize_.height();
}

// The page asks for room from the size it last heard of and keeps the
// other side as it is. A request made before the page heard of the present
// size (the box was just placed or dragged) is dropped: the page asks again
// once the new size reaches it. The page never asks to shrink.
void ZnRichTextEditor::pageAsksForRoom(int width, int height) {
  const bool vertical = writingMode_ == 1 || writingMode_ == 2;
  // In a box of 160 by 54 the page knows its area as 144 by 38. If it asks for 144 by 60, the
  // bridge makes that 160 by 76: the width matches and the height grows, so it is granted. Had the
  // box meanwhile been dragged to a width of 200, the 160 would no longer match and the request
  // would be dropped.
  const bool keptSideCurrent = vertical ? height == this->height() : width == this->width();
  const bool grows = vertical ? width > this->width() : height > this->height();
  if (keptSideCurrent && grows)
    SlotResizeWidget(width, height);
}

void ZnRichTextEditor::SlotEditFinished(QString pixmap_data) {
  Q_UNUSED(pixmap_data);
}

void ZnRichTextEditor::SlotloadFinished(bool ok) {
  // Set before the setters below run, as they go through callKept(), which sends nothing while
  // this is false.
  pageReady_ = ok;
  if (!ok) {
    // Nothing of the page's script is there to call: the settings wait
    // for the next load, the calls made meanwhile are dropped.
    waitingCalls_.clear();
    ZN_LOG_ERROR("the text editor page did not load: %s",
                 qUtf8Printable(ZnPlatform::AppFilePath(kPagePath)));
    // Sent after a failed load too, and again after each reload, so the signal alone does not tell
    // that the page can be used.
    emit SignalLoadFinish();
    return;
  }
  // Each setter is given its own stored value, which changes no setting and only sends it to the
  // new page. A new kept setting needs its line here.
  setEditorBackgroundColor(backgroundColor_);
  setContent(content_);
  setWritingMode(writingMode_);
  setZoom(zoom_);
  setAlignment(alignment_);
  sendEditorSize();
  qCDebug(lcRichTextEditor) << "SlotloadFinished_w::" << editorSize_.width()
           << "SlotloadFinished_h::" << editorSize_.height();
  // What was asked while the page loaded, after the kept settings.
  const QStringList waiting = std::exchange(waitingCalls_, {});
  for (const QString& script : waiting)
    runInPage(script);
  emit SignalLoadFinish();
}

void ZnRichTextEditor::SlotSwitchBackGroundColor() {
  // An exact text comparison: only "#000000" switches to white, and any other colour, white
  // included, switches to black.
  const QString next = backgroundColor_ == QStringLiteral("#000000") ? QStringLiteral("#FFFFFF")
                                                                     : QStringLiteral("#000000");
  setEditorBackgroundColor(next);
}

void ZnRichTextEditor::SlotTextChanged(QString content, QSize size) {
  // Only kept, not sent back to the page, which already shows it. Should the page load again, this
  // is the text it gets.
  content_ = content;
  emit SignalTextChanged(content, size);
}

// ---- events ----

void ZnRichTextEditor::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  QPainter painter(this);
  painter.setPen(QPen(kFrameColour, 1, Qt::SolidLine));
  painter.setBrush(Qt::NoBrush);
  const int w = width();
  const int h = height();
  // The corner points are inclusive and the pen adds a pixel on the right and bottom: at a width
  // of 160 the outline runs from pixel 3 to 156, which leaves 3 free on both sides.
  painter.drawRect(QRect(QPoint(3, 3), QPoint(w - 5, h - 5)));
  // Eight grips, at the corners and the middle of the sides. Each is drawn 7 pixels wide, so one
  // starting at w - 7 ends on the last pixel of the box.
  const QPoint handles[] = {
      {0, 0},     {w / 2 - 3, 0},     {w - 7, 0},    {0, h / 2 - 4}, {w - 7, h / 2 - 4},
      {0, h - 7}, {w / 2 - 3, h - 7}, {w - 7, h - 7}};
  for (const QPoint& at : handles)
    painter.drawRect(QRect(at, at + QPoint(5, 5)));
}

void ZnRichTextEditor::resizeEvent(QResizeEvent* event) {
  // Recorded even while no page is ready, so that the end of the load can send the latest size.
  editorSize_ = event->size();
  sendEditorSize();
  qCDebug(lcRichTextEditor) << "resizeEvent_w::" << editorSize_.width() << "resizeEvent_h::" << editorSize_.height();
}

void ZnRichTextEditor::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void ZnRichTextEditor::showEvent(QShowEvent* event) {
  Q_UNUSED(event);
}

void ZnRichTextEditor::hideEvent(QHideEvent* event) {
  Q_UNUSED(event);
  // Uses call(), so when the box is hidden during a load, the reset waits and runs after it.
  call(QStringLiteral("resetCurrentImg()"));
}
