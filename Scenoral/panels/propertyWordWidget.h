/*
 * Declares a widget that edits a whole list of ZnCGWord layers at once. The list lives in binding_
 * alone, and layers() reads it back from there. Values reach the slots as combo box text, as a
 * toggle's bool, as a button id or as a menu's QAction. The accessors hand out the live controls,
 * so a caller that changes one changes the panel itself.
 */
#pragma once

#include "LayerBinding.h"

#include <ZnCG/ZnCGNamespace.h>

#include <QList>
#include <QVector>
#include <QWidget>

// These types appear here only behind pointers or as a template argument, so declarations are
// enough; a caller that uses an object from an accessor must include its header.
class QAction;
class QButtonGroup;
class QMenu;
class QPushButton;
class ZnButton;
class ZnCG;
class ZnCGWord;
class ZnComboBox;
class ZnRichTextEditor;
class wordartWidget;

// The text style bar: font, size, letter spacing, direction, bold, italic,
// underline, colour and alignment of every text-bearing layer of the
// selection at once. Each change is one undo command; while the in-place
// editor is open it goes to the edited text instead.
class propertyWordWidget : public QWidget {
  Q_OBJECT

 public:
  explicit propertyWordWidget(QWidget* parent = nullptr);
  ~propertyWordWidget() override;

  void setCG(ZnCG* page);
  void setLayers(const QList<ZnCGWord*>& layers);
  void updateUI();

  QList<ZnCGWord*> layers() const { return binding_.layers(); }
  QString colorName() const { return colorName_; }
  wordartWidget* wordArtDialog() const { return wordArt_; }
  ZnComboBox* fontBox() const { return fontBox_; }
  ZnComboBox* sizeBox() const { return sizeBox_; }
  QPushButton* addSizeButton() const { return addSize_; }
  QPushButton* spacingButton() const { return spacingButton_; }
  QMenu* spacingMenu() const { return spacingMenu_; }
  QPushButton* directionButton() const { return directionButton_; }
  // The index is used unchecked, so direction must be 0, 1 or 2.
  QAction* directionAction(int direction) const { return directionActions_[direction]; }
  QPushButton* boldButton() const { return bold_; }
  QPushButton* italicButton() const { return italic_; }
  QPushButton* underlineButton() const { return underline_; }
  QPushButton* colorButton() const { return color_; }
  ZnButton* wordArtButton() const { return wordArtButton_; }
  QPushButton* alignButton(int id) const;

 public slots:
  void detachModel(QObject* layer = nullptr);
  void clearCG();
  void slotDataUpdate(ZnCG_NS::CG_Update_Level level);
  void slotFontIndexChanged(QString family);
  void slotSizeIndexChanged(QString text);
  void slotAddSizeClicked();
  void slotDirectionClicked();
  void slotBoldClicked(bool b);
  void slotItalicClicked(bool b);
  void slotUnderlineClicked(bool b);
  void slotColorClicked();
  void slotJustifyClicked(int id);
  void slotShowWordDart();
  void SlotUpdateFontStyle();
  void SlotSetLetterSpacing(QAction* action);

 private:
  void buildControls();
  void buildLayout();
  void showFamily(const QString& family);
  void showColor(const QString& name);
  void showSize(const QString& text);

  LayerBinding<propertyWordWidget, ZnCGWord> binding_;
  // Ascending, with 0 at index 6; steps are 5 next to zero and widen to 100 at the upper end.
  const QVector<int> spacingValues_{-100, -75, -50, -25, -10, -5, 0, 5, 10, 25, 50, 75, 100, 200};
  // Starts as white, so colorName() returns a usable colour name before any other is set.
  QString colorName_ = QStringLiteral("#FFFFFF");
  wordartWidget* wordArt_ = nullptr;
  ZnRichTextEditor* editor_ = nullptr;
  // The empty braces set all three entries to null.
  QAction* directionActions_[3] = {};

  ZnComboBox* fontBox_ = nullptr;
  ZnComboBox* sizeBox_ = nullptr;
  QPushButton* addSize_ = nullptr;
  QPushButton* spacingButton_ = nullptr;
  QMenu* spacingMenu_ = nullptr;
  QPushButton* directionButton_ = nullptr;
  QPushButton* bold_ = nullptr;
  QPushButton* italic_ = nullptr;
  QPushButton* underline_ = nullptr;
  QPushButton* color_ = nullptr;
  ZnButton* wordArtButton_ = nullptr;
  QButtonGroup* alignGroup_ = nullptr;
};
