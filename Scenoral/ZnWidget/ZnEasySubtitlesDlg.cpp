/*
 * Keeps a list of subtitle lines, draws the selected ones into a picture on a text layer of one
 * page, and then publishes that page or previews it. AttachCG must come first, since it supplies
 * the page, the layer and the settings dialog; sending and previewing do nothing without a page.
 * Both go through PrepareSubtitle, which turns the selection into text and has RenderSubtitleImage
 * draw it, and continue only if that succeeds. The preview is driven by timer_, whose presence
 * means that a preview is running, and slotStopPreSee is the one place that ends it. Until
 * DetachCG gives the page back, this dialog owns it.
 */
#include "ZnEasySubtitlesDlg.h"

#include "IpOutput/ZnCGTransClass.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnPreseeDlg.h"
#include "ZnSubtitleFile.h"
#include "ZnSubtitlesSetDlg.h"
#include "canvas/ZnCGPreviewWidget.h"
#include "dialogs/ZnDialogForm.h"
#include "dialogs/ZnMsgDlg.h"
#include "library/ZnListWidget.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>

#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char* const kLayerName = "easysubtitle_word_layer";
const char* const kResources = ":/ZnOnair_Studio/Resources/easySub/";

QString pictureStyle(const QString& normal, const QString& hover, const QString& pressed) {
  const QString base = QString::fromLatin1(kResources);
  // The four arguments are replaced in one pass, so a percent sign inside a name would not be
  // taken for another marker.
  return QStringLiteral(
             "QPushButton{border:none;min-width:110px;min-height:36px;"
             "background-image:url(%1%2.png);}"
             "QPushButton:hover{background-image:url(%1%3.png);}"
             "QPushButton:pressed{background-image:url(%1%4.png);}")
      .arg(base, normal, hover, pressed);
}

// The suffixes are not in state order: preSee gives preSee_2.png at rest, preSee_1.png under the
// mouse and preSee_3.png while pressed.
QString pictureStyle(const QString& name) {
  return pictureStyle(name + QStringLiteral("_2"), name + QStringLiteral("_1"),
                      name + QStringLiteral("_3"));
}

QPushButton* makeButton(QWidget* parent, const char* objectName, const char* picture) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(objectName));
  // Together with the minimum size in the style sheet this pins the button to 110 by 36.
  button->setMaximumSize(110, 36);
  // A click leaves the keyboard focus where it was, for example in the text field.
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(pictureStyle(QString::fromLatin1(picture)));
  return button;
}

QFrame* makeLine(QWidget* parent, const char* objectName) {
  auto* line = new QFrame(parent);
  line->setObjectName(QString::fromLatin1(objectName));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

void tell(const QString& text) {
  ZnMsgDlg message(text, 0);
  message.exec();
}

// Each line is reversed on its own and the lines keep their order, so "abc\n123" becomes
// "cba\n321". Reversing the whole text would also turn the order of the lines around.
QString reversedLines(const QString& text) {
  QStringList parts = text.split(QLatin1Char('\n'));
  for (QString& part : parts)
    std::reverse(part.begin(), part.end());
  return parts.join(QLatin1Char('\n'));
}

ZnCGTransClass* link() {
  return ZnCGTransClass::instance();
}

}  // namespace

// The widgets have to exist before the title bar is registered, and presee_ before connectControls
// connects to it. The preview window and its picture widget are made without a parent, so the
// destructor deletes them.
ZnEasySubtitlesDlg::ZnEasySubtitlesDlg(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  setupUi();
  setTitleBar(m_pTitlebar);
  m_pShowArea->setSelectionMode(QAbstractItemView::ExtendedSelection);
  presee_ = new ZnPreseeDlg(nullptr);
  preview_ = new ZnCGPreviewWidget(nullptr);
  presee_->SetPreviewWidget(preview_);
  connectControls();
}

ZnEasySubtitlesDlg::~ZnEasySubtitlesDlg() {
  disconnect(m_pConnectButton, nullptr, this, nullptr);
  disconnect(m_pSendButton, nullptr, this, nullptr);
  disconnect(m_pCancleButton, nullptr, this, nullptr);
  // Stopping uses both page_ and preview_, so it has to happen before either is deleted.
  if (timer_)
    slotStopPreSee();
  // The settings dialog was given the page and its layer, so it goes before the page does.
  delete settings_;
  // The widget first: it lets go of the page's output before the page goes.
  delete preview_;
  delete presee_;
  delete page_;
}

