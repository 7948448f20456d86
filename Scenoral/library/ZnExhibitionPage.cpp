/*
 * Shows one ZnCG page as a list item and turns clicks and menu choices into publish, withdraw,
 * rename, copy and delete requests. SetCG binds the page and connects its signals; later changes
 * arrive in slotCGUpdate, which passes them on to the name, the send state or the picture.
 * Pictures, whether drawn by the page or stored with it, end in ShowThumbnail, which adds the
 * sending overlay while sending_ is set. Publishing and withdrawing choose their target by the
 * current output mode, while deletion is just announced by a signal.
 */
#include "ZnExhibitionPage.h"

#include "IpOutput/ZnCGTransClass.h"
#include "SDIOutput/SDI_CG_Runner.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnCGLineEditLabel.h"
#include "core/ZnCGManager.h"
#include "dialogs/ZnMsgDlg.h"
#include "http/CellPictureReader.h"

#include <ZnCG/ZnCG.h>
#include <ZnUIUtility/HNsNmLayout.h>
#include <ZnUIUtility/VNsNmLayout.h>
#include <ZnUIUtility/ZnLabel.h>
#include <ZnUIUtility/ZnYellowButton.h>

#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QListWidget>
#include <QMenu>
#include <QPainter>

namespace {

// Compared as well as shown: slotPublish reads the button's text to tell publish from withdraw, so
// the button and that test must use this same string.
const char* const kPublishText = "发布";
const char* const kIcons = ":/ZnOnair_Studio/Resources/toolbar/";

QIcon menuIcon(const char* normal, const char* hover) {
  QIcon icon(QString::fromLatin1(kIcons) + QLatin1String(normal));
  icon.addFile(QString::fromLatin1(kIcons) + QLatin1String(hover), QSize(), QIcon::Active);
  return icon;
}

// Gives the value of the "type" property that selects the thumbnail's look. States 2 and 4 share
// one look; a state not listed, such as 0 or 1, gets "normal".
const char* thumbnailLook(int state) {
  switch (state) {
    case ZnCG_NS::SendType(2):
    case ZnCG_NS::SendType(4):
      return "sendPGM";
    case ZnCG_NS::SendType(3):
      return "sendPVW";
    default:
      return "normal";
  }
}

int outputMode() {
  return ZnCGEditGlobalSetting::instance()->GetOutputMode();
}

// Pictures are first brought to this size, whatever the page's aspect, then
// fitted into the thumbnail.
const QSize kReducedSize(640, 360);

// The fast first step leaves the smooth one just 640x360 pixels to work on, however large the
// source is. Both sizes are 16:9, so the result is exactly 160x90; a square source is stretched to
// fit. The image must not be null, which both callers check.
QImage thumbnailOf(const QImage& image) {
  return image.scaled(kReducedSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)
      .scaled(ZnExhibitionPage::kThumbnailWidth, ZnExhibitionPage::kThumbnailHeight,
              Qt::KeepAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

ZnExhibitionPage::ZnExhibitionPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ZnExhibitionPage"));
  // Without this policy Qt does not emit customContextMenuRequested and the menu would not open.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          &ZnExhibitionPage::slotRightClickCGList);

  thumbnail_ = new ZnLabel(this);
  thumbnail_->setObjectName(QStringLiteral("ZnExhibitionPage_m_uiShowLabel"));
  thumbnail_->setAlignment(Qt::AlignLeft);
  thumbnail_->setProperty("type", QStringLiteral("normal"));
  thumbnail_->setFixedSize(kThumbnailWidth, kThumbnailHeight);

  number_ = new QLabel(this);
  number_->setObjectName(QStringLiteral("ZnExhibitionPage_number"));
  nameLabel_ = new ZnCGLineEditLabel(this);
  nameLabel_->setObjectNames(QStringLiteral("ZnExhibitionPage_EditLabel"));
  nameLabel_->setText(name_);
  connect(nameLabel_, &ZnCGLineEditLabel::updateItemName, this,
          &ZnExhibitionPage::slotItemNameEditfinished);
  auto* nameRow = new HNsNmLayout();
  nameRow->setContentsMargins(9, 5, 0, 0);
  nameRow->setSpacing(6);
  nameRow->addWidget(number_);
  nameRow->addWidget(nameLabel_);
  nameRow->addStretch();

  sendButton_ = new ZnYellowButton(this);
  sendButton_->setProperty("type", QStringLiteral("ZnExhibitionPage_sendButton"));
  // An explicit hide keeps the button out of sight when the item itself is first shown; selection
  // and the pointer bring it up later.
  sendButton_->hide();
  sendButton_->setText(QString::fromUtf8(kPublishText));
  connect(sendButton_, &QPushButton::clicked, this, &ZnExhibitionPage::slotPublish);
  // The button sits at the thumbnail's top right corner.
  auto* over = new VNsNmLayout(thumbnail_);
  over->setContentsMargins(5, 5, 5, 0);
  auto* buttonRow = new HNsNmLayout();
  buttonRow->addStretch();
  buttonRow->addWidget(sendButton_);
  over->addLayout(buttonRow);
  over->addStretch();

  auto* thumbnailRow = new HNsNmLayout();
  thumbnailRow->setAlignment(Qt::AlignCenter);
  thumbnailRow->addWidget(thumbnail_);

  auto* layout = new VNsNmLayout(this);
  layout->setSpacing(9);
  layout->addLayout(nameRow);
  layout->addLayout(thumbnailRow);

  sendingPicture_ = QPixmap(QStringLiteral(":/ZnOnair_Studio/Resources/sending.png"));
}

ZnExhibitionPage::~ZnExhibitionPage() = default;

QLabel* ZnExhibitionPage::nameLabel() const {
  return nameLabel_;
}

QLabel* ZnExhibitionPage::thumbnailLabel() const {
  return thumbnail_;
}

QWidget* ZnExhibitionPage::sendButton() const {
  return sendButton_;
}

void ZnExhibitionPage::SetCG(ZnCG* page, QListWidgetItem* row) {
  page_ = page;
  row_ = row;
  list_ = row ? row->listWidget() : nullptr;
  // Numbers follow the rows' order.
  ZnCGManager* registry = ZnCGManager::instance();
  // Drops connections left by an earlier binding, so that binding again does not refresh the
  // number twice for one signal.
  disconnect(registry, nullptr, this, nullptr);
  connect(registry, &ZnCGManager::signalCGIndexChanged, this, &ZnExhibitionPage::refreshNumber);
  connect(registry, &ZnCGManager::signalCGAdd, this, &ZnExhibitionPage::refreshNumber);
  connect(registry, &ZnCGManager::signalCGAbouttoDel, this, &ZnExhibitionPage::refreshNumber);
  // Blank if the item is not yet the row's widget; a later registry signal then fills the number
  // in.
  refreshNumber();
  if (!page)
    return;
  connect(page, &QObject::destroyed, this, &ZnExhibitionPage::slotDetachCG);
  connect(page, &ZnCG::signalDataChanged, this, &ZnExhibitionPage::slotCGUpdate);
  connect(page, &ZnCG::signalItemInserted, this, &ZnExhibitionPage::SetDisPlayPicture);
  connect(page, &ZnCG::signalItemMoved2, this, &ZnExhibitionPage::SetDisPlayPicture);
  connect(page, &ZnCG::signalItemAboutToBeRemoved, this, &ZnExhibitionPage::SetDisPlayPicture);
  // Taken once, at binding. This is the value slotDelExhibitionPage reports; the number on display
  // comes from the row's position instead.
  index_ = page->GetCGIndex();
  SetName(page->GetCGName());
  SetDisPlayPicture();
}

void ZnExhibitionPage::SetName(const QString& name) {
  name_ = name;
  nameLabel_->setText(name);
}

// Found through the list, never through the row: a cleared list deletes its
// rows at once and their widgets only later.
int ZnExhibitionPage::number() const {
  // Returns the position counted from 1, so the widget of the third row gets 3. 0 means that the
  // list is gone or does not hold this item, and refreshNumber shows that as blank.
  if (!list_)
    return 0;
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->itemWidget(list_->item(i)) == this)
      return i + 1;
  }
  return 0;
}

