#pragma once

#include <SourceItem/ZnCGWord.h>

#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

class QUndoStack;
class QWidget;
class ZnCG;
class ZnCGSubItem;
class ZnRichTextEditor;

// In-place editing of a text layer (type 2) or a data layer (type 8) on the
// canvas. The canvas owns one controller and drives it:
//  - builds it with itself as the parent widget, then calls myHide once;
//  - on a page switch calls slotClearCG, then setCG with the new page;
//  - on a double click on a layer of type 2 or 8 calls attachModel with the
//    layer, then showEditor with the layer's rectangle and the canvas zoom;
//  - on a mouse press, a wheel step, a zoom or layout change calls myHide;
//  - sends Ctrl+Z and Ctrl+Y to getEditor's undo and redo while isEditing.
// The controller asks nothing else of the canvas: the editor widget is the
// canvas's child and is placed in canvas pixels (page pixels x zoom). An
// edit ends in one undo command with the new HTML, size and position on the
// undo stack of the page the edit was made on.
class ZnCGWordWindow : public QObject {
  Q_OBJECT

 public:
  explicit ZnCGWordWindow(QWidget* canvas);
  ~ZnCGWordWindow() override;

  bool isEditing() const { return !idle_; }
  ZnRichTextEditor* getEditor() const { return editor_; }

  void setCG(ZnCG* page);
  void attachModel(ZnCGSubItem* layer);
  // The rectangle does not place the editor: the layer's own geometry does.
  void showEditor(QRectF layerRect, double zoom);
  // Called before a style of the whole text is set on the edited layer
  // itself, which makes no undo step of its own: the edit's step then goes
  // back to the layer as it was before the first such change.
  void holdStateBeforeStyling(ZnCGWord* layer);
  // Pushes the edit's command on the page's undo stack. An empty text (the
  // page failed to answer) keeps the layer's text; a layer no longer in the
  // page, or a page no longer open, gets nothing.
  void commitText(const QString& html, ZnCG* page, ZnCGWord* layer, QSize size,
                  const std::optional<ZnCGWord::TextState>& before = std::nullopt);

  ZnCG* page() const { return page_; }
  QUndoStack* undoStack() const { return undoStack_; }
  ZnCGSubItem* layer() const { return layer_; }

 public slots:
  void slotClearCG();
  void slotdetachModel();
  void myHide();
  void updateModel();

 private:
  void openOn(ZnCGWord& layer, double zoom);
  void writeBack(ZnCGWord& layer);
  // The layer's box in page pixels as the editor leaves it; own is the box
  // the edit began with.
  QRectF editedBox(const QRectF& own) const;

  ZnCG* page_ = nullptr;
  QUndoStack* undoStack_ = nullptr;
  ZnCGSubItem* layer_ = nullptr;
  ZnRichTextEditor* editor_ = nullptr;
  bool idle_ = false;
  double zoom_ = 1.0;
  // The editing area as openOn placed it, in canvas pixels.
  QRect placed_;
  std::optional<ZnCGWord::TextState> before_;
};
