#pragma once

#include <QSharedMemory>
#include <QString>

// The one-instance key of the editor: a 1-byte shared memory segment held
// for the whole run. A segment left by an instance that crashed is taken
// over; one held by a live instance refuses.
class ZnSingleInstance {
 public:
  static constexpr const char* kKey = "EbTT_Xbkkma";

  explicit ZnSingleInstance(const QString& key = QString::fromLatin1(kKey));

  // False when another live instance holds the key.
  bool tryAcquire();
  bool isHeld() const { return memory_.isAttached(); }

 private:
  QSharedMemory memory_;
};
