#pragma once

#include <QComboBox>

#include "ZnUIUtility_global.h"

class QListWidget;

// Combo box whose popup is a list widget painted without focus rectangles;
// optionally refuses keyboard focus.
class ZNUIUTILITY_EXPORT ZnComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ZnComboBox(QWidget* parent = nullptr);

  void setNoFocus(bool noFocus) { m_noFocus = noFocus; }

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  QListWidget* m_listWidget = nullptr;
  bool m_noFocus = false;
};
