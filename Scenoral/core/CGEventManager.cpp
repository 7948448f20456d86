/*
 * Registers std::string so that queued connections can carry the signal's argument.
 */
#include "CGEventManager.h"

#include <QMetaType>

CGEventManager::CGEventManager() : QObject(nullptr) {
  qRegisterMetaType<std::string>("std::string");
}
