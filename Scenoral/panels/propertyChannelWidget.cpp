#include "propertyChannelWidget.h"

#include "ZnScreenClipingDlg.h"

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

propertyChannelWidget::~propertyChannelWidget() = default;

void propertyChannelWidget::slotButtonClick() {
  if (!layer_ || !page_)
    return;
  // One dialog for the bound page; it starts from the layer at each showing.
  if (!dialog_ || dialog_->page() != page_)
    dialog_.reset(new ZnScreenClipingDlg(page_));
  dialog_->setChannelLayer(layer_);
  dialog_->exec();
}
