/*
 * Records a crash in a dump file and then passes the signal on. Install fills fixed global
 * buffers, prepares an alternate stack and hooks the signals in kSignals; onCrash later works from
 * those globals, so its own code allocates nothing. It has writeDump name and fill the file, puts
 * the earlier handler back and raises the signal again. Uninstall undoes Install, handlers first
 * and stack last.
 */
#include "CrashHandler.h"

#include <QDir>
#include <QFile>

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ZnPlatform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));
constexpr int kMaxFrames = 64;
constexpr size_t kMinAltStackBytes = 64 * 1024;

// Everything the handler reads is prepared here before a crash can happen.
char g_dumpDir[PATH_MAX];
char g_product[CrashHandler::kMaxEntryChars * 4 + 1];  // UTF-8 of up to 64 characters
char g_version[CrashHandler::kMaxEntryChars * 4 + 1];
// g_previous[i] belongs to kSignals[i]; onCrash and Uninstall rely on that shared order.
struct sigaction g_previous[kSignalCount];
void* g_altStackMemory = nullptr;
bool g_ownsAltStack = false;
std::atomic<bool> g_installed{false};
std::atomic<bool> g_handling{false};

// Async-signal-safe output helpers: no allocation, no stdio.
struct Writer {
  int fd;
  void text(const char* s) const {
    size_t left = strlen(s);
    while (left > 0) {
      const ssize_t n = ::write(fd, s, left);
      // An error ends the text quietly, while a short write carries on with the rest.
      if (n <= 0)
        return;
      s += n;
      left -= size_t(n);
    }
  }
  // Fills digits from the end, so nothing has to be reversed: 255 in base 16 gives "ff". The loop
  // runs at least once, so 0 prints as "0". Bases 10 and 16 need at most 20 and 16 of the 31
  // places.
  void number(unsigned long long value, unsigned base = 10) const {
    char digits[32];
    int i = int(sizeof(digits)) - 1;
    digits[i] = 0;
    do {
      const unsigned d = unsigned(value % base);
      digits[--i] = char(d < 10 ? '0' + d : 'a' + d - 10);
      value /= base;
    } while (value != 0 && i > 0);
    text(digits + i);
  }
  void signedNumber(long long value) const {
    if (value < 0) {
      text("-");
      // Negating in unsigned arithmetic also works for the lowest long long, which has no positive
      // counterpart.
      number(0ULL - static_cast<unsigned long long>(value));
      return;
    }
    number(static_cast<unsigned long long>(value));
  }
};

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "?";
  }
}

int signalSlot(int sig) {
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == sig)
      return i;
  }
  return -1;
}

// Builds "<dir>/crash-<pid>-<seconds>-<signal>.dmp" in path.
void dumpPath(char* path, size_t size, int sig) {
  char tail[96];
  char* p = tail;
  auto append = [&p, &tail](const char* s) {
    while (*s && p < tail + sizeof(tail) - 1)
      *p++ = *s++;
  };
  auto appendNumber = [&append](unsigned long long v) {
    char digits[24];
    int i = int(sizeof(digits)) - 1;
    digits[i] = 0;
    do {
      digits[--i] = char('0' + v % 10);
      v /= 10;
    } while (v != 0 && i > 0);
    append(digits + i);
  };
  append("/crash-");
  appendNumber(static_cast<unsigned long long>(::getpid()));
  append("-");
  appendNumber(static_cast<unsigned long long>(::time(nullptr)));
  append("-");
  append(signalName(sig));
  append(".dmp");
  *p = 0;
  const size_t dirLen = strlen(g_dumpDir);
  const size_t tailLen = strlen(tail);
  // Install keeps the folder at least 128 bytes short of PATH_MAX and tail holds at most 95
  // characters, so this is a second guard. The empty path tells writeDump to give up.
  if (dirLen + tailLen + 1 > size) {
    path[0] = 0;
    return;
  }
  memcpy(path, g_dumpDir, dirLen);
  memcpy(path + dirLen, tail, tailLen + 1);
}

void writeDump(int sig, const siginfo_t* info) {
  char path[PATH_MAX];
  dumpPath(path, sizeof(path), sig);
  if (!path[0])
    return;
  // O_EXCL refuses a name that already exists, so an earlier dump is not overwritten.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  const Writer w{fd};
  w.text("product: ");
  w.text(g_product);
  w.text("\nversion: ");
  w.text(g_version);
  w.text("\nsignal: ");
  w.number(unsigned(sig));
  w.text(" (");
  w.text(signalName(sig));
  w.text(")\ncode: ");
  w.signedNumber(info ? info->si_code : 0);
  w.text("\naddress: 0x");
  w.number(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 16);
  w.text("\npid: ");
  w.number(static_cast<unsigned long long>(::getpid()));
  w.text("\ntime: ");
  w.number(static_cast<unsigned long long>(::time(nullptr)));
  w.text("\nbacktrace:\n");
  void* frames[kMaxFrames];
  // backtrace_symbols_fd writes straight to the descriptor, unlike backtrace_symbols, which
  // returns allocated memory.
  const int count = ::backtrace(frames, kMaxFrames);
  ::backtrace_symbols_fd(frames, count, fd);
  ::fsync(fd);
  ::close(fd);
}

