/*
 * Holds an effect as editable keyframe state and turns it into one JSON object for preview or
 * storage. The controls live in one form value, while four lists of loader pointers, a shader
 * keyframe and four progress bars carry what is being edited. For playback, slotPreview obtains
 * the effect object through effectJsonOrNotice, hands it to the selected item of the private page
 * and starts a timer that drives onTimer until PriviewStop ends the run. These methods share the
 * page, the preview widget and the timer pointer, so createPreviewPage has to succeed before
 * anything can play.
 */
#pragma once

#include "ZnCGEffectCreaterForm.h"
#include "dialogs/ZnCGBaseDlg.h"

#include <ZnCG/effects/loaders/CGEffectLoader.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

#include <memory>
#include <vector>

// Forward declarations are enough for types used here through pointers. The form and
// CGEffectLoader are held by value as members, so their headers must be included instead.
class CGEffectAlphaLoader;
class CGEffectMorphSizeLoader;
class CGEffectMoveArcLoader;
class CGEffectMoveDirectLoader;
class CGEffectMoveLoader;
class CGEffectRotationLoader;
class AnimatorLeftWidget;
class EffectProgressWidget;
class QAction;
class QTimer;
class QTreeWidgetItem;
class ZnCG;
class ShaderBaseWidget;
class ZnCGPreviewWidget;

