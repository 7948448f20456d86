#pragma once

#include <QWidget>

class ZnComboBox;
class ZnLabel;

// Shows and sets the canvas zoom as a percentage, 20% to 150%.
class zoomWidget : public QWidget {
  Q_OBJECT

 public:
  explicit zoomWidget(QWidget* parent = nullptr);

  ZnComboBox* comboBox() const { return combo_; }

 public slots:
  void slotRatioChanged(double ratio);
  void slotComboboxCurrentChanged(const QString& text);

 private:
  ZnLabel* title_ = nullptr;
  ZnComboBox* combo_ = nullptr;
};
