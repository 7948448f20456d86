#pragma once

#include "ZnButton.h"

class QMenu;

// A ZnButton that drops its menu down from its bottom-left corner when
// clicked.
class ZNUIUTILITY_EXPORT MenuButton : public ZnButton {
  Q_OBJECT
 public:
  explicit MenuButton(const QString& type, QWidget* parent = nullptr);

  QMenu* getMenu() const { return m_menu; }
  void setType(const QString& type);
  void resetDefaultObjectName();
  static QString objectName();

 private slots:
  void popupMenu();

 private:
  QMenu* m_menu = nullptr;
};
