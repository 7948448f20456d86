#pragma once

#include "dialogs/ZnCGBaseDlg.h"

#include <QPoint>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class ZnCG;
class ZnCGWord;
class ZnCartoon;

// One set of the simple subtitle's looks and movement.
struct SubtitleConfig {
  QString fontFamily = QStringLiteral("宋体");
  int pointSize = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QString colorName = QStringLiteral("#ff0000");
  int animationCode = 0;  // E_CG_EFFECT
  int endX = 100;
  int endY = 100;
  int startX = 100;
  int startY = 100;
  double durationS = 5.0;
  int repeat = 1;
};

// A row of the animations the simple subtitle offers.
struct EasySubtitleAnimation {
  const char* name;  // UTF-8
  int code;          // E_CG_EFFECT
  const char* group;
};

// "静止", "水平飞行", "垂直飞行", "淡入", "淡出", in this order.
extern const EasySubtitleAnimation EasySubtitleAnimationTable[];
extern const int EasySubtitleAnimationCount;

// Sets how the simple subtitle looks and moves: font, colour, alignment,
// start and end point, animation, duration and repeat. Applies them to the
// subtitle's text layer and to one animation of it. Nothing is stored
// elsewhere: a new instance starts from the defaults and applies them.
class ZnSubtitlesSetDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  static constexpr int kAlignLeft = Qt::AlignLeft;
  static constexpr int kAlignCentre = Qt::AlignHCenter | Qt::AlignVCenter;
  static constexpr int kAlignRight = Qt::AlignRight;

  ZnSubtitlesSetDlg(ZnCGWord* layer, ZnCG* page, QWidget* parent = nullptr);
  ~ZnSubtitlesSetDlg() override;

  // Shows a set in the controls; nothing is applied.
  void LoadConfig(const SubtitleConfig& config);
  // Font, size, styles, colour and alignment of the controls onto the layer.
  void ApplyTextSettings();
  // Whether the text is to be reversed line by line.
  bool IsReversed() const;

  ZnCartoon* animation() const { return animation_; }
  int alignment() const { return alignment_; }

  QWidget* m_pTitlebar = nullptr;
  QPushButton* m_pClose = nullptr;
  QComboBox* m_FrontNameBox = nullptr;
  QComboBox* m_FrontSizeBox = nullptr;
  QCheckBox* m_uiReverse = nullptr;
  QPushButton* m_pFontSizeAdd = nullptr;
  QPushButton* m_pFontSizeSub = nullptr;
  QPushButton* m_JCButton = nullptr;
  QPushButton* m_XTButton = nullptr;
  QPushButton* m_pUnderLine = nullptr;
  QPushButton* m_pColorBtn = nullptr;
  QLabel* m_pColor = nullptr;
  QPushButton* m_pbFXLeft = nullptr;
  QPushButton* m_pbFXMiddle = nullptr;
  QPushButton* m_pbFXRight = nullptr;
  QLabel* m_uiFontSize = nullptr;
  QLabel* m_uiFileSet = nullptr;
  QLineEdit* m_uiStartXPoslineEdit = nullptr;
  QLineEdit* m_uiStartYPoslineEdit = nullptr;
  QLineEdit* m_pXPoslineEdit = nullptr;
  QLineEdit* m_pYPoslineEdit = nullptr;
  QComboBox* m_fxBox = nullptr;
  QLineEdit* m_uiDur = nullptr;
  QComboBox* m_repetBox = nullptr;
  QPushButton* m_resetButton = nullptr;
  QPushButton* m_saveButton = nullptr;

 public slots:
  void slotSave();
  void slotReset();
  void slotSetFX(int row);
  void slotsUpdateXPos(const QString& text);
  void slotsUpdateYPos(const QString& text);
  void slotsUpdateStartXPos(const QString& text);
  void slotsUpdateStartYPos(const QString& text);
  void slotSetRepet(const QString& text);
  void slotSetSpeed(const QString& text);
  void slotSetFrontName(const QString& family);
  void slotSetFrontSize(const QString& size);
  void slotSetJC();
  void slotSetXT();
  void slotSetUnderLine();
  void slotSetTextColor();
  void slotFontSizeAdd();
  void slotFontSizeSub();
  void slotFXLeft();
  void slotFXMiddle();
  void slotFXRight();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void setupUi();
  void fillLists();
  void connectControls();
  void setAlignment(int alignment);
  void showGlyphSize(const QFont& font);
  void refreshGlyphSize();
  void setColorName(const QString& name);
  // The code of the current effect row; -1 while none is current.
  int currentCode() const;

  ZnCGWord* layer_ = nullptr;
  ZnCG* page_ = nullptr;
  ZnCartoon* animation_ = nullptr;
  QString colorName_;
  QPoint start_;
  QPoint end_;
  int code_ = 0;
  int alignment_ = kAlignCentre;
};