void ZnEasySubtitlesDlg::setupUi() {
  // The style sheet below selects the dialog by this name; with another name the background and
  // border rule no longer matches.
  setObjectName(QStringLiteral("ZnEasySubtitlesDlg"));
  resize(629, 658);
  setWindowTitle(QStringLiteral("CG简单字幕"));
  setStyleSheet(QStringLiteral(
      "QDialog#ZnEasySubtitlesDlg{background-color:rgb(99,99,99);border:1px solid black;}"
      "QListWidget,QTextEdit{background-color:rgb(54,54,54);color:white;"
      "font-family:\"宋体\";font-size:12pt;border:none;}"
      "QListWidget::item:selected{background-color:rgba(215,120,51,255);color:white;}"));

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  // The margin of one pixel keeps the children off the border that the style sheet draws.
  layout->setContentsMargins(1, 1, 1, 1);

  const ZnDialogForm::TitleRow title =
      ZnDialogForm::MakeTitleRow(this, QStringLiteral("CG简单字幕"), 6);
  m_pTitlebar = title.bar;
  m_pTitlebar->setFixedHeight(35);
  title.layout->setContentsMargins(5, 0, 5, 0);
  m_pTitle = title.title;
  m_pClose = title.close;
  auto* icon = new QLabel(m_pTitlebar);
  icon->setFixedSize(22, 22);
  icon->setPixmap(QIcon(QStringLiteral(":/ZnOnair_Studio/Resources/small_ico.png")).pixmap(22, 22));
  title.layout->insertWidget(0, icon);
  layout->addWidget(m_pTitlebar);

  auto* body = new QHBoxLayout();
  body->setSpacing(0);
  auto* show = new QWidget(this);
  show->setObjectName(QStringLiteral("m_pShow"));
  auto* showLayout = new QVBoxLayout(show);
  showLayout->setContentsMargins(10, 10, 0, 10);
  m_pShowArea = new ZnListWidget(show);
  m_pShowArea->setObjectName(QStringLiteral("m_pShowArea"));
  showLayout->addWidget(m_pShowArea);
  m_pContent = new QTextEdit(show);
  m_pContent->setObjectName(QStringLiteral("m_pContent"));
  m_pContent->setFixedHeight(100);
  // Pasted text loses its formatting, in line with slotInsert, which takes over plain text only.
  m_pContent->setAcceptRichText(false);
  m_pContent->setFont(QFont(QStringLiteral("宋体"), 12));
  showLayout->addWidget(m_pContent);
  body->addWidget(show, 1);

  auto* action = new QWidget(this);
  action->setObjectName(QStringLiteral("m_pAction"));
  action->setFixedWidth(150);
  auto* actions = new QVBoxLayout(action);
  actions->setContentsMargins(18, 50, 22, 48);
  actions->setSpacing(6);
  m_pPreSee = makeButton(action, "m_pPreSee", "preSee");
  m_pConnectButton = makeButton(action, "m_pConnectButton", "link");
  m_pSendButton = makeButton(action, "m_pSendButton", "sendsub");
  m_pCancleButton = makeButton(action, "m_pCancleButton", "cancelsub");
  m_pInsertTxtButton = makeButton(action, "m_pInsertTxtButton", "import");
  m_pChange = makeButton(action, "m_pChange", "change");
  m_pDelete = makeButton(action, "m_pDelete", "delete");
  m_pClear = makeButton(action, "m_pClear", "clear");
  m_pSetSubButton = makeButton(action, "m_pSetSubButton", "set");
  m_pInsert = makeButton(action, "m_pInsert", "insert");
  // Makes a new item per call because a layout owns the items it is given. The expanding height
  // lets the spacers share the spare room between the button groups.
  auto spacer = [] {
    return new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
  };
  for (QPushButton* b : {m_pPreSee, m_pConnectButton, m_pSendButton, m_pCancleButton})
    actions->addWidget(b);
  actions->addItem(spacer());
  actions->addWidget(makeLine(action, "line"));
  actions->addItem(spacer());
  for (QPushButton* b : {m_pInsertTxtButton, m_pChange, m_pDelete, m_pClear, m_pSetSubButton})
    actions->addWidget(b);
  actions->addItem(spacer());
  actions->addWidget(makeLine(action, "line_3"));
  actions->addItem(spacer());
  actions->addWidget(m_pInsert);
  body->addWidget(action);
  layout->addLayout(body, 1);
}

