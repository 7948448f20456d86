/*
 * Opens an owned, initially empty menu on click; callers fill it through getMenu. The type string
 * given at construction serves as object name and as a dynamic property that style rules can
 * select on.
 */
#include "MenuButton.h"

#include <QMenu>
#include <QVariant>

namespace {
const char kTypeProperty[] = "type";
}

MenuButton::MenuButton(const QString& type, QWidget* parent) : ZnButton(type, parent) {
  if (!type.isEmpty())
    setProperty(kTypeProperty, type);
  m_menu = new QMenu(this);
  connect(this, SIGNAL(clicked()), this, SLOT(popupMenu()));
}

void MenuButton::setType(const QString& type) {
  // Changes the property only; the object name keeps its value.
  setPropertyAndRepolish(kTypeProperty, type);
}

void MenuButton::resetDefaultObjectName() {
  // The static objectName() hides QObject's getter, so this assigns the constant, not the current
  // name.
  setObjectName(MenuButton::objectName());
}

QString MenuButton::objectName() {
  return QStringLiteral("MenuButton");
}

void MenuButton::popupMenu() {
  m_menu->exec(mapToGlobal(QPoint(0, geometry().height())));
}
