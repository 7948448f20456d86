#pragma once

#include <QtGlobal>

#include <functional>

namespace ZnPlatform {

// Physical memory of the machine, in bytes.
struct PhysicalMemory {
  quint64 totalBytes = 0;
  quint64 availableBytes = 0;
};

// Reads total and available physical memory ("MemAvailable" of
// /proc/meminfo, which counts reclaimable cache as available; sysinfo when
// that file cannot be read). False when neither gives a total.
bool ReadPhysicalMemory(PhysicalMemory* memory);

// Whether using needBytes more would take the used share of physical memory
// over limit (0 to 1). An unknown total refuses nothing.
bool WouldExceedMemoryShare(const PhysicalMemory& memory, quint64 needBytes, double limit);

// Replaces the system as the source of ReadPhysicalMemory, so tests can
// stand for a machine of any size; an empty function restores the system.
void SetPhysicalMemorySource(std::function<bool(PhysicalMemory*)> source);

}  // namespace ZnPlatform
