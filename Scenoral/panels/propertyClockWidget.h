/*
 * Binds two combo boxes to a clock layer: picks go out as commands through the two slots, and
 * updateUI brings the layer's values back.
 */
#pragma once

#include "propertyCommonWidget.h"

#include <ZnCG/SourceItem/ZnCGClock.h>

#include <QLabel>
#include <QMap>

class ZnComboBox;

// The clock panel: what the clock shows and the time zone it shows.
class propertyClockWidget : public propertyCommonWidget<ZnCGClock> {
  Q_OBJECT

 public:
  explicit propertyClockWidget(QWidget* parent = nullptr);

  ZnComboBox* formatBox() const { return format_; }
  ZnComboBox* zoneBox() const { return zone_; }

 public slots:
  void slotFormatStringChanged(int index);
  void slotTimeZoneChanged(int index);

 protected:
  void updateUI() override;

 private:
  void fillTimeZones();
  void connectBoxes();
  void disconnectBoxes();

  // The layout makes these labels children of the panel; as members they are destroyed before the
  // QWidget base, which therefore does not delete them.
  QLabel formatLabel_;
  ZnComboBox* format_;
  QLabel zoneLabel_;
  ZnComboBox* zone_;
  QMap<int, QString> zoneLabels_;
};
