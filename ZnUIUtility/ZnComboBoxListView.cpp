/*
 * Swaps the popup for a focus-free list view, which takes over the combo box's existing model, so
 * no setModel call is needed.
 */
#include "ZnComboBoxListView.h"

#include <QListView>

#include "NoFocusFrameDelegate.h"

ZnComboBoxListView::ZnComboBoxListView(QWidget* parent) : QComboBox(parent) {
  setObjectName(QStringLiteral("ZnComboBox"));
  m_listView = new QListView(this);
  m_listView->setItemDelegate(new NoFocusFrameDelegate(this));
  setView(m_listView);
}