void ZnEasySubtitlesDlg::connectControls() {
  connect(m_pPreSee, &QPushButton::clicked, this, &ZnEasySubtitlesDlg::onClicStartButton);
  connect(m_pConnectButton, &QPushButton::clicked, this, &ZnEasySubtitlesDlg::slotsConnect);
  connect(m_pSendButton, &QPushButton::clicked, this, &ZnEasySubtitlesDlg::slotSend);
  connect(m_pCancleButton, &QPushButton::clicked, this, &ZnEasySubtitlesDlg::slotCancle);
  connect(m_pInsertTxtButton, &QPushButton::clicked, this, &ZnEasySubtitlesDlg::slotInsertTxt);
  connect(m_pChange, &QPushButton::clicked, this, &ZnEasySubtitlesDlg::slotChange);
  connect(m_pDelete, &QPushButton::clicked, this, &ZnEasySubtitlesDlg::slotDelete);
  connect(m_pClear, &QPushButton::clicked, this, &ZnEasySubtitlesDlg::slotClear);
  connect(m_pSetSubButton, &QPushButton::clicked, this, &ZnEasySubtitlesDlg::slotSetSubcribe);
  connect(m_pInsert, &QPushButton::clicked, this, &ZnEasySubtitlesDlg::slotInsert);
  connect(presee_, &ZnPreseeDlg::signalPreseeClose, this, &ZnEasySubtitlesDlg::slotStopPreSee);
  // Two slots differ by one letter: slotsConnect handles the button's click, while slotConnect
  // receives the state that the link reports.
  connect(link(), &ZnCGTransClass::signalConnect, this, &ZnEasySubtitlesDlg::slotConnect);
  connect(ZnCGEditGlobalSetting::instance(), &ZnCGEditGlobalSetting::signalCGResolutionChanged,
          this, &ZnEasySubtitlesDlg::slotChangeWidthAndHeight);
}

// Takes ownership of the page. A null page is ignored, and so is a second page while one is
// attached; DetachCG has to come in between.
void ZnEasySubtitlesDlg::AttachCG(ZnCG* page) {
  if (page_ || !page)
    return;
  page_ = page;
  // The cast gives null if no text layer was made. Everything that draws then stops in
  // RenderSubtitleImage, which checks for it.
  layer_ = qobject_cast<ZnCGWord*>(page_->AddCGItem(ZnCG_NS::CSoureType_Text));
  if (layer_)
    layer_->SetLayerName(QString::fromLatin1(kLayerName));
  settings_ = new ZnSubtitlesSetDlg(layer_, page_, nullptr);
  // The screen under the mouse is preferred; screenAt returns null when the point lies on no
  // screen, and the primary one is used then.
  const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (screen) {
    QRect frame = settings_->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    settings_->move(frame.topLeft());
  }
}

// Hands the page and its ownership back to the caller, or null if none is attached. The layer
// pointer is cleared without deleting the layer.
ZnCG* ZnEasySubtitlesDlg::DetachCG() {
  if (!page_)
    return nullptr;
  // Must precede clearing page_, because slotStopPreSee switches the preview mode off on the page
  // and skips that step for a null one.
  if (timer_)
    slotStopPreSee();
  ZnCG* page = page_;
  page_ = nullptr;
  layer_ = nullptr;
  delete settings_;
  settings_ = nullptr;
  return page;
}

void ZnEasySubtitlesDlg::UpdatePreseeSize() {
  if (page_)
    presee_->SetPreseeSize(page_->getCGResolution());
}

