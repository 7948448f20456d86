/*
 * Shows the editor's page and offers a short menu in place of the engine's own. setEditorPage()
 * must run first, as a right click does nothing until the menu exists. Copy and paste are the
 * page's own actions, so they must not be used after that page is gone.
 */
#include "ZnRichTextWebView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMimeData>
#include <QWebEnginePage>

ZnRichTextWebView::ZnRichTextWebView(QWidget* parent) : QWebEngineView(parent) {
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

ZnRichTextWebView::~ZnRichTextWebView() {
  // The menu has no parent, so it is deleted here; the background action is a child of the view.
  delete menu_;
}

void ZnRichTextWebView::setEditorPage(QWebEnginePage* page) {
  delete menu_;
  delete backgroundAction_;
  menu_ = new QMenu();
  copyAction_ = page->action(QWebEnginePage::Copy);
  copyAction_->setText(QStringLiteral("复制"));
  menu_->addAction(copyAction_);
  pasteAction_ = page->action(QWebEnginePage::Paste);
  pasteAction_->setText(QStringLiteral("粘贴"));
  menu_->addAction(pasteAction_);
  backgroundAction_ = new QAction(QStringLiteral("切换背景颜色"), this);
  connect(backgroundAction_, &QAction::triggered, this,
          &ZnRichTextWebView::SignalSwitchBackGroundColor);
  menu_->addAction(backgroundAction_);
  setPage(page);
}

void ZnRichTextWebView::contextMenuEvent(QContextMenuEvent* event) {
  if (!menu_)
    return;
  // Entries are shown or hidden anew at each opening: copy needs selected text, and paste needs
  // text on the clipboard, so a picture alone does not offer it.
  copyAction_->setVisible(!page()->selectedText().isEmpty());
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  pasteAction_->setVisible(clip && !clip->text().isEmpty());
  event->accept();
  menu_->exec(QCursor::pos());
}
