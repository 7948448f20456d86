/*
 * Builds the panel and wires its buttons to the frame ruler. Adding a sign goes through the owner:
 * the click emits signalAddSign, the owner reads the frame with addSign and hands the full list to
 * updateData, which fills the ruler. Removing and playing act on the ruler directly. The ruler
 * reports back with updateFrameNum, shown in the label, and valueChanged, passed on as
 * updateSignProperty.
 */
#include "ZnTrackSettingWidget.h"

#include <QStyle>

#include "HNsNmLayout.h"
#include "VNsNmLayout.h"
#include "ZnButton.h"
#include "ZnLabel.h"
#include "ZnScaleWidget.h"

namespace {
const int kFrameLabelSpacing = 5;
const int kButtonSpacing = 10;
}  // namespace

ZnTrackSettingWidget::ZnTrackSettingWidget(QwtScaleDraw::Alignment, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ZnTrackSettingWidget"));
  initUi();
}

// Changes nothing here; the new marker appears when the owner calls updateData with a list that
// contains this frame.
int ZnTrackSettingWidget::addSign() {
  return m_scaleWidget->currentFrame();
}

void ZnTrackSettingWidget::updateData(const QList<int>& frames) {
  m_scaleWidget->setSigns(frames);
}

// Covers the three sign buttons only, so playback stays usable while editing is disabled.
void ZnTrackSettingWidget::setEnableTrace(bool enable) {
  m_addSign->setEnabled(enable);
  m_removeSign->setEnabled(enable);
  m_removeAllSign->setEnabled(enable);
  m_scaleWidget->update();
}

void ZnTrackSettingWidget::valueChanged(int value) {
  emit updateSignProperty(value);
}

void ZnTrackSettingWidget::initUi() {
  const auto button = [this](const char* name) {
    return new ZnButton(QStringLiteral("ZnTrackSettingWidget_") + QLatin1String(name), this);
  };
  m_addSign = button("m_addSign");
  m_removeSign = button("m_removeSign");
  m_removeAllSign = button("m_removeAllSign");
  ZnButton* stop = button("stopPlay");
  ZnButton* back = button("backPlay");
  ZnButton* play = button("normalPlay");
  ZnButton* forward = button("forwardPlay");
  ZnButton* loop = button("loopPlay");

  auto* frameNumLabel = new ZnLabel(QStringLiteral("ZnTrackSettingWidget_frameNumLable"), this);
  // Replaces the name given to the constructor, so the general ZnLabel style rules apply.
  frameNumLabel->resetDefaultObjectName();
  frameNumLabel->setText(QStringLiteral("帧数:"));

  m_frameLabel = new ZnLabel(QStringLiteral("ZnTrackSettingWidget_m_frameLabel"), this);
  m_frameLabel->resetDefaultObjectName();
  m_frameLabel->setText(QStringLiteral("0"));
  m_frameLabel->setProperty("type", QStringLiteral("frameLabel"));
  // The property alone does not restyle the label; setting the style again has the rules evaluated
  // with it.
  m_frameLabel->setStyle(m_frameLabel->style());

  auto* frameRow = new HNsNmLayout(nullptr);
  frameRow->addStretch();
  frameRow->addSpacing(kFrameLabelSpacing);
  frameRow->addWidget(frameNumLabel);
  frameRow->addWidget(m_frameLabel);
  auto* frameNumWidget = new ZnLabel(QStringLiteral("ZnTrackSettingWidget_frameNumWidget"), this);
  // Installing the layout makes both labels children of this widget, so they move and hide
  // together.
  frameNumWidget->setLayout(frameRow);

  auto* buttonRow = new HNsNmLayout(nullptr);
  buttonRow->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  buttonRow->setContentsMargins(10, 0, 20, 0);
  buttonRow->setSpacing(kButtonSpacing);
  buttonRow->addWidget(m_addSign);
  buttonRow->addWidget(m_removeSign);
  buttonRow->addWidget(m_removeAllSign);
  buttonRow->addStretch();
  buttonRow->addWidget(stop);
  buttonRow->addWidget(back);
  buttonRow->addWidget(play);
  buttonRow->addWidget(forward);
  buttonRow->addWidget(loop);
  buttonRow->addStretch();
  buttonRow->addWidget(frameNumWidget);

  // Created without a parent; the panel takes ownership when setLayout installs the column that
  // holds it.
  m_scaleWidget = new ZnScaleWidget(QwtScaleDraw::TopScale, nullptr);

  auto* upWidget = new ZnLabel(QStringLiteral("ZnTrackSettingWidget_upWidget"), this);
  upWidget->setLayout(buttonRow);
  auto* column = new VNsNmLayout(nullptr);
  column->addWidget(upWidget);
  column->addWidget(m_scaleWidget);
  setLayout(column);

  connect(m_addSign, &ZnButton::clicked, this, &ZnTrackSettingWidget::signalAddSign);
  connect(m_removeSign, &ZnButton::clicked, this, [this] {
    // The sign at frame 0 cannot be removed here, the same rule that removeAllSigns keeps.
    if (m_scaleWidget->currentFrame() != 0)
      m_scaleWidget->removeCurrentSign();
  });
  connect(m_removeAllSign, &ZnButton::clicked, m_scaleWidget, &ZnScaleWidget::removeAllSigns);
  // The label is the context object, so the lambda is not run after the label is gone.
  connect(m_scaleWidget, &ZnScaleWidget::updateFrameNum, m_frameLabel,
          [this](int n) { m_frameLabel->setText(QString::number(n)); });
  connect(stop, &ZnButton::clicked, m_scaleWidget, &ZnScaleWidget::stopPlay);
  connect(back, &ZnButton::clicked, m_scaleWidget, &ZnScaleWidget::backPlay);
  connect(play, &ZnButton::clicked, m_scaleWidget, &ZnScaleWidget::normalPlay);
  connect(forward, &ZnButton::clicked, m_scaleWidget, &ZnScaleWidget::forwardPlay);
  connect(loop, &ZnButton::clicked, m_scaleWidget, &ZnScaleWidget::loopPlay);
  // Matched by signature text at run time: renaming the slot or changing its argument would still
  // compile but break the connection.
  connect(m_scaleWidget, SIGNAL(valueChanged(int)), this, SLOT(valueChanged(int)));
}