// False means that nothing was drawn, and the callers then neither publish nor preview. An empty
// selection is told to the user here; an oversized picture is told by RenderSubtitleImage.
bool ZnEasySubtitlesDlg::PrepareSubtitle() {
  const QList<QListWidgetItem*> chosen = m_pShowArea->selectedItems();
  if (chosen.isEmpty()) {
    tell(QStringLiteral("发送内容为空，请选择发送内容."));
    return false;
  }
  const bool reverse = settings_ && settings_->IsReversed();
  QStringList texts;
  for (const QListWidgetItem* line : chosen)
    texts << (reverse ? reversedLines(line->text()) : line->text());
  return RenderSubtitleImage(texts.join(QLatin1Char('\n')));
}

// Measures the text first, sizes the picture to it and then draws, so the picture is as large as
// its text and independent of the page size. The layer is changed only at the end, which leaves
// its former picture in place when the text is refused.
bool ZnEasySubtitlesDlg::RenderSubtitleImage(const QString& text) {
  if (!layer_)
    return false;
  QFont font(layer_->GetFontName());
  // A font sized in pixels reports a point size of -1; the default size of the new font is kept in
  // that case.
  const int pointSize = layer_->GetFont().pointSize();
  if (pointSize > 0)
    font.setPointSize(pointSize);
  font.setStyle(layer_->GetItalic() ? QFont::StyleItalic : QFont::StyleNormal);
  font.setWeight(layer_->GetBold() ? QFont::Bold : QFont::Normal);
  font.setUnderline(layer_->GetUnderLine());
  const int alignment = int(layer_->GetAlignment());
  const QFontMetrics metrics(font);
  const QStringList lines = text.split(QLatin1Char('\n'));
  int width = 0;
  int lineHeight = 0;
  for (const QString& line : lines) {
    // The added space gives spare room beside the widest line, and a blank text still gets a width
    // above 0. A width of 0 would make a null image that cannot be painted on.
    const QSize size = metrics.size(alignment | Qt::AlignVCenter, line + QLatin1Char(' '));
    width = qMax(width, size.width());
    lineHeight = qMax(lineHeight, size.height());
  }
  // The tallest line counts for all of them: three lines with a height of 20 and a leading of 2
  // give 66.
  const int height = (lineHeight + metrics.leading()) * lines.size();
  // A side equal to the limit is already refused. If both sides are too large, the message names
  // the width.
  if (width >= kMaxPictureSide || height >= kMaxPictureSide) {
    const QString side = width >= kMaxPictureSide ? QStringLiteral("宽度") : QStringLiteral("高度");
    tell(QStringLiteral("选中文字的%1超出限制,请删减后重试!").arg(side));
    return false;
  }
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new image has undefined pixels, so it is cleared before the text is drawn over it.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setFont(font);
  painter.setPen(layer_->GetColor());
  painter.drawText(QRect(0, 0, width, height), alignment, text);
  // Painting is finished before the picture is handed to the layer.
  painter.end();
  layer_->SetWordImage(picture);
  return true;
}

void ZnEasySubtitlesDlg::slotSend() {
  // Checking page_ covers settings_ as well, since AttachCG creates the settings dialog with the
  // page and DetachCG clears both. The picture has to be on the layer before the page is
  // published.
  if (!page_ || !PrepareSubtitle())
    return;
  settings_->slotSave();
  link()->PublishCG(page_);
}

void ZnEasySubtitlesDlg::slotCancle() {
  if (page_)
    link()->CanclePublishCG(page_);
}

void ZnEasySubtitlesDlg::onClicStartButton() {
  // One preview at a time: a second start would leave a timer behind.
  if (!page_ || timer_ || !PrepareSubtitle())
    return;
  settings_->slotSave();
  // Preview mode is switched on and the position set back to 0 before the first tick, so each
  // preview starts from the beginning. slotStopPreSee undoes the mode again.
  page_->SetPreView(true, true);
  page_->SetCurTick(0);
  const QSize size = page_->getCGResolution();
  presee_->SetPreseeSize(size);
  // The widget shows the page's shared texture, so the size passed with the handle is that of the
  // same page.
  preview_->setSharedTexture(size, page_->getSharedD3dHandle());
  timer_ = new QTimer();
  // The default coarse timer may deviate by about five percent, which would make the frame pace
  // uneven.
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &ZnEasySubtitlesDlg::onTimer);
  timer_->start(kPreviewPeriodMs);
  presee_->show();
}

