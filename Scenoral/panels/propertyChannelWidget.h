#pragma once

#include "propertyCommonWidget.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>

#include <memory>

class ZnGrayButton;
class ZnScreenClipingDlg;

// The channel panel: one button that opens the crop dialog of the bound
// channel layer, which pushes the channel command itself.
class propertyChannelWidget : public propertyCommonWidget<ZnCGChannel> {
  Q_OBJECT

 public:
  explicit propertyChannelWidget(QWidget* parent = nullptr);
  ~propertyChannelWidget() override;

  ZnGrayButton* settingsButton() const { return button_; }
  // The dialog the button opens for the bound layer; null before the first
  // click.
  ZnScreenClipingDlg* clipDialog() const { return dialog_.get(); }

 public slots:
  void slotButtonClick();

 protected:
  void updateUI() override {}

 private:
  ZnGrayButton* button_;
  std::unique_ptr<ZnScreenClipingDlg> dialog_;
};
