#pragma once

#include "dialogs/ZnCGBaseDlg.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>

#include <QPointer>
#include <QRect>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QUndoStack;
class ZnCG;
class ZnPaintWidget;

// "通道设置": the channel, source resolution and crop of one video channel
// layer. Every showing starts from the layer; "应用" pushes one channel
// command and closes. The channel stays the layer's own unless the user
// picks another, and apply is refused while the resolution is empty or the
// crop lies outside it.
class ZnScreenClipingDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  ZnScreenClipingDlg(ZnCG* page, QWidget* parent = nullptr);

  void setChannelLayer(ZnCGChannel* layer);
  ZnCGChannel* channelLayer() const { return layer_; }
  ZnCG* page() const;
  ZnPaintWidget* surface() const { return surface_; }
  QRect appliedRect() const { return cropRect_; }
  // Reloads every field from the layer (each showing does).
  void loadFromLayer();

 public slots:
  void slotApply();
  void slotClippintRectFromUser(QRect rect);
  void slotClipRectFromEdit();
  void slotResolution();
  void slotStartCliping(bool on);
  void SlotReset();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildForm();
  // The surface takes the room of its view, the whole source in sight.
  void fitSurface();
  QSize typedResolution() const;
  QRect typedCrop() const;
  void setCropFields(const QRect& rect);
  void updateApplyState();

  QWidget* titleBar_ = nullptr;
  QScrollArea* surfaceView_ = nullptr;
  QPushButton* close_ = nullptr;
  QComboBox* channelBox_ = nullptr;
  QLineEdit* resolutionW_ = nullptr;
  QLineEdit* resolutionH_ = nullptr;
  QGroupBox* clipingGroup_ = nullptr;
  QLineEdit* cropX_ = nullptr;
  QLineEdit* cropY_ = nullptr;
  QLineEdit* cropWidth_ = nullptr;
  QLineEdit* cropHeight_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  ZnPaintWidget* surface_ = nullptr;
  QRect cropRect_;
  QPointer<ZnCG> page_;
  QPointer<QUndoStack> undoStack_;
  QPointer<ZnCGChannel> layer_;
  // Whether the user picked a channel in this showing.
  bool channelPicked_ = false;
};
