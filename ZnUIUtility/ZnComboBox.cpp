/*
 * Makes a QListWidget serve as both model and popup view of the combo box, and gives focus away
 * again when told to.
 */
#include "ZnComboBox.h"

#include <QListWidget>

#include "NoFocusFrameDelegate.h"

ZnComboBox::ZnComboBox(QWidget* parent) : QComboBox(parent) {
  setObjectName(QStringLiteral("ZnComboBox"));
  m_noFocus = false;
  m_listWidget = new QListWidget(this);
  m_listWidget->setItemDelegate(new NoFocusFrameDelegate(this));
  // Must precede setView: the combo box passes its current model to the view, and a QListWidget
  // works only with its own.
  setModel(m_listWidget->model());
  setView(m_listWidget);
}

void ZnComboBox::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  if (m_noFocus)
    clearFocus();
}
