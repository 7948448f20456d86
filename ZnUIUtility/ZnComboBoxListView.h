#pragma once

#include <QComboBox>

#include "ZnUIUtility_global.h"

class QListView;

// Combo box that keeps its own model and shows it in a list view painted
// without focus rectangles. Shares ZnComboBox's look.
class ZNUIUTILITY_EXPORT ZnComboBoxListView : public QComboBox {
  Q_OBJECT
 public:
  explicit ZnComboBoxListView(QWidget* parent = nullptr);

 private:
  QListView* m_listView = nullptr;
};
