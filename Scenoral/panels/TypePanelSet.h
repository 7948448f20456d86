#pragma once

class QStackedWidget;
class ZnCG;
class ZnCGSubItem;
class propertyChannelWidget;
class propertyClockWidget;
class propertyImageWidget;
class propertyMovieWidget;
class propertyTimerWidget;
class propertyXDataWidget;

// The six type panels in the main window's type-panel stack, in the order
// timer, clock, data, channel, image sequence, movie; bound to the current
// page together and to the one selected layer of their type.
class TypePanelSet {
 public:
  explicit TypePanelSet(QStackedWidget* stack);

  void setCG(ZnCG* page);
  void detachAll();
  // Attaches the panel of the layer's type; false for types without one.
  bool attach(ZnCGSubItem* layer);

  propertyTimerWidget* timer() const { return timer_; }
  propertyClockWidget* clock() const { return clock_; }
  propertyXDataWidget* data() const { return data_; }
  propertyChannelWidget* channel() const { return channel_; }
  propertyImageWidget* image() const { return image_; }
  propertyMovieWidget* movie() const { return movie_; }

 private:
  propertyTimerWidget* timer_;
  propertyClockWidget* clock_;
  propertyXDataWidget* data_;
  propertyChannelWidget* channel_;
  propertyImageWidget* image_;
  propertyMovieWidget* movie_;
};
