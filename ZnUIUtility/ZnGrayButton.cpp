/*
 * Sets up a button under a fixed object name and keeps its look variant in a property, stored
 * plainly at construction and followed by a repolish when changed later.
 */
#include "ZnGrayButton.h"

#include <QVariant>

namespace {
const char kTypeProperty[] = "type";
}

ZnGrayButton::ZnGrayButton(QWidget* parent, const QString& type)
    : ZnButton(ZnGrayButton::objectName(), parent) {
  // Stored only; the first polish picks it up.
  if (!type.isEmpty())
    setProperty(kTypeProperty, type);
}

void ZnGrayButton::setType(const QString& type) {
  setPropertyAndRepolish(kTypeProperty, type);
}

void ZnGrayButton::resetDefaultObjectName() {
  setObjectName(ZnGrayButton::objectName());
}

QString ZnGrayButton::objectName() {
  return QStringLiteral("ZnGrayButton");
}