void ZnEasySubtitlesDlg::onTimer() {
  if (!page_)
    return;
  // The page advances first and the widget is repainted after it. The update call merely schedules
  // the repaint, which follows when control returns to the event loop.
  page_->ProcessCartoon();
  preview_->update();
}

// Also works when no preview is running: the timer part is skipped, while the page still leaves
// preview mode and the textures are released.
void ZnEasySubtitlesDlg::slotStopPreSee() {
  if (timer_) {
    disconnect(timer_, nullptr, this, nullptr);
    timer_->stop();
    delete timer_;
    // Cleared because onClicStartButton refuses to start as long as this pointer is set.
    timer_ = nullptr;
  }
  if (page_)
    page_->SetPreView(false, true);
  preview_->releaseTextures();
}

void ZnEasySubtitlesDlg::slotStopGlobalPreview() {
  slotStopPreSee();
}

void ZnEasySubtitlesDlg::slotsConnect() {
  if (connected_)
    emit SignalConnect();
  else
    emit SignalDisconnect();
}

void ZnEasySubtitlesDlg::slotConnect(bool bSucess) {
  // Remembered for slotsConnect, which picks its signal by this state at the next click.
  connected_ = bSucess;
  m_pConnectButton->setStyleSheet(bSucess ? pictureStyle(QStringLiteral("link_4"),
                                                         QStringLiteral("link_5"),
                                                         QStringLiteral("link_6"))
                                          : pictureStyle(QStringLiteral("link")));
}

void ZnEasySubtitlesDlg::appendLine(const QString& text) {
  // Giving the list to the constructor appends the item and makes the list its owner.
  auto* line = new QListWidgetItem(text, m_pShowArea);
  // Items are not editable by default, and without this flag the double-click trigger would have
  // no effect on them.
  line->setFlags(line->flags() | Qt::ItemIsEditable);
}

void ZnEasySubtitlesDlg::slotInsert() {
  // The whole field becomes one entry, line breaks included, so two typed lines are selected and
  // sent together. An empty field adds an empty entry.
  appendLine(m_pContent->toPlainText());
  m_pShowArea->setEditTriggers(QAbstractItemView::DoubleClicked);
  m_pContent->clear();
}

QString ZnEasySubtitlesDlg::askFile() {
  return QFileDialog::getOpenFileName(this, QStringLiteral("打开字幕文件"), QString(),
                                      QStringLiteral("字幕文件(*.txt)"));
}

void ZnEasySubtitlesDlg::slotInsertTxt() {
  const QString path = askFile();
  // The path is empty when the user cancels the file dialog.
  if (path.isEmpty())
    return;
  QStringList lines;
  const ZnSubtitleFile::Result read = ZnSubtitleFile::Read(path, &lines);
  // A file that cannot be opened ends the import without a message, while other failures are told.
  // In both cases the list stays as it was, since lines are appended only after a successful read.
  if (read == ZnSubtitleFile::CannotOpen)
    return;
  if (read != ZnSubtitleFile::Ok) {
    tell(ZnSubtitleFile::ErrorText(read));
    return;
  }
  for (const QString& line : lines)
    appendLine(line);
  m_pShowArea->setEditTriggers(QAbstractItemView::DoubleClicked);
}

void ZnEasySubtitlesDlg::slotChange() {
  m_pShowArea->slotChange();
}

void ZnEasySubtitlesDlg::slotDelete() {
  m_pShowArea->slotDel();
}

void ZnEasySubtitlesDlg::slotClear() {
  m_pShowArea->slotClear();
}

void ZnEasySubtitlesDlg::slotSetSubcribe() {
  // There is no settings dialog before AttachCG or after DetachCG, and the button then does
  // nothing.
  if (settings_)
    settings_->exec();
}

void ZnEasySubtitlesDlg::slotChangeWidthAndHeight(QSize size) {
  // Uses the size from the signal and not the page's, so the preview window follows a resolution
  // change even with no page attached.
  presee_->SetPreseeSize(size);
}