void ZnExhibitionPage::refreshNumber() {
  const int shown = number();
  number_->setText(shown > 0 ? QString::number(shown) : QString());
}

// Without a page the answer is 0, the same as for a page that is not on air.
int ZnExhibitionPage::GetSendStatus() {
  return page_ ? int(page_->GetSend()) : 0;
}

void ZnExhibitionPage::slotDetachCG() {
  // When the page's destroyed signal leads here, QPointer has already cleared page_ and Qt drops
  // the connections itself. With a living page the disconnect is needed, or its signals would
  // still reach this item.
  if (page_)
    disconnect(page_, nullptr, this, nullptr);
  page_ = nullptr;
}

// level is a set of bits. A change of the name alone needs no new picture, and ShowSendStatus
// already refreshes it for a change of state. A level with both bits set equals neither constant,
// so the last test refreshes the picture as well.
void ZnExhibitionPage::slotCGUpdate(ZnCG_NS::CG_Update_Level level) {
  if (!page_)
    return;
  if (level & ZnCG_NS::CG_Update_CGName)
    SetName(page_->GetCGName());
  if (level & ZnCG_NS::CG_Update_SendStatus)
    ShowSendStatus(GetSendStatus());
  if (level != ZnCG_NS::CG_Update_CGName && level != ZnCG_NS::CG_Update_SendStatus)
    SetDisPlayPicture();
}

