#pragma once

#include "propertyCommonWidget.h"
#include "time_display_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The controls shared by the image-sequence and movie panels: the source in
// point, out point and duration of layer class T as timecode fields at the
// layer's frame rate. Traits names the layer's getters and the two commands.
template <typename T, typename Traits>
class propertyMediaRangeWidget : public propertyCommonWidget<T> {
 public:
  explicit propertyMediaRangeWidget(QWidget* parent)
      : propertyCommonWidget<T>(parent),
        inPoint_(new time_display_widget),
        outPoint_(new time_display_widget),
        duration_(new time_display_widget) {
    auto* layout = new QVBoxLayout(this);
    addRow(layout, QStringLiteral("源入点:"), inPoint_);
    addRow(layout, QStringLiteral("源出点:"), outPoint_);
    addRow(layout, QStringLiteral("源持续时间:"), duration_);
    layout->setSpacing(5);
    layout->addStretch();
  }

  time_display_widget* inPointField() const { return inPoint_; }
  time_display_widget* outPointField() const { return outPoint_; }
  time_display_widget* durationField() const { return duration_; }

 protected:
  void afterAttachModel() override {
    const int fps = Traits::frameRate(*this->layer());
    for (time_display_widget* field : {inPoint_, outPoint_, duration_})
      field->setFrameRate(fps);
  }

  void updateUI() override {
    if (!this->layer())
      return;
    const qint64 in = Traits::inPoint(*this->layer());
    const qint64 duration = Traits::duration(*this->layer());
    inPoint_->setValue(in);
    duration_->setValue(duration);
    outPoint_->setValue(in + duration);
  }

  // The field shows the source in point, so what is typed there is one too.
  void pushInPoint(qlonglong value) {
    if (!this->layer() || !this->page())
      return;
    this->binding_.template push<typename Traits::DelayCommand>(value);
  }

  void pushDuration(QObject* sender, qlonglong value) {
    if (!this->layer() || !this->page())
      return;
    qint64 duration = sender == outPoint_ ? value - inPoint_->value() : value;
    // At least one frame: a stretch of nothing plays nothing.
    duration = qMax<qint64>(duration, qint64(duration_->msPerFrame() + 0.5));
    this->binding_.template push<typename Traits::DurationCommand>(duration);
  }

  time_display_widget* inPoint_;
  time_display_widget* outPoint_;
  time_display_widget* duration_;

 private:
  void addRow(QVBoxLayout* layout, const QString& text, time_display_widget* field) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(text, this));
    row->addWidget(field);
    layout->addLayout(row);
  }
};
