#include "ZnSingleInstance.h"

ZnSingleInstance::ZnSingleInstance(const QString& key) : memory_(key) {}

bool ZnSingleInstance::tryAcquire() {
  // Attaching and detaching again removes a segment nobody else is attached
  // to, which is what a crashed instance leaves behind.
  if (memory_.attach(QSharedMemory::ReadWrite))
    memory_.detach();
  if (memory_.create(1, QSharedMemory::ReadWrite))
    return true;
  // Any other failure is no proof of another instance: start anyway.
  return memory_.error() != QSharedMemory::AlreadyExists;
}