void ZnExhibitionPage::SetDisPlayPicture() {
  if (!page_)
    return;
  // A null image means that the page has no picture of its own; the stored one then stands in, and
  // without that the thumbnail stays as it is.
  const QImage shown = page_->CreateShowImage();
  if (shown.isNull()) {
    // Never drawn yet: the page's picture is the one it was stored with.
    if (!storedThumbnail_.isNull())
      ShowThumbnail(storedThumbnail_);
    return;
  }
  // The page's own picture takes over from here, so the stored one is released.
  storedThumbnail_ = QImage();
  ShowPicture(shown);
}

void ZnExhibitionPage::ShowStoredPicture(const QByteArray& png) {
  if (png.isEmpty())
    return;
  // The item may be deleted before the decoded picture arrives; the QPointer lets the callback
  // notice that.
  QPointer<ZnExhibitionPage> self(this);
  CellPictureReader::instance()->read(png, kReducedSize, [self](const QImage& image) {
    if (!self || image.isNull())
      return;
    self->storedThumbnail_ = thumbnailOf(image);
    // Goes through the usual path instead of showing the picture directly: if the page has been
    // drawn meanwhile, its own picture wins and the stored one is dropped. Without a page it waits
    // in storedThumbnail_ until SetCG binds one.
    self->SetDisPlayPicture();
  });
}

void ZnExhibitionPage::ShowPicture(const QImage& image) {
  if (!image.isNull())
    ShowThumbnail(thumbnailOf(image));
}

void ZnExhibitionPage::ShowThumbnail(const QImage& thumbnail) {
  // Painting detaches this copy from the image passed in, so storedThumbnail_ stays free of the
  // overlay and can be shown again once sending ends.
  QImage thumb = thumbnail;
  if (sending_) {
    QPainter painter(&thumb);
    painter.drawPixmap(0, 0, sendingPicture_);
  }
  thumbnail_->setPixmap(QPixmap::fromImage(thumb));
}

void ZnExhibitionPage::ShowSendStatus(int state) {
  sendButton_->setText(state == 0 ? QString::fromUtf8(kPublishText) : QStringLiteral("取消发布"));
  // Must be set before SetDisPlayPicture, because ShowThumbnail reads it to decide on the overlay.
  sending_ = state == ZnCG_NS::SendRequest;
  SetDisPlayPicture();
  // Paints at once rather than on return to the event loop, so the overlay is visible even if the
  // work that follows keeps this thread busy.
  if (sending_)
    repaint();
  thumbnail_->setProperty("type", QString::fromLatin1(thumbnailLook(state)));
  // Setting the style again makes the style sheet rules on "type" apply to the new value.
  thumbnail_->setStyle(thumbnail_->style());
}

void ZnExhibitionPage::SetSelected(bool selected) {
  selected_ = selected;
  if (selected) {
    // setGraphicsEffect takes ownership and deletes the effect it replaces, so repeated selection
    // does not pile up shadows; passing null removes the last one.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(3, 3);
    shadow->setBlurRadius(8);
    setGraphicsEffect(shadow);
    showSendButtonUnderPointer();
  } else {
    setGraphicsEffect(nullptr);
    sendButton_->hide();
  }
  nameLabel_->setChecked(selected);
  update();
}

void ZnExhibitionPage::enterEvent(QEvent* event) {
  if (selected_)
    sendButton_->show();
  QWidget::enterEvent(event);
}

void ZnExhibitionPage::leaveEvent(QEvent* event) {
  if (selected_)
    sendButton_->hide();
  QWidget::leaveEvent(event);
}

void ZnExhibitionPage::mouseDoubleClickEvent(QMouseEvent* event) {
  nameLabel_->startEdit();
  QWidget::mouseDoubleClickEvent(event);
}

