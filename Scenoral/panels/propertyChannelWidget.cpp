/*
 * Builds the settings row and, on a click, runs a modal crop dialog for the bound layer. The
 * dialog is the one held by the layer's timeline companion if there is one, else dialog_, made on
 * first need and kept for later clicks.
 */
#include "propertyChannelWidget.h"

#include "canvas/ZnScreenClipingDlg.h"
#include "timeline/ZnCGSubItemUi.h"
#include "timeline/ZnCGUi.h"

#include <ZnUIUtility/ZnGrayButton.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

propertyChannelWidget::propertyChannelWidget(QWidget* parent)
    : propertyCommonWidget<ZnCGChannel>(parent), button_(new ZnGrayButton(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(5);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("通道设置:"), this));
  button_->setProperty("myname", QStringLiteral("propertyChannelWidget_set"));
  button_->setStyle(button_->style());
  row->addWidget(button_);
  layout->addLayout(row);
  layout->addStretch();
  connect(button_, &QPushButton::clicked, this, &propertyChannelWidget::slotButtonClick);
}

// Defined here because deleting the unique_ptr's dialog needs the complete ZnScreenClipingDlg
// type, which the header only declares.
propertyChannelWidget::~propertyChannelWidget() = default;

// The layer's companion keeps its crop dialog; a layer without one gets the
// panel's own, so the button always opens the layer's settings.
void propertyChannelWidget::slotButtonClick() {
  if (!layer() || !page())
    return;
  ZnCGManager* registry = ZnCGManager::instance();
  ZnCGUi* controller = registry ? registry->GetCGUi(page()) : nullptr;
  ZnCGSubItemUi* companion = controller ? controller->getSubItemUi(layer()) : nullptr;
  if (ZnScreenClipingDlg* dialog = companion ? companion->getClipDialog() : nullptr) {
    dialog->exec();
    return;
  }
  // The panel's dialog is made for one page, so a change of page replaces it; on the same page it
  // is reused and only the layer is set anew.
  if (!dialog_ || dialog_->page() != page())
    dialog_.reset(new ZnScreenClipingDlg(page()));
  dialog_->setChannelLayer(layer());
  dialog_->exec();
}
