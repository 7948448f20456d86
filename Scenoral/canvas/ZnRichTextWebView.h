#pragma once

#include <QWebEngineView>

class QAction;
class QMenu;
class QWebEnginePage;

// The web view of the in-place text editor, with its own short context
// menu: copy, paste, and a switch of the editing background.
class ZnRichTextWebView : public QWebEngineView {
  Q_OBJECT

 public:
  explicit ZnRichTextWebView(QWidget* parent = nullptr);
  ~ZnRichTextWebView() override;

  // Shows the page and builds the menu round its copy and paste actions.
  void setEditorPage(QWebEnginePage* page);

  QMenu* contextMenu() const { return menu_; }

 signals:
  void SignalSwitchBackGroundColor();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QMenu* menu_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* pasteAction_ = nullptr;
  QAction* backgroundAction_ = nullptr;
};
