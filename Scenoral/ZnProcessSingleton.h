#pragma once

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

// The editor's process-wide objects: made on first use under a mutex,
// destroyed as the application object goes down (in the reverse order of
// their creation), and null from then on. T befriends this template and
// keeps its constructor and destructor private.
template <typename T>
class ZnProcessSingleton {
 public:
  static T* instance() {
    QMutexLocker lock(&mutex());
    if (destroyed())
      return nullptr;
    if (!object()) {
      object() = new T;
      qAddPostRoutine(&ZnProcessSingleton::destroy);
    }
    return object();
  }

 private:
  static void destroy() {
    T* doomed = nullptr;
    {
      QMutexLocker lock(&mutex());
      doomed = object();
      object() = nullptr;
      destroyed() = true;
    }
    delete doomed;
  }
  static QMutex& mutex() {
    static QMutex m;
    return m;
  }
  static T*& object() {
    static T* p = nullptr;
    return p;
  }
  static bool& destroyed() {
    static bool gone = false;
    return gone;
  }
};