// The effect editor window: the user picks an effect of the library on the
// left, edits it as position, transparency, rotation and size keyframe
// tracks plus a shader transition, previews it on a private page and saves
// it into the engine's effect database.
class ZnCGEffectCreater : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  explicit ZnCGEffectCreater(QWidget* parent = nullptr);
  ~ZnCGEffectCreater() override;

  // Builds the effect object from the editor's state; ok false when an arc
  // keyframe's radius is shorter than half its displacement.
  void GetEffectJson(QJsonObject& effect, bool& ok);

  // The reference is const but the widget pointers inside it are not pointers to const, so a
  // caller can still change the controls.
  const ZnCGEffectCreaterForm& form() const { return ui; }
  AnimatorLeftWidget* libraryTree() const { return m_pLeftWidget; }
  EffectProgressWidget* positionBar() const { return m_pMoveBar; }
  EffectProgressWidget* transparencyBar() const { return m_pTranslateBar; }
  EffectProgressWidget* rotationBar() const { return m_pAngleBar; }
  EffectProgressWidget* sizeBar() const { return m_pShapeBar; }
  // Keyframe objects of the tracks as the editor holds them (displacements
  // for the position track).
  QJsonArray trackObjects(int track) const;
  // Null if createPreviewPage has not run or could not create the page.
  ZnCG* previewPage() const { return m_pPreviewCG; }
  ZnCGPreviewWidget* previewWidget() const { return m_pPreviewWidget; }
  ShaderBaseWidget* shaderPanel() const { return m_pShaderPanel; }
  // The timer pointer doubles as the running flag: slotPreview sets it and PriviewStop clears it.
  // Another way of ending playback has to go through PriviewStop, or this keeps answering true.
  bool isPreviewRunning() const { return m_pTimer != nullptr; }
  QJsonObject shaderObject() const { return m_shaderKeyframe.ExportJson(); }

  // Values run from 0 for PositionTrack to 3 for SizeTrack, in the order of the form's sections.
  // trackObjects takes a plain int, so the compiler does not check that an argument is one of
  // these.
  enum Track { PositionTrack, TransparencyTrack, RotationTrack, SizeTrack };

 public slots:
  void slotEffectChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
  void slotReset();
  void slotSaveOrUpdate();
  void slotNewEffect();
  void slotDatabaseExport();
  void slotDatabaseImport();
  void SlotMoveTo(QAction* action);

  // The argument is ignored; its default lets code start a preview without a button state.
  void slotPreview(bool checked = false);
  void onTimer();
  // Returns at once when no timer exists, so it may be called at any time, even twice in a row.
  void PriviewStop();

  void slotMoveitemAdd();
  void slotMoveitemDel();
  void slotMoveitemClicked(int index);
  void slotTranslateitemAdd();
  void slotTranslateitemDel();
  void slotTranslateitemClicked(int index);
  void slotAngleitemAdd();
  void slotAngleitemDel();
  void slotAngleitemClicked(int index);
  void slotShapeItemAdd();
  void slotShapeItemDel();
  void slotShapeItemClicked(int index);

  void slotXYeditFinished();
  void slotRadiiFinished();
  void slotRunWayTextChanged(const QString& text);
  void slotMove1TypeChanged(const QString& text);
  void slotMove2TypeChanged(const QString& text);
  void slotTranslateTypeChanged(const QString& text);
  void slotAngleTypeChanged(const QString& text);
  void slotShapeTypeChanged(const QString& text);
  void slotTranslateEditFinish();
  void slotAngleEditFinish();
  void slotshapeEditFinish();
  void slotEffectTypeChanged(int index);

  void slotPostitlePressed(bool show);
  void slotTansparenttitlePressed(bool show);
  void slotAngletitlePressed(bool show);
  void slotShapePressed(bool show);
  void slotEffectPressed(bool show);
  void slotDigitValitor();

  void ShowMoveUIByObj(const QJsonObject& keyframe);
  void ShowMoveDirect(CGEffectMoveDirectLoader* keyframe);
  void ShowMoveArc(CGEffectMoveArcLoader* keyframe);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Static, so it sees the position keyframes and the zero choice just through its arguments. The
  // result owns its loaders through unique_ptr, unlike the raw pointers passed in.
  static std::vector<std::unique_ptr<CGEffectMoveLoader>> BuildMoveArray(
      const std::vector<CGEffectMoveLoader*>& moves, int zero, bool& ok);
  // Declared without a body, so the definition has to be visible in the source file that calls it.
  // The same holds for the other member templates below.
  template <class Keyframes>
  static QJsonArray BuildKeyframeArray(const Keyframes& keyframes, const QVector<double>& shares);
  void ClearTracks();
  void AddDefaultKeyframes();
  void ResetTracks();
  void ResetEditor();
  void ResetBars();
  void UpdateZeroPosList();
  void SetEditEnabled(bool enabled);
  void ShowShaderPanel();
  void hideShaderPanel();
  void LoadStyleSheet(const QString& fileName);
  void ShowArcControls(bool arc);

  void setupTracks();
  void setupConnections();
  void setupValidators();
  // Needs m_pPreviewWidget to be set already. False means that the page itself could not be
  // created; a page without its picture layer still counts as success.
  bool createPreviewPage();
  // The preview page drawn at time 0.
  void showPreviewAtRest();
  void loadTracks(const QJsonObject& effect);
  CGEffectMoveLoader* currentMove() const;
  template <class Loader>
  Loader* currentKeyframe(const std::vector<Loader*>& keyframes, EffectProgressWidget* bar) const;
  // The list and the bar must belong to the same track. The compiler cannot catch a mix-up,
  // because all four bars have the same type.
  template <class Loader>
  bool addKeyframe(std::vector<Loader*>& keyframes, EffectProgressWidget* bar);
  template <class Loader>
  bool deleteKeyframe(std::vector<Loader*>& keyframes, EffectProgressWidget* bar);
  void showValues(const CGEffectLoader* keyframe, const QString& changeKey, QLineEdit* change,
                  const QString& beginKey, QLineEdit* begin, bool beginWhole, QComboBox* easing);
  void showEasing(QComboBox* combo, int code);
  bool currentIsBuiltIn(const QString& name) const;
  void showNotice(const QString& text);
  // The effect object, or a notice and false when a radius is too short.
  bool effectJsonOrNotice(QJsonObject& effect);

  ZnCGEffectCreaterForm ui;
  EffectProgressWidget* m_pMoveBar = nullptr;
  EffectProgressWidget* m_pTranslateBar = nullptr;
  EffectProgressWidget* m_pAngleBar = nullptr;
  EffectProgressWidget* m_pShapeBar = nullptr;
  QJsonObject m_effectObject;
  // Raw pointers in all four lists: clearing or destroying a vector does not delete the keyframes
  // it points to.
  std::vector<CGEffectMoveLoader*> m_moveKeyframes;
  std::vector<CGEffectAlphaLoader*> m_alphaKeyframes;
  std::vector<CGEffectRotationLoader*> m_rotationKeyframes;
  std::vector<CGEffectMorphSizeLoader*> m_sizeKeyframes;
  CGEffectLoader m_shaderKeyframe;
  ZnCG* m_pPreviewCG = nullptr;
  ZnCGPreviewWidget* m_pPreviewWidget = nullptr;
  QTimer* m_pTimer = nullptr;
  // Milliseconds of playback counted in fixed steps by onTimer rather than read from a real clock;
  // slotPreview sets it back to 0.
  int m_nPreviewClock = 0;
  AnimatorLeftWidget* m_pLeftWidget = nullptr;
  QVector<ShaderBaseWidget*> m_shaderPanels;
  ShaderBaseWidget* m_pShaderPanel = nullptr;
};
