/*
 * Turns picks in two combo boxes into undo commands for the clock layer and shows the layer's
 * values in them. The row index is itself the value sent, so the order of the items must not
 * change. The boxes are filled before they are connected, and updateUI disconnects them while it
 * sets them, so that filling and redrawing push nothing.
 */
#include "propertyClockWidget.h"

#include "canvas/commands/LayerPropertyCommands.h"

#include <ZnUIUtility/VNsNmLayout.h>
#include <ZnUIUtility/ZnComboBox.h>

#include <QHBoxLayout>
#include <QStyle>

namespace {

ZnComboBox* typedCombo(QWidget* parent) {
  auto* box = new ZnComboBox(parent);
  box->setProperty("type", QStringLiteral("propertyClockWidget"));
  // Setting the style again lets style sheet rules that select on the property take effect, as it
  // was set after construction.
  box->setStyle(box->style());
  return box;
}

// The engine shows date and time for every type but 1 (date) and 2 (time).
int formatIndexOf(int type) {
  return type == 1 || type == 2 ? type : 0;
}

}  // namespace

propertyClockWidget::propertyClockWidget(QWidget* parent)
    : propertyCommonWidget<ZnCGClock>(parent),
      formatLabel_(QStringLiteral("格式:")),
      format_(typedCombo(this)),
      zoneLabel_(QStringLiteral("时区")),
      zone_(typedCombo(this)) {
  setMaximumHeight(200);
  for (const QString& item : {QStringLiteral("年-月-日 时:分:秒"), QStringLiteral("年-月-日"),
                              QStringLiteral("时:分:秒")})
    format_->addItem(QIcon(), item);
  auto* formatRow = new QHBoxLayout;
  formatRow->addWidget(&formatLabel_);
  formatRow->addWidget(format_);
  auto* zoneRow = new QHBoxLayout;
  zoneRow->addWidget(&zoneLabel_);
  zoneRow->addWidget(zone_);
  fillTimeZones();
  connectBoxes();
  auto* layout = new VNsNmLayout(this);
  layout->setContentsMargins(10, 0, 10, 0);
  layout->setSpacing(5);
  layout->addLayout(formatRow);
  layout->addLayout(zoneRow);
  layout->addStretch();
}

void propertyClockWidget::fillTimeZones() {
  static const char* const kLabels[] = {
      "伦敦(UTC)",           "柏林(UTC+1)",         "雅典(UTC+2)",     "莫斯科(UTC+3)",
      "阿布扎比(UTC+4)",     "伊斯兰堡(UTC+5)",     "伦敦达卡(UTC+6)", "曼谷(UTC+7)",
      "北京(UTC+8)",         "东京(UTC+9)",         "堪培拉(UTC+10)",  "伦霍尼亚拉敦(UTC+11)",
      "惠灵顿(UTC+12)",      "蓬塔德尔加达(UTC-1)", "华盛顿(UTC-2)",   "巴西利亚(UTC-3)",
      "加拉加斯(UTC-4)",     "纽约(UTC-5)",         "墨西哥城(UTC-6)", "盐湖城(UTC-7)",
      "洛杉矶(UTC-8)",       "朱诺(UTC-9)",         "檀香山(UTC-10)",  "中途岛(UTC-11)",
      "盐湖城马朱罗(UTC-12)"};
  zoneLabels_.clear();
  for (int i = 0; i < int(sizeof(kLabels) / sizeof(kLabels[0])); ++i)
    zoneLabels_.insert(i, QString::fromUtf8(kLabels[i]));
  // QMap iterates in key order, so the rows follow the table: 0 to 12 are UTC to UTC+12, 13 to 24
  // are UTC-1 to UTC-12. New York (UTC-5) is row 12 + 5 = 17.
  for (const QString& label : qAsConst(zoneLabels_))
    zone_->addItem(label);
  zone_->setCurrentIndex(8);
}

void propertyClockWidget::connectBoxes() {
  connect(format_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &propertyClockWidget::slotFormatStringChanged);
  connect(zone_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &propertyClockWidget::slotTimeZoneChanged);
}

void propertyClockWidget::disconnectBoxes() {
  // Must mirror connectBoxes: a connection left in place would be doubled by the next connect and
  // run its slot twice per change.
  disconnect(format_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
             &propertyClockWidget::slotFormatStringChanged);
  disconnect(zone_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
             &propertyClockWidget::slotTimeZoneChanged);
}

void propertyClockWidget::slotFormatStringChanged(int index) {
  if (page())
    binding_.push<ClockTypeLayerCommand>(index);
  // Moves the focus from the box to the panel, even when no page is bound.
  setFocus(Qt::OtherFocusReason);
}

void propertyClockWidget::slotTimeZoneChanged(int index) {
  if (page())
    binding_.push<ClockZoneLayerCommand>(index);
  setFocus(Qt::OtherFocusReason);
}

void propertyClockWidget::updateUI() {
  if (!layer())
    return;
  const int format = formatIndexOf(layer()->GetType());
  const int zone = layer()->GetTimeZone();
  if (format == format_->currentIndex() && zone == zone_->currentIndex())
    return;
  disconnectBoxes();
  format_->setCurrentIndex(format);
  // A zone outside the list shows as row 8, UTC+8, without being written to the layer: 30 is past
  // the 25 rows, so 8 is shown.
  zone_->setCurrentIndex(zone >= 0 && zone < zone_->count() ? zone : 8);
  connectBoxes();
}
