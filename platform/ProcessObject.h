#pragma once

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <mutex>

namespace ZnPlatform {

enum class Lifetime {
  // Destroyed with the application object (a post routine), so the object
  // goes before Qt's own teardown, in reverse order of making; without an
  // application object it lives to the end of the process.
  WithApplication,
  // Destroyed when the process exits (static destruction).
  UntilExit,
};

// The one way the system makes its process-wide objects: on the first Get,
// thread-safe (concurrent first calls wait for the one making it), never
// made twice. Once destroyed, Get and IfMade give null. make must not ask
// for the same object again.
//
//   Foo* Foo::instance() {
//     return ZnPlatform::ProcessObject<Foo>::Get([] { return new Foo; });
//   }
template <typename T, Lifetime kLifetime = Lifetime::WithApplication>
class ProcessObject {
 public:
  template <typename Make>
  static T* Get(Make&& make) {
    std::call_once(onceFlag(), [&make] {
      T* object = make();
      slot().store(object);
      if (kLifetime == Lifetime::UntilExit) {
        static const std::unique_ptr<T, AtExit> owner(object);
      } else if (QCoreApplication::instance()) {
        qAddPostRoutine(&destroyWithApplication);
      }
    });
    return slot().load();
  }

  // The object when it was made and is not destroyed yet; never makes it.
  static T* IfMade() { return slot().load(); }

 private:
  struct AtExit {
    void operator()(T* object) const {
      slot().store(nullptr);
      delete object;
    }
  };

  // One per object, whatever the maker's type.
  static std::once_flag& onceFlag() {
    static std::once_flag flag;
    return flag;
  }

  static std::atomic<T*>& slot() {
    static std::atomic<T*> object{nullptr};
    return object;
  }

  static void destroyWithApplication() { delete slot().exchange(nullptr); }
};

}  // namespace ZnPlatform
