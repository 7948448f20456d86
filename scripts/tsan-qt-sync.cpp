// Preloaded by scripts/sanitize.sh --thread. Qt is not built with
// ThreadSanitizer, so it cannot see a QMutex taken inside Qt (out of line, or
// after waiting), a QWaitCondition or a QSemaphore: everything they guard
// would look raced. These stand in for Qt's exported calls, tell the
// sanitizer, and call Qt. Without Qt's headers and without the sanitizer's
// runtime, so that the other programs a test starts are not disturbed.
#include <dlfcn.h>

#include <cstdint>

extern "C" void __tsan_acquire(void* address) __attribute__((weak));
extern "C" void __tsan_release(void* address) __attribute__((weak));

namespace {

// QDeadlineTimer, passed by value: two words.
struct Deadline {
  std::int64_t t1;
  unsigned int t2;
  int type;
};

void acquired(void* address) {
  if (__tsan_acquire)
    __tsan_acquire(address);
}

void released(void* address) {
  if (__tsan_release)
    __tsan_release(address);
}

template <typename Function>
Function qt(const char* symbol) {
  void* found = dlvsym(RTLD_NEXT, symbol, "Qt_5");
  return reinterpret_cast<Function>(found ? found : dlsym(RTLD_NEXT, symbol));
}

}  // namespace

// Takes: Qt, then the edge. Gives: the edge, then Qt.
#define ZN_TAKE(name, symbol)                                        \
  extern "C" void name(void* self) __asm__(symbol);                 \
  extern "C" void name(void* self) {                                \
    static const auto real = qt<void (*)(void*)>(symbol);           \
    real(self);                                                     \
    acquired(self);                                                 \
  }
#define ZN_TRY(name, symbol)                                         \
  extern "C" bool name(void* self, int arg) __asm__(symbol);        \
  extern "C" bool name(void* self, int arg) {                       \
    static const auto real = qt<bool (*)(void*, int)>(symbol);      \
    const bool taken = real(self, arg);                             \
    if (taken)                                                      \
      acquired(self);                                               \
    return taken;                                                   \
  }
#define ZN_GIVE(name, symbol)                                        \
  extern "C" void name(void* self) __asm__(symbol);                 \
  extern "C" void name(void* self) {                                \
    static const auto real = qt<void (*)(void*)>(symbol);           \
    released(self);                                                 \
    real(self);                                                     \
  }

ZN_TAKE(zn_mutex_lock, "_ZN6QMutex4lockEv")
ZN_TRY(zn_mutex_try_lock, "_ZN6QMutex7tryLockEi")
ZN_GIVE(zn_mutex_unlock, "_ZN6QMutex6unlockEv")
ZN_TAKE(zn_basic_mutex_lock, "_ZN11QBasicMutex12lockInternalEv")
ZN_TRY(zn_basic_mutex_try_lock, "_ZN11QBasicMutex12lockInternalEi")
ZN_GIVE(zn_basic_mutex_unlock, "_ZN11QBasicMutex14unlockInternalEv")
ZN_TAKE(zn_rw_lock_read, "_ZN14QReadWriteLock11lockForReadEv")
ZN_TAKE(zn_rw_lock_write, "_ZN14QReadWriteLock12lockForWriteEv")
ZN_GIVE(zn_rw_unlock, "_ZN14QReadWriteLock6unlockEv")
ZN_GIVE(zn_wake_one, "_ZN14QWaitCondition7wakeOneEv")
ZN_GIVE(zn_wake_all, "_ZN14QWaitCondition7wakeAllEv")
ZN_TRY(zn_semaphore_try, "_ZN10QSemaphore10tryAcquireEi")

extern "C" void zn_semaphore_acquire(void* self, int n) __asm__("_ZN10QSemaphore7acquireEi");
extern "C" void zn_semaphore_acquire(void* self, int n) {
  static const auto real = qt<void (*)(void*, int)>("_ZN10QSemaphore7acquireEi");
  real(self, n);
  acquired(self);
}

extern "C" bool zn_semaphore_try_for(void* self, int n, int ms) __asm__(
    "_ZN10QSemaphore10tryAcquireEii");
extern "C" bool zn_semaphore_try_for(void* self, int n, int ms) {
  static const auto real = qt<bool (*)(void*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
  const bool got = real(self, n, ms);
  if (got)
    acquired(self);
  return got;
}

extern "C" void zn_semaphore_release(void* self, int n) __asm__("_ZN10QSemaphore7releaseEi");
extern "C" void zn_semaphore_release(void* self, int n) {
  static const auto real = qt<void (*)(void*, int)>("_ZN10QSemaphore7releaseEi");
  released(self);
  real(self, n);
}

// Waiting gives the mutex up and takes it back, and takes what a wake gave.
extern "C" bool zn_wait_until(void* self, void* mutex, Deadline deadline) __asm__(
    "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
extern "C" bool zn_wait_until(void* self, void* mutex, Deadline deadline) {
  static const auto real =
      qt<bool (*)(void*, void*, Deadline)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
  released(mutex);
  const bool woken = real(self, mutex, deadline);
  acquired(mutex);
  acquired(self);
  return woken;
}

extern "C" bool zn_wait_for(void* self, void* mutex, unsigned long ms) __asm__(
    "_ZN14QWaitCondition4waitEP6QMutexm");
extern "C" bool zn_wait_for(void* self, void* mutex, unsigned long ms) {
  static const auto real =
      qt<bool (*)(void*, void*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
  released(mutex);
  const bool woken = real(self, mutex, ms);
  acquired(mutex);
  acquired(self);
  return woken;
}

// A functor posted to an object is handed to the thread the object lives in
// through Qt's event queue: what the poster did before posting comes before
// what that thread does once it takes a posted call.
namespace {

constexpr unsigned short kMetaCallEvent = 43;

// QEvent: a virtual table, its private part, then its type.
unsigned short eventType(const void* event) {
  unsigned short type = 0;
  __builtin_memcpy(&type, static_cast<const char*>(event) + 2 * sizeof(void*), sizeof(type));
  return type;
}

void* threadOf(void* object) {
  static const auto thread = qt<void* (*)(const void*)>("_ZNK7QObject6threadEv");
  return object ? thread(object) : nullptr;
}

void takePostedCalls(const void* event) {
  static const auto current = qt<void* (*)()>("_ZN7QThread13currentThreadEv");
  if (eventType(event) == kMetaCallEvent)
    acquired(current());
}

}  // namespace

extern "C" bool zn_invoke_functor(void* object, void* slot, int type, void* ret) __asm__(
    "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
extern "C" bool zn_invoke_functor(void* object, void* slot, int type, void* ret) {
  static const auto real = qt<bool (*)(void*, void*, int, void*)>(
      "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
  if (void* thread = threadOf(object))
    released(thread);
  return real(object, slot, type, ret);
}

// Classes of ours reach these through their virtual tables.
#define ZN_EVENT(name, symbol)                                       \
  extern "C" bool name(void* self, void* event) __asm__(symbol);    \
  extern "C" bool name(void* self, void* event) {                   \
    static const auto real = qt<bool (*)(void*, void*)>(symbol);    \
    takePostedCalls(event);                                         \
    return real(self, event);                                       \
  }

ZN_EVENT(zn_object_event, "_ZN7QObject5eventEP6QEvent")
ZN_EVENT(zn_thread_event, "_ZN7QThread5eventEP6QEvent")
ZN_EVENT(zn_widget_event, "_ZN7QWidget5eventEP6QEvent")
