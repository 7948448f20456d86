/*
 * Answers how much physical memory the machine has and whether a planned use would take too large
 * a share of it. ReadPhysicalMemory asks a replacement source if one is set, otherwise
 * /proc/meminfo, then sysinfo. Its result is handed to WouldExceedMemoryShare, which reads nothing
 * from the system itself. The replacement source is the one piece of shared state and holds for
 * the whole process.
 */
#include "PhysicalMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <sys/sysinfo.h>

namespace ZnPlatform {

namespace {

// Returned by reference, so SetPhysicalMemorySource assigns to the same object that
// ReadPhysicalMemory calls.
std::function<bool(PhysicalMemory*)>& source() {
  static std::function<bool(PhysicalMemory*)> s;
  return s;
}

// Lines of /proc/meminfo read "Name:   value kB".
bool readMeminfo(PhysicalMemory* memory) {
  QFile file(QStringLiteral("/proc/meminfo"));
  if (!file.open(QIODevice::ReadOnly))
    return false;
  quint64 totalKb = 0;
  quint64 availableKb = 0;
  bool haveAvailable = false;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // simplified() folds the padding into single spaces, so the number is always part 1:
    // "MemTotal:   2048 kB" gives "MemTotal:", "2048", "kB", which becomes 2097152 bytes.
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() < 2)
      continue;
    if (parts.at(0) == "MemTotal:") {
      totalKb = parts.at(1).toULongLong();
    } else if (parts.at(0) == "MemAvailable:") {
      availableKb = parts.at(1).toULongLong(&haveAvailable);
    }
  }
  // Nothing has been written to memory yet, so the sysinfo fallback starts from zeros.
  if (totalKb == 0 || !haveAvailable)
    return false;
  memory->totalBytes = totalKb * 1024;
  memory->availableBytes = qMin(availableKb, totalKb) * 1024;
  return true;
}

bool readSysinfo(PhysicalMemory* memory) {
  struct sysinfo info {};
  if (sysinfo(&info) != 0 || info.totalram == 0)
    return false;
  // sysinfo counts in blocks of mem_unit bytes; a unit of 0 is taken as single bytes.
  const quint64 unit = info.mem_unit ? info.mem_unit : 1;
  memory->totalBytes = quint64(info.totalram) * unit;
  memory->availableBytes = (quint64(info.freeram) + quint64(info.bufferram)) * unit;
  return true;
}

}  // namespace

bool ReadPhysicalMemory(PhysicalMemory* memory) {
  *memory = PhysicalMemory();
  if (source())
    return source()(memory);
  return readMeminfo(memory) || readSysinfo(memory);
}

bool WouldExceedMemoryShare(const PhysicalMemory& memory, quint64 needBytes, double limit) {
  if (memory.totalBytes == 0)
    return false;
  // The clamp keeps the subtraction from wrapping below zero. With 1000 total, 500 available and a
  // limit of 0.9, a need of 400 gives exactly 0.9 and passes, while 401 gives 0.901 and exceeds.
  const quint64 used = memory.totalBytes - qMin(memory.availableBytes, memory.totalBytes);
  // In floating point: used plus need may pass what 64 bits hold.
  return (double(used) + double(needBytes)) / double(memory.totalBytes) > limit;
}

void SetPhysicalMemorySource(std::function<bool(PhysicalMemory*)> s) {
  source() = std::move(s);
}

}  // namespace ZnPlatform
