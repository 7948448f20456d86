// The peak resident memory of the test process, so that a test can tell
// what one step cost: the kernel's high-water mark is reset before it.
#pragma once

#include <QByteArray>
#include <QFile>

namespace PsdFixture {

// Brings the peak down to what is resident now; false where the kernel
// does not allow it.
inline bool ResetPeakResident() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The peak resident memory in KiB, or -1 when it cannot be read.
inline qint64 PeakResidentKib() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

}  // namespace PsdFixture
