#pragma once

#include "LayerBinding.h"
#include "dialogs/ZnCGBaseDlg.h"

#include <ZnCG/ZnCGNamespace.h>

#include <QColor>
#include <QList>

class QGroupBox;
class QPushButton;
class ZnCG;
class ZnCGWord;
class ZnComboBox;
class ZnRichTextEditor;
class ZnSlider;

// "艺术字设置": text shadow and outline of every bound text-bearing layer.
// Each change is one undo command (slider drags merge into one step per
// slider); while the in-place editor is open the whole shadow or outline
// setting goes to the edited text instead. Shadow and outline exclude each
// other.
class wordartWidget : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  explicit wordartWidget(QWidget* parent = nullptr);

  void setCG(ZnCG* page);
  void setLayers(const QList<ZnCGWord*>& layers);
  void updateUI();

  QList<ZnCGWord*> layers() const { return binding_.layers(); }
  QGroupBox* shadowBox() const { return shadowBox_; }
  QGroupBox* outlineBox() const { return outlineBox_; }
  ZnSlider* shadowXSlider() const { return shadowX_; }
  ZnSlider* shadowYSlider() const { return shadowY_; }
  ZnSlider* outlineWidthSlider() const { return outlineWidth_; }
  ZnComboBox* outlineTypeBox() const { return outlineType_; }
  QPushButton* shadowColorButton() const { return shadowColorButton_; }
  QPushButton* outlineColorButton() const { return outlineColorButton_; }
  QColor shadowColor() const { return shadowColor_; }
  QColor outlineColor() const { return outlineColor_; }

  // A colour reported by the editor page: a name, or "rgb(r, g, b)".
  static QColor reportedColor(const QString& text);

 public slots:
  void detachModel(QObject* layer = nullptr);
  void clearCG();
  void slotDataUpdate(ZnCG_NS::CG_Update_Level level);
  void slotChangeShadowColor();
  void slotEnableShadow(bool on);
  void slotChangeOutlineColor();
  void slotLineTypeChange(int index);
  void slotEnableOutline(bool on);
  void valueChanged(double value);
  void SlotUpdateFontStyle();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildForm();
  bool editing() const;
  void sendShadow(bool enable);
  void sendOutline(bool enable);
  void showColors(const QColor& shadow, const QColor& outline);
  void showShadow(bool on, double x, double y);
  void showOutline(bool on, bool outer, double width);

  LayerBinding<wordartWidget, ZnCGWord> binding_;
  QGroupBox* shadowBox_ = nullptr;
  ZnSlider* shadowX_ = nullptr;
  ZnSlider* shadowY_ = nullptr;
  QPushButton* shadowColorButton_ = nullptr;
  QColor shadowColor_;
  QGroupBox* outlineBox_ = nullptr;
  ZnComboBox* outlineType_ = nullptr;
  ZnSlider* outlineWidth_ = nullptr;
  QPushButton* outlineColorButton_ = nullptr;
  QColor outlineColor_;
  ZnRichTextEditor* editor_ = nullptr;
};
