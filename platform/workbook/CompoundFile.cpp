/*
 * Reads named streams from a compound file held in bytes_. open must succeed first: it checks the
 * header, readTable builds table_, which gives for each sector the next one in its chain, and
 * readDirectory fills entries_ with the root at index 0. readStream then looks up the entry by
 * name and collects its sectors. Streams shorter than miniCutoff_ lie in 64-byte mini sectors,
 * which have a table of their own and are stored inside the root entry's stream.
 */
#include "CompoundFile.h"

#include <QBitArray>
#include <QtEndian>

#include <limits>

namespace ZnPlatform {

namespace {

const QByteArray kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr int kHeaderBytes = 512;
constexpr int kHeaderTableEntries = 109;
constexpr int kEntryBytes = 128;
constexpr int kMiniSectorBytes = 64;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr int kNoLimit = std::numeric_limits<int>::max();

enum EntryType { kStream = 2, kRoot = 5 };

}  // namespace

quint32 CompoundFile::u32At(qint64 offset) const {
  // Seen as a sector number, kFree lies above every real one, so a read outside the file is turned
  // down by the callers' range checks.
  if (offset < 0 || offset + 4 > bytes_.size())
    return kFree;
  return qFromLittleEndian<quint32>(bytes_.constData() + offset);
}

bool CompoundFile::open(QString* error) {
  if (bytes_.size() < kHeaderBytes || !bytes_.startsWith(kSignature)) {
    *error = QStringLiteral("not a compound file");
    return false;
  }
  const int shift = qFromLittleEndian<quint16>(bytes_.constData() + 0x1E);
  const int miniShift = qFromLittleEndian<quint16>(bytes_.constData() + 0x20);
  // The sizes are powers of two: 9 means 512 bytes and 12 means 4096, while 6 means the 64 bytes
  // of kMiniSectorBytes.
  if ((shift != 9 && shift != 12) || miniShift != 6) {
    *error = QStringLiteral("unknown compound file layout");
    return false;
  }
  sectorBytes_ = 1 << shift;
  majorVersion_ = qFromLittleEndian<quint16>(bytes_.constData() + 0x1A);
  // Sector n starts after the header's own sector; a last sector may be cut.
  sectorCount_ = bytes_.size() <= sectorBytes_
                     ? 0
                     : quint32((bytes_.size() - sectorBytes_ + sectorBytes_ - 1) / sectorBytes_);
  firstDirectorySector_ = u32At(0x30);
  miniCutoff_ = u32At(0x38);
  firstMiniTableSector_ = u32At(0x3C);
  return readTable(error) && readDirectory(error);
}

// Collects the numbers of the sectors holding the table, the first 109 from the header, then joins
// their entries into table_. The error is set up front so that each early return reports it, and
// cleared on success.
bool CompoundFile::readTable(QString* error) {
  *error = QStringLiteral("damaged allocation table");
  const quint32 tableSectors = u32At(0x2C);
  // Also bounds the memory reserved below by the size of the file.
  if (tableSectors > sectorCount_)
    return false;
  QVector<quint32> sectors;
  for (int i = 0; i < kHeaderTableEntries && quint32(sectors.size()) < tableSectors; ++i)
    sectors.append(u32At(0x4C + 4 * i));
  // The rest of the list sits in a chain of its own sectors, each ending
  // with the number of the next.
  const int perSector = sectorBytes_ / 4 - 1;
  quint32 next = u32At(0x44);
  // Each hop adds up to 127 numbers with 512-byte sectors, so the list fills up and the loop ends
  // even if the chain runs in a circle.
  for (quint32 hops = 0; quint32(sectors.size()) < tableSectors; ++hops) {
    if (next >= sectorCount_ || hops >= sectorCount_)
      return false;
    const qint64 at = qint64(next + 1) * sectorBytes_;
    for (int i = 0; i < perSector && quint32(sectors.size()) < tableSectors; ++i)
      sectors.append(u32At(at + 4 * i));
    next = u32At(at + 4 * perSector);
  }
  const int perTableSector = sectorBytes_ / 4;
  table_.reserve(int(tableSectors) * perTableSector);
  for (quint32 sector : sectors) {
    if (sector >= sectorCount_)
      return false;
    const qint64 at = qint64(sector + 1) * sectorBytes_;
    // A cut sector still adds its full number of entries, the absent ones as kFree, so that an
    // index in table_ stays equal to the sector number.
    for (int i = 0; i < perTableSector; ++i)
      table_.append(u32At(at + 4 * i));
  }
  error->clear();
  return true;
}

bool CompoundFile::readDirectory(QString* error) {
  QVector<quint32> chain;
  QByteArray bytes;
  if (!chainOf(firstDirectorySector_, table_, kNoLimit, &chain)) {
    *error = QStringLiteral("damaged directory");
    return false;
  }
  for (quint32 sector : chain)
    appendSector(sector, &bytes);
  for (int at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
    const char* raw = bytes.constData() + at;
    Entry entry;
    // The length counts bytes and includes the closing zero: 10 bytes are 5 units, of which the
    // loop takes 4. The name field itself holds 64 bytes.
    const int nameBytes = qMin<int>(qFromLittleEndian<quint16>(raw + 64), 64);
    for (int i = 0; i + 1 < nameBytes / 2; ++i)
      entry.name.append(QChar(qFromLittleEndian<quint16>(raw + 2 * i)));
    entry.type = quint8(raw[66]);
    entry.left = qFromLittleEndian<quint32>(raw + 68);
    entry.right = qFromLittleEndian<quint32>(raw + 72);
    entry.child = qFromLittleEndian<quint32>(raw + 76);
    entry.start = qFromLittleEndian<quint32>(raw + 116);
    entry.size = qFromLittleEndian<quint64>(raw + 120);
    // Files of version 3 may leave garbage in the high half of the size.
    if (majorVersion_ < 4)
      entry.size &= 0xFFFFFFFFu;
    // Unused entries are kept too, because the left, right and child links are indexes into this
    // list.
    entries_.append(entry);
  }
  // findChild and readMini take the first entry as the root without looking again.
  if (entries_.isEmpty() || entries_.first().type != kRoot) {
    *error = QStringLiteral("damaged directory");
    return false;
  }
  return true;
}

// Follows the links from start until the end mark or until limit sectors are found: start 3 with
// table[3] = 5 and table[5] = kEndOfChain gives 3, 5. A chain that ends early still returns true,
// so callers who need a certain length compare the size themselves. A limit of 0 gives an empty
// chain whatever start is.
bool CompoundFile::chainOf(quint32 start, const QVector<quint32>& table, int limit,
                           QVector<quint32>* chain) {
  chain->clear();
  QBitArray seen(table.size());
  quint32 sector = start;
  while (chain->size() < limit && sector != kEndOfChain) {
    // A sector met twice means the chain is a circle, which would otherwise run on to the limit.
    if (sector >= quint32(table.size()) || seen.testBit(int(sector)))
      return false;
    seen.setBit(int(sector));
    chain->append(sector);
    sector = table.at(int(sector));
  }
  return true;
}

bool CompoundFile::appendSector(quint32 sector, QByteArray* out) const {
  const qint64 at = qint64(sector + 1) * sectorBytes_;
  // For sector 0xFFFFFFFF the 32-bit sum above wraps to 0 and at points to the header; the test of
  // the number itself refuses it.
  if (sector >= sectorCount_ || at >= bytes_.size())
    return false;
  // The last sector may be short: in a file of 1300 bytes with 512-byte sectors, sector 1 starts
  // at 1024 and gives 276 bytes.
  out->append(bytes_.constData() + at, int(qMin<qint64>(sectorBytes_, bytes_.size() - at)));
  return true;
}

int CompoundFile::findChild(const QString& name) const {
  // The root's children form a tree through their left and right links.
  QVector<bool> seen(entries_.size());
  QVector<quint32> pending{entries_.first().child};
  while (!pending.isEmpty()) {
    const quint32 id = pending.takeLast();
    // Links to no entry fall out here as out of range, and seen keeps links that form a circle
    // from looping forever.
    if (id >= quint32(entries_.size()) || seen.at(int(id)))
      continue;
    seen[int(id)] = true;
    const Entry& entry = entries_.at(int(id));
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
      return int(id);
    // Both sides are searched, so the result does not depend on how the tree is sorted. The child
    // link is not followed, so streams inside storages are not found.
    pending.append(entry.left);
    pending.append(entry.right);
  }
  return -1;
}

bool CompoundFile::readRegular(quint32 start, qint64 size, QByteArray* out) const {
  out->clear();
  if (size > qint64(sectorCount_) * sectorBytes_)
    return false;
  // Rounded up: 1000 bytes need 2 sectors of 512, and truncate drops the 24 bytes left over.
  const int needed = int((size + sectorBytes_ - 1) / sectorBytes_);
  QVector<quint32> chain;
  if (!chainOf(start, table_, needed, &chain) || chain.size() < needed)
    return false;
  out->reserve(int(size));
  for (quint32 sector : chain) {
    if (!appendSector(sector, out))
      return false;
  }
  // A cut last sector can leave fewer bytes than the directory promises.
  if (out->size() < size)
    return false;
  out->truncate(int(size));
  return true;
}

bool CompoundFile::readMini(quint32 start, qint64 size, QByteArray* out) const {
  out->clear();
  const Entry& root = entries_.first();
  QByteArray miniStream;
  QVector<quint32> tableChain;
  // The mini stream is itself a regular stream, found by the root's start and size, and the mini
  // table fills a regular chain, so both are read through table_ first.
  if (!readRegular(root.start, qint64(root.size), &miniStream) ||
      !chainOf(firstMiniTableSector_, table_, kNoLimit, &tableChain))
    return false;
  QByteArray tableBytes;
  for (quint32 sector : tableChain)
    appendSector(sector, &tableBytes);
  QVector<quint32> miniTable(tableBytes.size() / 4);
  for (int i = 0; i < miniTable.size(); ++i)
    miniTable[i] = qFromLittleEndian<quint32>(tableBytes.constData() + 4 * i);
  const int needed = int((size + kMiniSectorBytes - 1) / kMiniSectorBytes);
  QVector<quint32> chain;
  if (size > miniStream.size() || !chainOf(start, miniTable, needed, &chain) ||
      chain.size() < needed)
    return false;
  for (quint32 sector : chain) {
    // Offsets count from the start of the mini stream, with no header before them: mini sector 3
    // starts at 192.
    const qint64 at = qint64(sector) * kMiniSectorBytes;
    if (at >= miniStream.size())
      return false;
    out->append(miniStream.constData() + at,
                int(qMin<qint64>(kMiniSectorBytes, miniStream.size() - at)));
  }
  if (out->size() < size)
    return false;
  out->truncate(int(size));
  return true;
}

bool CompoundFile::readStream(const QString& name, qint64 maxBytes, QByteArray* out,
                              QString* error) const {
  const int id = findChild(name);
  if (id < 0 || entries_.at(id).type != kStream) {
    *error = QStringLiteral("no %1 stream").arg(name);
    return false;
  }
  const Entry& entry = entries_.at(id);
  // Compared unsigned, so a size beyond the signed range is refused before the cast below.
  // maxBytes must not be negative.
  if (entry.size > quint64(maxBytes)) {
    *error = QStringLiteral("the %1 stream is too large").arg(name);
    return false;
  }
  const qint64 size = qint64(entry.size);
  // The size alone decides where start points: with a cutoff of 4096, a stream of 4095 bytes is in
  // mini sectors and one of 4096 in regular ones.
  const bool read =
      size < miniCutoff_ ? readMini(entry.start, size, out) : readRegular(entry.start, size, out);
  if (!read)
    *error = QStringLiteral("damaged %1 stream").arg(name);
  return read;
}

}  // namespace ZnPlatform
