/*
 * Sets a fixed object name and an optional "type" property, two things a style sheet can select
 * on.
 */
#include "ZnYellowButton.h"

#include <QVariant>

namespace {
const char kTypeProperty[] = "type";
}

ZnYellowButton::ZnYellowButton(QWidget* parent, const QString& type)
    : ZnButton(ZnYellowButton::objectName(), parent) {
  // Stored only; the first polish picks it up.
  if (!type.isEmpty())
    setProperty(kTypeProperty, type);
}

// A changed property does not restyle a widget by itself, hence the repolish.
void ZnYellowButton::setType(const QString& type) {
  setPropertyAndRepolish(kTypeProperty, type);
}

void ZnYellowButton::resetDefaultObjectName() {
  setObjectName(ZnYellowButton::objectName());
}

QString ZnYellowButton::objectName() {
  return QStringLiteral("ZnYellowButton");
}
