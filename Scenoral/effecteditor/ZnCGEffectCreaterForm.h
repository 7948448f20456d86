/*
 * Names every control of the editor window in one plain object, so that the window class can reach
 * them without searching by name. The pointers start as null and are set by setupUi, which passes
 * the work to one private method per area and finishes with retranslateUi. There is no destructor,
 * because the widgets belong to the dialog's Qt object tree; the pointers must not be used after
 * the dialog is gone.
 */
#pragma once

// Pointers need no more than these declarations. Code that calls into a widget has to include the
// Qt header for it.
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class ZnTitle;

// The widgets of the effect editor window, built once by setupUi; the
// editor fills the rows left empty (bars, library tree, preview, shader
// panel) and wires the controls.
class ZnCGEffectCreaterForm {
 public:
  void setupUi(QDialog* dialog);
  // Texts and combo entries; clears and refills the combo boxes.
  void retranslateUi(QDialog* dialog);

  // Members are grouped by area in the order in which setupUi builds them: title bar, left,
  // middle, right, then the sections inside the scroll area.
  QVBoxLayout* rootLayout = nullptr;
  QWidget* m_pTitleBar = nullptr;
  QPushButton* m_bTitle = nullptr;
  QLabel* label_3 = nullptr;
  QPushButton* m_pClose = nullptr;

  QWidget* widget_8 = nullptr;
  // Receives the library tree below the two button strips.
  QVBoxLayout* verticalLayout_3 = nullptr;
  QWidget* widget_3 = nullptr;
  QPushButton* ImportEffectDB = nullptr;
  QPushButton* ExportEffectData = nullptr;
  QWidget* widget_4 = nullptr;
  QPushButton* m_uiAddEffect = nullptr;
  QPushButton* MoveEffect = nullptr;

  QWidget* widget = nullptr;
  QLineEdit* m_uiEffectName = nullptr;
  QWidget* m_pPreviewDlg = nullptr;
  QVBoxLayout* m_uiPreviewLayout = nullptr;
  QWidget* widget_2 = nullptr;
  QPushButton* previewButton = nullptr;

  QWidget* widget_15 = nullptr;
  QScrollArea* scrollArea = nullptr;
  // Parent of the section titles and panels, so it has to be created before the section methods
  // run.
  QWidget* scrollAreaWidgetContents = nullptr;
  QWidget* widget_5 = nullptr;
  QPushButton* EffectSaveUpdate = nullptr;
  QPushButton* Reset = nullptr;

  ZnTitle* m_uiPosTitle = nullptr;
  QWidget* m_uiPosWidget = nullptr;
  QWidget* m_uiRunRoute = nullptr;
  // Holds the position bar; the three layouts of this kind in the groups below do the same for
  // their tracks.
  QHBoxLayout* m_uiRouteLayout = nullptr;
  QLabel* label_9 = nullptr;
  QComboBox* ZeroPos = nullptr;
  QLabel* label = nullptr;
  QLineEdit* m_uiX = nullptr;
  QLabel* label_2 = nullptr;
  QLineEdit* m_uiY = nullptr;
  QLabel* label_5 = nullptr;
  QComboBox* m_RunWay = nullptr;
  QRadioButton* m_uiRadiusType0 = nullptr;
  QRadioButton* m_uiRadiusType1 = nullptr;
  QRadioButton* m_uiRadiusType2 = nullptr;
  QRadioButton* m_uiRadiusType3 = nullptr;
  QLabel* Radiilabel = nullptr;
  QLineEdit* m_uiRadii = nullptr;
  QLabel* Radiilabel2 = nullptr;
  // Shows the smallest radius allowed and is a disabled line edit, not a label.
  QLineEdit* Radiilabel3 = nullptr;
  QLabel* SpeedXlabel = nullptr;
  QComboBox* m_uiSpeedX = nullptr;
  QLabel* SpeedYlabel = nullptr;
  QComboBox* m_uiSpeedY = nullptr;

  ZnTitle* m_uitTansparentTitle = nullptr;
  QWidget* m_uiTransWidget = nullptr;
  QWidget* m_uiTranslate = nullptr;
  QHBoxLayout* m_uiTranlateLayout = nullptr;
  QLabel* label_11 = nullptr;
  QLineEdit* m_uiChangeTranslateDgree = nullptr;
  QLabel* label_4 = nullptr;
  QLineEdit* AlphaBegin = nullptr;
  QLabel* label_12 = nullptr;
  QComboBox* m_uiSpeedTranslate = nullptr;

  ZnTitle* m_uiAngletitle = nullptr;
  QWidget* m_uiAngleWidget = nullptr;
  QWidget* m_uiAngle = nullptr;
  QHBoxLayout* m_uiAngleLayout = nullptr;
  QLabel* label_14 = nullptr;
  QLineEdit* m_uiChangeAngleDgree = nullptr;
  QLabel* label_6 = nullptr;
  QLineEdit* AngleBegin = nullptr;
  QLabel* label_15 = nullptr;
  QComboBox* m_uiSpeedAngle = nullptr;

  ZnTitle* m_uiShapeTitle = nullptr;
  QWidget* m_uiShapeWidget = nullptr;
  QWidget* m_uiShape = nullptr;
  QHBoxLayout* m_uiShapeLayout = nullptr;
  QLabel* label_17 = nullptr;
  QLineEdit* m_uiChangeSize = nullptr;
  QLabel* label_8 = nullptr;
  QLineEdit* SizeBegin = nullptr;
  QLabel* label_18 = nullptr;
  QComboBox* m_uiSpeedSize = nullptr;

  ZnTitle* m_uiEffectTitle = nullptr;
  QWidget* m_uiEffectWidget = nullptr;
  QLabel* label_20 = nullptr;
  QComboBox* m_uiEffectType = nullptr;
  // Takes the shader panel, under the combo box that selects the effect.
  QVBoxLayout* verticalLayout_15 = nullptr;

 private:
  void setupTitleBar(QDialog* dialog);
  void setupLeftColumn(QDialog* dialog, QHBoxLayout* columns);
  void setupMiddleColumn(QDialog* dialog, QHBoxLayout* columns);
  void setupRightColumn(QDialog* dialog, QHBoxLayout* columns);
  void setupPositionSection(QVBoxLayout* sections);
  // The reference parameters are outputs bound to this object's members. Which controls a section
  // gets depends on which member is passed as the body.
  void setupTrackSection(QVBoxLayout* sections, ZnTitle*& title, const char* titleName,
                         QWidget*& body, const char* bodyName, QWidget*& track,
                         const char* trackName, QHBoxLayout*& trackLayout,
                         const char* trackLayoutName);
  void setupEffectSection(QVBoxLayout* sections);
};
