#include "ZnExhibitionPage.h"

#include "ZnCGEditGlobalSetting.h"
#include "ZnCGManager.h"
#include "dialogs/ZnMsgDlg.h"
#include "IpOutput/ZnCGTransClass.h"

#include <ZnCG/ZnCG.h>

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

namespace {

constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 90;
constexpr int kIpOutput = 1;

QString sendText(int state) {
  if (state == 0)
    return QString();
  return state == 4 ? QStringLiteral("SDI输出中") : QStringLiteral("IP输出中");
}

}  // namespace

ZnExhibitionPage::ZnExhibitionPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ZnExhibitionPage"));
  thumbnail_ = new QLabel(this);
  thumbnail_->setObjectName(QStringLiteral("ZnExhibitionPage_thumbnail"));
  thumbnail_->setFixedSize(kThumbnailWidth, kThumbnailHeight);
  thumbnail_->setAlignment(Qt::AlignCenter);
  number_ = new QLabel(this);
  number_->setObjectName(QStringLiteral("ZnExhibitionPage_number"));
  name_ = new QLabel(this);
  name_->setObjectName(QStringLiteral("ZnExhibitionPage_name"));
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("ZnExhibitionPage_state"));
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(10, 6, 10, 6);
  layout->addWidget(thumbnail_, 0, 0, 1, 3);
  layout->addWidget(number_, 1, 0);
  layout->addWidget(name_, 1, 1);
  layout->addWidget(state_, 1, 2);
  layout->setColumnStretch(1, 1);
}

void ZnExhibitionPage::SetCG(ZnCG* page, QListWidgetItem* row) {
  if (page_)
    disconnect(page_, nullptr, this, nullptr);
  page_ = page;
  row_ = row;
  list_ = row ? row->listWidget() : nullptr;
  if (page_) {
    connect(page_, &ZnCG::signalDataChanged, this, &ZnExhibitionPage::refresh);
    connect(page_, &ZnCG::signalItemInserted, this, &ZnExhibitionPage::refresh);
    connect(page_, &ZnCG::signalItemMoved2, this, &ZnExhibitionPage::refresh);
    connect(page_, &ZnCG::signalItemAboutToBeRemoved, this, &ZnExhibitionPage::refresh);
    connect(page_, &QObject::destroyed, this, &ZnExhibitionPage::refresh);
  }
  // Numbers follow the rows' order.
  ZnCGManager* registry = ZnCGManager::instance();
  disconnect(registry, nullptr, this, nullptr);
  connect(registry, &ZnCGManager::signalCGIndexChanged, this, &ZnExhibitionPage::refresh);
  connect(registry, &ZnCGManager::signalCGAdd, this, &ZnExhibitionPage::refresh);
  connect(registry, &ZnCGManager::signalCGAbouttoDel, this, &ZnExhibitionPage::refresh);
  refresh();
}

// Found through the list, never through the row: a cleared list deletes its
// rows at once and their widgets only later.
int ZnExhibitionPage::number() const {
  if (!list_)
    return 0;
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->itemWidget(list_->item(i)) == this)
      return i + 1;
  }
  return 0;
}

void ZnExhibitionPage::refresh() {
  if (!page_) {
    number_->clear();
    name_->clear();
    state_->clear();
    thumbnail_->clear();
    return;
  }
  number_->setText(QString::number(number()));
  name_->setText(page_->GetCGName());
  state_->setText(sendText(GetSendStatus()));
  const QImage shown = page_->CreateShowImage();
  thumbnail_->setPixmap(
      shown.isNull() ? QPixmap()
                     : QPixmap::fromImage(shown.scaled(thumbnail_->size(), Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation)));
}

void ZnExhibitionPage::SetSelected(bool selected) {
  setProperty("type", selected ? QStringLiteral("selected") : QStringLiteral("normal"));
  setStyle(style());
}

int ZnExhibitionPage::GetSendStatus() const {
  return page_ ? int(page_->GetSend()) : 0;
}

void ZnExhibitionPage::slotCopy() {
  if (!page_)
    return;
  int err = 0;
  const QJsonObject page = page_->CGInfo2Json(err, true);
  if (err != 0) {
    ZnMsgDlg(GetCGErrorText(-2), 0).exec();
    return;
  }
  ZnCGEditGlobalSetting::instance()->SetCopiedCGs({page});
}

void ZnExhibitionPage::slotPublish() {
  if (!page_)
    return;
  if (ZnCGEditGlobalSetting::instance()->GetOutputMode() != kIpOutput)
    return;
  if (GetSendStatus() == 0)
    ZnCGTransClass::instance()->PublishCG(page_);
  else
    ZnCGTransClass::instance()->CanclePublishCG(page_);
}

void ZnExhibitionPage::slotCancelPublish() {
  if (!page_)
    return;
  if (ZnCGEditGlobalSetting::instance()->GetOutputMode() == kIpOutput)
    ZnCGTransClass::instance()->CanclePublishCG(page_);
}

void ZnExhibitionPage::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("复制"));
  QAction* remove = menu.addAction(QStringLiteral("删除"));
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == copy)
    slotCopy();
  else if (chosen == remove)
    emit signalDelExhibitionPage(number() - 1);
}
