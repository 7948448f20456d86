/*
 * Sets up a flat button under a given or default object name, and offers subclasses a way to
 * change a property that style rules depend on.
 */
#include "ZnButton.h"

#include <QStyle>
#include <QVariant>

ZnButton::ZnButton(QWidget* parent) : QPushButton(parent) {
  initUI(QStringLiteral("ZnButton"));
}

ZnButton::ZnButton(const QString& objectName, QWidget* parent) : QPushButton(parent) {
  initUI(objectName);
}

void ZnButton::resetDefaultObjectName() {
  setObjectName(QStringLiteral("ZnButton"));
}

void ZnButton::setPropertyAndRepolish(const char* name, const QString& value) {
  setProperty(name, value);
  // Qt does not re-evaluate property selectors when a property changes; setting the style again
  // forces it, so the property must be set first.
  setStyle(style());
}

void ZnButton::initUI(const QString& name) {
  setObjectName(name);
  setFlat(true);
  setAutoFillBackground(true);
}