void onCrash(int sig, siginfo_t* info, void*) {
  const int slot = signalSlot(sig);
  // A second crash while one is written (another thread, or the writing
  // itself) is not written again.
  if (!g_handling.exchange(true))
    writeDump(sig, info);
  struct sigaction next {};
  if (slot >= 0)
    next = g_previous[slot];
  // If the earlier setting was to ignore the signal, the process could go on after the crash, so
  // the default action takes over. sa_handler is read only without SA_SIGINFO, as with that flag
  // the handler is in sa_sigaction.
  if (slot < 0 || (!(next.sa_flags & SA_SIGINFO) && next.sa_handler == SIG_IGN)) {
    memset(&next, 0, sizeof(next));
    next.sa_handler = SIG_DFL;
  }
  ::sigaction(sig, &next, nullptr);
  // Delivered when this handler returns (the signal is blocked meanwhile); a
  // hardware fault would also recur on return.
  ::raise(sig);
}

void copyText(char* target, size_t size, const QString& text) {
  const QByteArray bytes = text.left(CrashHandler::kMaxEntryChars).toUtf8();
  // left counts UTF-16 units, which take at most 3 bytes each in UTF-8, so 64 of them fill at most
  // 192 of the 256 bytes before the terminator.
  const size_t n = std::min(size - 1, size_t(bytes.size()));
  memcpy(target, bytes.constData(), n);
  target[n] = 0;
}

bool setAltStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
    return true;  // someone else's
  // writeDump alone puts a PATH_MAX buffer and 64 frame pointers on this stack.
  const size_t size = std::max<size_t>(kMinAltStackBytes, size_t(SIGSTKSZ));
  g_altStackMemory = std::malloc(size);
  if (!g_altStackMemory)
    return false;
  stack_t stack{};
  stack.ss_sp = g_altStackMemory;
  stack.ss_size = size;
  if (::sigaltstack(&stack, nullptr) != 0) {
    std::free(g_altStackMemory);
    g_altStackMemory = nullptr;
    return false;
  }
  g_ownsAltStack = true;
  return true;
}

void dropAltStack() {
  if (!g_ownsAltStack)
    return;
  stack_t current{};
  // An alternate stack belongs to one thread. The memory is freed only when the calling thread has
  // it set and is not running on it; otherwise it stays allocated, as it may still be in use.
  if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == g_altStackMemory &&
      !(current.ss_flags & SS_ONSTACK)) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    std::free(g_altStackMemory);
  }
  g_altStackMemory = nullptr;
  g_ownsAltStack = false;
}

}  // namespace

bool CrashHandler::Install(const QString& dumpDir, const QString& product, const QString& version) {
  const QByteArray dir = QFile::encodeName(QDir::cleanPath(QDir(dumpDir).absolutePath()));
  // The 128 bytes leave room for the file name that dumpPath appends.
  if (dir.isEmpty() || size_t(dir.size()) >= sizeof(g_dumpDir) - 128)
    return false;
  QDir().mkpath(QFile::decodeName(dir));
  memcpy(g_dumpDir, dir.constData(), size_t(dir.size()) + 1);
  copyText(g_product, sizeof(g_product), product);
  copyText(g_version, sizeof(g_version), version);
  // Hooking twice would store onCrash as its own predecessor in g_previous, and the signal would
  // then never reach the real earlier handler.
  if (g_installed.load())
    return true;

  // The first backtrace loads the unwinder; do it now, not inside a handler.
  void* warm[2];
  ::backtrace(warm, 2);
  if (!setAltStack())
    return false;

  struct sigaction action {};
  action.sa_sigaction = onCrash;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    if (::sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
      // Hooks set so far are taken back, so a failed Install leaves no handler behind.
      for (int j = 0; j < i; ++j)
        ::sigaction(kSignals[j], &g_previous[j], nullptr);
      dropAltStack();
      return false;
    }
  }
  // Lets a new Install after Uninstall write a dump again.
  g_handling.store(false);
  g_installed.store(true);
  return true;
}

void CrashHandler::Uninstall() {
  if (!g_installed.exchange(false))
    return;
  // The handlers go before the stack, because onCrash runs on it.
  for (int i = 0; i < kSignalCount; ++i)
    ::sigaction(kSignals[i], &g_previous[i], nullptr);
  dropAltStack();
}

bool CrashHandler::IsInstalled() {
  return g_installed.load();
}

}  // namespace ZnPlatform