void ZnExhibitionPage::slotItemNameEditfinished(QString itemName) {
  // An empty or unchanged name is dropped. name_ is left alone here: slotCGUpdate sets it when the
  // page reports its new name.
  if (page_ && !itemName.isEmpty() && itemName != page_->GetCGName())
    ZnCGManager::instance()->RenameCG(page_, itemName);
  update();
}

void ZnExhibitionPage::slotRightClickCGList(QPoint) {
  if (!page_)
    return;
  // Read once as the menu opens. Off air just publishing is enabled; on air, publishing again and
  // withdrawing are. Both sending entries lead to slotPublish.
  const bool onAir = GetSendStatus() != 0;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("IconMenu"));
  QAction* publish =
      menu.addAction(menuIcon("publish.png", "publish_hover.png"), QString::fromUtf8(kPublishText));
  publish->setEnabled(!onAir);
  QAction* repost =
      menu.addAction(menuIcon("repost.png", "Repost_hover.png"), QStringLiteral("重新发布"));
  repost->setEnabled(onAir);
  QAction* withdraw =
      menu.addAction(menuIcon("exist.png", "exist_hover.png"), QStringLiteral("取消发布"));
  withdraw->setEnabled(onAir);
  QAction* rename =
      menu.addAction(menuIcon("edit.png", "edit_hover.png"), QStringLiteral("重命名"));
  QAction* copy = menu.addAction(menuIcon("copy.png", "copy_hover.png"), QStringLiteral("复制"));
  QAction* remove =
      menu.addAction(menuIcon("delete.png", "delete_hover.png"), QStringLiteral("删除"));
  connect(publish, &QAction::triggered, this, &ZnExhibitionPage::slotPublish);
  connect(repost, &QAction::triggered, this, &ZnExhibitionPage::slotPublish);
  connect(withdraw, &QAction::triggered, this, &ZnExhibitionPage::slotCancelPublish);
  connect(rename, &QAction::triggered, nameLabel_, &ZnCGLineEditLabel::startEdit);
  connect(copy, &QAction::triggered, this, &ZnExhibitionPage::slotCopy);
  connect(remove, &QAction::triggered, this, &ZnExhibitionPage::slotDelExhibitionPage);
  QPointer<ZnExhibitionPage> self(this);
  menu.exec(QCursor::pos());
  // While the menu held the pointer this item may have been told of a leave
  // and no enter, or of nothing: the button follows where the pointer is now.
  if (self)
    showSendButtonUnderPointer();
}

void ZnExhibitionPage::showSendButtonUnderPointer() {
  // Tests the whole item, not just the thumbnail, and hides the button as well as showing it.
  sendButton_->setVisible(selected_ && rect().contains(mapFromGlobal(QCursor::pos())));
}

void ZnExhibitionPage::slotPublish() {
  if (!page_)
    return;
  // The item's own button withdraws once the page is on air; the menu
  // entries always send.
  const bool fromButton = sender() == sendButton_;
  if (fromButton && sendButton_->text() != QString::fromUtf8(kPublishText))
    withdraw();
  else
    send();
}

void ZnExhibitionPage::send() {
  // page_ must be set, which slotPublish checks. With neither output connected the user gets a
  // message and nothing is sent.
  switch (outputMode()) {
    case kOutputIp:
      ZnCGTransClass::instance()->PublishCG(page_);
      break;
    case kOutputSdi:
      SDI_CG_Runner::instance()->Start(page_);
      break;
    default: {
      ZnMsgDlg message(QStringLiteral("请先连接输出目标!"), 0);
      message.exec();
      break;
    }
  }
}

void ZnExhibitionPage::withdraw() {
  // Needs page_ as send does, but shows no message: each mode other than kOutputIp goes to the SDI
  // runner.
  if (outputMode() == kOutputIp)
    ZnCGTransClass::instance()->CanclePublishCG(page_);
  else
    SDI_CG_Runner::instance()->Stop(page_);
}

void ZnExhibitionPage::slotCancelPublish() {
  if (page_)
    withdraw();
}

void ZnExhibitionPage::slotCopy() {
  if (!page_)
    return;
  int err = -1;
  const QJsonObject json = page_->CGInfo2Json(err, true);
  if (err == 1) {
    ZnMsgDlg message(GetCGErrorText(-2), 0);
    message.exec();
  }
  // Stored even when cut down: the user was told.
  ZnCGEditGlobalSetting::instance()->SetCopiedCGs({json});
}

void ZnExhibitionPage::slotDelExhibitionPage() {
  // The item removes neither itself nor its page; that is left to whoever receives the signal.
  emit signalDelExhibitionPage(index_);
}
