/*
 * Joins a begin-value editor, two combo boxes and a reset button to one timer layer; edits leave
 * through the slots as commands and updateUI reads the layer back.
 */
#pragma once

#include "propertyCommonWidget.h"

#include <ZnCG/SourceItem/ZnCGTimer.h>

#include <QLabel>

class ZnComboBox;
class ZnGrayButton;
class ZnTimerWidgetManager;

// The count-timer panel: begin value with its units, count direction and
// text format, and "清零".
class propertyTimerWidget : public propertyCommonWidget<ZnCGTimer> {
  Q_OBJECT

 public:
  explicit propertyTimerWidget(QWidget* parent = nullptr);

  ZnTimerWidgetManager* durationEditor() const { return editor_; }
  ZnComboBox* directionBox() const { return direction_; }
  ZnComboBox* formatBox() const { return format_; }
  ZnGrayButton* resetButton() const { return reset_; }

 public slots:
  void slotActionStringChanged(int index);
  void SlotDisplayRoleChanged();
  void reset();

 protected:
  void afterAttachModel() override {}
  void beforeDetachModel() override {}
  void updateUI() override;

 private:
  QLabel beginLabel_;
  // Hides the base's editor_, the in-place text editor; within this class the name means the
  // begin-value editor.
  ZnTimerWidgetManager* editor_;
  QLabel directionLabel_;
  ZnComboBox* direction_;
  ZnComboBox* format_;
  ZnGrayButton* reset_;
};
