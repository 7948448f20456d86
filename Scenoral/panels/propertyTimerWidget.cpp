/*
 * Edits a timer layer's start value, counting direction and text format. The two combo boxes each
 * push their own command, while the start value and its display role travel together in one
 * TimerConfig. updateUI writes the layer's state back into the controls, with the boxes' signals
 * blocked so that a redraw is not taken for an edit.
 */
#include "propertyTimerWidget.h"

#include "ZnTimerWidgetManager.h"
#include "canvas/commands/LayerPropertyCommands.h"

#include <ZnUIUtility/ZnComboBox.h>
#include <ZnUIUtility/ZnGrayButton.h>
#include <ZnUIUtility/ZnLabel.h>

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>
#include <QVBoxLayout>

namespace {

// Items are added before the caller connects the box, so the index change from -1 to 0 on the
// first item reaches no slot.
ZnComboBox* typedCombo(QWidget* parent, const QStringList& items) {
  auto* box = new ZnComboBox(parent);
  box->setProperty("type", QStringLiteral("propertyTimerWidget"));
  box->setStyle(box->style());
  for (const QString& item : items)
    box->addItem(QIcon(), item);
  return box;
}

}  // namespace

propertyTimerWidget::propertyTimerWidget(QWidget* parent)
    : propertyCommonWidget<ZnCGTimer>(parent),
      beginLabel_(QStringLiteral("初始值:")),
      editor_(new ZnTimerWidgetManager),
      directionLabel_(QStringLiteral("计时格式:")),
      direction_(typedCombo(this, {QStringLiteral("正计时"), QStringLiteral("倒计时")})),
      format_(typedCombo(this,
                         {QStringLiteral("0天00:00:00:000"), QStringLiteral("0天0时0分0秒0毫秒"),
                          QStringLiteral("0天0:0:0:0"), QStringLiteral("0天00时00分00秒000毫秒")})),
      reset_(new ZnGrayButton(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(15);
  auto* beginRow = new QHBoxLayout;
  beginRow->addWidget(&beginLabel_);
  layout->addLayout(beginRow);
  // The editor is created without a parent; adding it to the layout makes it a child of the panel,
  // which then owns it.
  layout->addWidget(editor_);
  auto* directionRow = new QHBoxLayout;
  directionRow->setSpacing(5);
  directionRow->addWidget(&directionLabel_);
  directionRow->addWidget(direction_);
  layout->addLayout(directionRow);
  // The longest format is wider than the panel beside its label: the box
  // goes under the label.
  auto* formatRow = new QVBoxLayout;
  formatRow->setSpacing(5);
  auto* formatLabel = new ZnLabel(this);
  formatLabel->setObjectName(QStringLiteral("propertyTimerWidget_timeFormate"));
  formatLabel->setText(QStringLiteral("时间格式:"));
  formatRow->addWidget(formatLabel);
  formatRow->addWidget(format_);
  layout->addLayout(formatRow);
  reset_->setText(QStringLiteral("清零"));
  reset_->setProperty("type", QStringLiteral("propertyTimerWidget_reset"));
  reset_->setStyle(reset_->style());
  layout->addWidget(reset_);
  layout->addStretch();

  connect(direction_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &propertyTimerWidget::slotActionStringChanged);
  connect(format_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &propertyTimerWidget::slotActionStringChanged);
  connect(reset_, &QPushButton::clicked, this, &propertyTimerWidget::reset);
  connect(editor_, &ZnTimerWidgetManager::finishEdit, this,
          &propertyTimerWidget::SlotDisplayRoleChanged);
  connect(editor_, &ZnTimerWidgetManager::SignalPressed, this,
          &propertyTimerWidget::SlotDisplayRoleChanged);
}

void propertyTimerWidget::slotActionStringChanged(int index) {
  if (!page())
    return;
  // Both boxes share this slot, so the sender decides the command. The index is passed on
  // unchanged: 1 from the direction box is the countdown.
  if (sender() == format_)
    binding_.push<TimerFormatTypeLayerCommand>(index);
  else
    binding_.push<TimerIncreaseTypeLayerCommand>(index);
}

void propertyTimerWidget::SlotDisplayRoleChanged() {
  if (!layer() || !page())
    return;
  const int role = editor_->displayRole();
  const qint64 value = editor_->value();
  // Finishing an edit without a change ends here, so it adds no undo step. Both values must match:
  // a new role with the same begin tick is still pushed.
  if (role == layer()->GetDisplayRole() && value == layer()->GetBeginTick())
    return;
  ZnCG_NS::TimerConfig config;
  config.displayRole = quint8(role);
  config.beginTick = value;
  binding_.push<TimerConfigLayerCommand>(config);
}

void propertyTimerWidget::reset() {
  // Only the editor is cleared here; the layer follows when the editor emits one of the signals
  // tied to SlotDisplayRoleChanged.
  editor_->clearValue();
}

void propertyTimerWidget::updateUI() {
  if (!layer())
    return;
  const int role = layer()->GetDisplayRole();
  if (direction_->currentIndex() != layer()->GetRiseType() ||
      format_->currentIndex() != layer()->GetTimerFormatType() || editor_->displayRole() != role) {
    {
      const QSignalBlocker block(direction_);
      direction_->setCurrentIndex(layer()->GetRiseType());
    }
    {
      const QSignalBlocker block(format_);
      format_->setCurrentIndex(layer()->GetTimerFormatType());
    }
    editor_->setDisplayRole(role);
  }
  // Stands outside the comparison above, which does not look at the begin value, and after the
  // role, so that the value is set under the layer's own role.
  editor_->setValue(layer()->GetBeginTick());
}
