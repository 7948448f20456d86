/*
 * Makes, finds, counts and drops the pool's entries. An entry is built, then Append gives it a
 * handle, its owner in m_entries and a raw pointer in m_byHandle; both containers must change
 * together, or Find would return a freed entry. Counts start at 0, so an entry stays safe from
 * CleanResource only once AddResourceRef was called. For a save, StartProcedure comes first, then
 * MarkResource for each entry wanted, then serialisation, which reads the marks alone.
 */
#include "ResourcePool.h"

#include "PoolIo.h"
#include "ResourcePoolEntry.h"

#include <platform/GuiThread.h>

#include <QUuid>

#include <algorithm>

namespace ZnCG_NS {

using PoolIo::AppendUInt32;
using PoolIo::OpenRegularFile;
using PoolIo::ReadWhole;

// Defaulted here because the header only forward-declares QFile, and unique_ptr needs the whole
// type to delete it.
ResourcePool::FileLocation::FileLocation() = default;
ResourcePool::FileLocation::FileLocation(FileLocation&&) noexcept = default;
ResourcePool::FileLocation& ResourcePool::FileLocation::operator=(FileLocation&&) noexcept =
    default;
ResourcePool::FileLocation::~FileLocation() = default;

qint64 ResourcePool::FileLocation::PiecesSize() const {
  return PoolIo::TotalSize(pieces);
}

const QByteArray& ResourcePool::FileLocation::Joined() {
  static const QByteArray tooLarge;
  if (PiecesSize() > PoolIo::kMaxArrayBytes)
    return tooLarge;
  // Also true for no pieces at all, so that front() below has an element to return.
  if (pieces.size() != 1)
    pieces = {PoolIo::Join(pieces)};
  return pieces.front();
}

ResourcePool* ResourcePool::Instance() {
  // Until exit: layers deleted late still let go of their entries.
  using Pool = ZnPlatform::ProcessObject<ResourcePool, ZnPlatform::Lifetime::UntilExit>;
  return Pool::Get([] { return new ResourcePool; });
}

ResourcePool::ResourcePool() {
  // 4 + 1 + 4 + 4 bytes make up HeadLength, 13. The first zero word, at offset 5, is where
  // SerializationAdvance puts the summed length of the records.
  AppendUInt32(m_header, quint32(DataMagicNumber));
  m_header.append(char(m_version));
  AppendUInt32(m_header, 0);
  AppendUInt32(m_header, 0);
}

ResourcePool::~ResourcePool() = default;

ResourcePool::Entry* ResourcePool::Find(void* handle) const {
  return handle ? m_byHandle.value(handle) : nullptr;
}

ResourcePool::Entry* ResourcePool::FindByName(const QString& name) const {
  // Linear, in creation order: the oldest entry wins if a name occurs twice.
  for (const auto& entry : m_entries) {
    if (entry->name == name)
      return entry.get();
  }
  return nullptr;
}

void* ResourcePool::Append(std::unique_ptr<Entry> entry) {
  // Handles come from a counter, never from an address: a handle kept after
  // its entry went away must not name a later entry at the same address.
  Entry* raw = entry.get();
  // Incremented before use, so the first handle is 1 and none is null.
  raw->handle = reinterpret_cast<void*>(++m_lastHandle);
  m_entries.push_back(std::move(entry));
  m_byHandle.insert(raw->handle, raw);
  return raw->handle;
}

void ResourcePool::Remove(Entry* entry) {
  // Must come before the erase, which frees the entry and its handle field.
  m_byHandle.remove(entry->handle);
  m_entries.erase(
      std::remove_if(m_entries.begin(), m_entries.end(),
                     [entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; }),
      m_entries.end());
}

void* ResourcePool::SaveToPool(ResourceType type, const QByteArray& data) {
  return SavePiecesToPool(type, {data});
}

void* ResourcePool::SavePiecesToPool(ResourceType type, const QList<QByteArray>& pieces) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  auto entry = std::make_unique<Entry>();
  entry->type = type;
  // UnSerialization skips a record whose name is already in the pool, so names must not clash
  // between templates.
  entry->name = QUuid::createUuid().toString();
  FileLocation location;
  location.kind = FileLocation::InMemory;
  location.pieces = pieces;
  entry->locations.push_back(std::move(location));
  return Append(std::move(entry));
}

void* ResourcePool::SaveToPoolByNames(ResourceType type, const QStringList& files, int& err) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  auto entry = std::make_unique<Entry>();
  entry->type = type;
  entry->name = QUuid::createUuid().toString();
  err = 0;
  for (const QString& path : files) {
    std::unique_ptr<QFile> file = OpenRegularFile(path);
    if (!file) {
      err = -1;
      // No location is kept for this path: of three files with the second missing, two locations
      // remain, and the front one is the first that opened.
      continue;
    }
    FileLocation location;
    location.kind = FileLocation::OnDisk;
    location.path = path;
    location.file = std::move(file);
    location.shippable = true;  // a layer chose this file itself
    entry->locations.push_back(std::move(location));
  }
  return Append(std::move(entry));
}

QList<QByteArray> ResourcePool::GetResourceFromPool(void* handle) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  QList<QByteArray> result;
  Entry* entry = Find(handle);
  if (!entry)
    return result;
  if (entry->type == ResourceMovie) {
    if (!entry->locations.empty())
      result.append(entry->locations.front().path.toUtf8());
    return result;
  }
  for (FileLocation& location : entry->locations) {
    result.append(location.kind == FileLocation::OnDisk ? ReadWhole(location.file.get())
                                                        : location.Joined());
  }
  return result;
}

int ResourcePool::AddResourceRef(void* handle) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  Entry* entry = Find(handle);
  return entry ? ++entry->refCount : -1;
}

int ResourcePool::ReleaseResourceRef(void* handle) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  Entry* entry = Find(handle);
  if (!entry)
    return -1;
  // Copied out because Remove frees the entry. After two adds, releases give 1, then 0 and
  // removal; releasing an entry never referenced gives -1 and removes it too.
  const int count = --entry->refCount;
  if (count <= 0)
    Remove(entry);  // closes the entry's files
  return count;
}

bool ResourcePool::EnsureResource(void* handle) const {
  return Find(handle) != nullptr;
}

QString ResourcePool::HandleToString(void* handle) const {
  const Entry* entry = Find(handle);
  return entry ? entry->name : QString(QLatin1String(""));
}

void* ResourcePool::StringToHandle(const QString& name) const {
  const Entry* entry = FindByName(name);
  return entry ? entry->handle : nullptr;
}

void ResourcePool::CleanResource() {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  auto unused = [this](const std::unique_ptr<Entry>& entry) {
    if (entry->refCount > 0)
      return false;
    // The entry is still alive here: remove_if tests each element once, before its pointer is
    // overwritten or erased.
    m_byHandle.remove(entry->handle);
    return true;
  };
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), unused), m_entries.end());
}

bool ResourcePool::StartProcedure() {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  // Marks are cleared here and not in StopProcedure, so they last until the next save begins.
  for (const auto& entry : m_entries)
    entry->marked = false;
  m_inProcedure = true;
  return true;
}

void ResourcePool::StopProcedure() {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  m_inProcedure = false;
}

QString ResourcePool::MarkResource(void* handle) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  if (!m_inProcedure)
    return QString();
  Entry* entry = Find(handle);
  if (!entry)
    return QString();
  entry->marked = true;
  return entry->name;
}

}  // namespace ZnCG_NS
