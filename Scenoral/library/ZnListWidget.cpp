/*
 * Edits, deletes or clears rows, with the context menu and the Delete key sharing slotDel; the
 * edit entry appears just when the request falls on a row.
 */
#include "ZnListWidget.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

ZnListWidget::ZnListWidget(QWidget* parent) : QListWidget(parent) {}

void ZnListWidget::slotChange() {
  QListWidgetItem* row = currentItem();
  if (!row)
    return;
  // Rows are not editable by default, and without this flag editItem would open no editor.
  row->setFlags(row->flags() | Qt::ItemIsEditable);
  editItem(row);
}

void ZnListWidget::slotDel() {
  if (currentRow() < 0)
    return;
  // takeItem gives up ownership, so the row must be deleted here.
  delete takeItem(currentRow());
}

void ZnListWidget::slotClear() {
  clear();
}

void ZnListWidget::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  if (itemAt(event->pos()))
    menu->addAction(QStringLiteral("修改"), this, &ZnListWidget::slotChange);
  menu->addAction(QStringLiteral("删除"), this, &ZnListWidget::slotDel);
  menu->addAction(QStringLiteral("清空"), this, &ZnListWidget::slotClear);
  menu->exec(QCursor::pos());
  // One menu per request; none pile up under the list.
  menu->deleteLater();
}

void ZnListWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete)
    slotDel();
}
