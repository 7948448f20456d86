/*
 * Keeps the combo box and the canvas's zoom in step in both directions: a changed text sets the
 * ratio, and the canvas's size signal sets the text. The canvas is looked up again for each change
 * of text, but its signal is connected only in the constructor, so the canvas must be registered
 * by then for its zoom to show here.
 */
#include "zoomWidget.h"

#include "core/ZnCGManager.h"
#include "ZnCGShowWidget.h"
#include "core/ZnStyleSheet.h"

#include <ZnUIUtility/ZnComboBox.h>
#include <ZnUIUtility/ZnLabel.h>

#include <QVBoxLayout>

namespace {

ZnCGShowWidget* canvas() {
  ZnCGManager* registry = ZnCGManager::instance();
  return registry ? registry->GetShowWidget() : nullptr;
}

}  // namespace

zoomWidget::zoomWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("zoomWidget"));
  ApplyOwnStyleSheet(this);
  auto* layout = new QVBoxLayout;
  title_ = new ZnLabel(QStringLiteral("zoomWidget_m_titleLabel"), this);
  title_->resetDefaultObjectName();
  title_->setText(QStringLiteral("工作区缩放:"));
  combo_ = new ZnComboBox(this);
  for (int percent = 20; percent <= 150; percent += 10)
    combo_->addItem(QStringLiteral("%1%").arg(percent));
  layout->addWidget(title_);
  layout->addWidget(combo_);
  setLayout(layout);
  // Connected after the items are in, because adding the first one makes 20% the current text and
  // would zoom the canvas to it.
  connect(combo_, &QComboBox::currentTextChanged, this, &zoomWidget::slotComboboxCurrentChanged);
  if (ZnCGShowWidget* shown = canvas()) {
    connect(shown, &ZnCGShowWidget::signalSizeChanged, this,
            [this](QSize, double ratio) { slotRatioChanged(ratio); });
  }
}

void zoomWidget::slotComboboxCurrentChanged(const QString& text) {
  bool ok = false;
  // Cuts off the percent sign, so "150%" gives 150 and a ratio of 1.5. Text that is not a number
  // leaves ok false and the zoom as it was.
  const int percent = text.left(text.size() - 1).toInt(&ok, 10);
  ZnCGShowWidget* shown = canvas();
  if (ok && shown)
    shown->setRatio(percent / 100.0);
}

void zoomWidget::slotRatioChanged(double ratio) {
  // Showing the canvas's zoom must not set it again.
  disconnect(combo_, &QComboBox::currentTextChanged, this, &zoomWidget::slotComboboxCurrentChanged);
  // Rounding to a whole percent gives the exact text of an item where there is one, as 0.5 gives
  // "50%".
  combo_->setCurrentText(QString::number(qRound64(ratio * 100)) + QLatin1Char('%'));
  connect(combo_, &QComboBox::currentTextChanged, this, &zoomWidget::slotComboboxCurrentChanged);
}
