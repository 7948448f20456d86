#include "ResourcePool.h"

#include "MySerialReader.h"
#include "ZnCGLog.h"

#include <platform/AppDir.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

#include <sys/mman.h>

namespace ZnCG_NS {

namespace {

constexpr char kExtractFolder[] = "CGPublichTemp";
constexpr int kRecordHeadLength = 13;   // type, R, N, reserved (without the name)
constexpr int kRecordPrefixLength = 9;  // type, R, N
constexpr qint64 kCopyChunk = 1 << 20;
constexpr int kHashNameDigits = 16;
constexpr int kMaxStemLength = 96;
constexpr int kMaxNameAttempts = 64;
constexpr quint32 kFileBodyTag = 1;
constexpr size_t kHugePageBytes = size_t(2) << 20;
// A byte array holds at most this much (with room for its own header).
constexpr qint64 kMaxArrayBytes = std::numeric_limits<int>::max() - (1 << 16);

void AppendUInt32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

void PutUInt32(QByteArray& out, int offset, quint32 value) {
  qToLittleEndian(value, out.data() + offset);
}

// Opens only regular files: a path from a template may name a device or a
// pipe, whose open or read would block or never end.
std::unique_ptr<QFile> OpenRegularFile(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile())
    return nullptr;
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly))
    return nullptr;
  return file;
}

// Whole content of an open file, or an empty array when it does not fit in
// one (ok becomes false then).
QByteArray ReadWhole(QFile* file, bool* ok = nullptr) {
  if (!file || !file->seek(0))
    return QByteArray();
  const qint64 size = file->size();
  if (size > kMaxArrayBytes) {
    ZNCG_LOG_ERROR("file too large to read at once, path = %s", qPrintable(file->fileName()));
    if (ok)
      *ok = false;
    return QByteArray();
  }
  return file->read(size);
}

// An array of size bytes, filled by fill, for media read from a template.
// From one huge page on, the bytes start on a huge-page boundary and the
// kernel is asked for huge pages: first touching fresh memory costs one fault
// per 4 KB page otherwise, which dominates reading a template. fill writes
// through the raw pointer: data() of such an array hands out a copy.
template <typename Fill>
QByteArray AllocateAndFill(qint64 size, Fill fill, bool& ok) {
  if (size < 0 || size > kMaxArrayBytes) {
    ok = false;
    return QByteArray();
  }
  if (size_t(size) < kHugePageBytes) {
    QByteArray bytes(int(size), Qt::Uninitialized);
    ok = fill(bytes.data());
    return ok ? bytes : QByteArray();
  }
  QArrayData* d = QArrayData::allocate(1, kHugePageBytes, size_t(size) + 1, QArrayData::Default);
  if (!d) {
    ok = false;
    return QByteArray();
  }
  char* data = static_cast<char*>(d->data());
#ifdef MADV_HUGEPAGE
  madvise(data, size_t(size), MADV_HUGEPAGE);  // only a hint: fine when refused
#endif
  d->size = int(size);
  data[size] = '\0';
  QByteArrayDataPtr owner{static_cast<QByteArrayData*>(d)};
  QByteArray bytes(owner);
  ok = fill(data);
  return ok ? bytes : QByteArray();
}

// length bytes at pos of the reader, read straight into the entry's array.
QByteArray ReadContent(MySerialReader& reader, qint64 pos, qint64 length, bool& ok) {
  if (!reader.Seek(pos)) {
    ok = false;
    return QByteArray();
  }
  return AllocateAndFill(
      length, [&](char* out) { return reader.ReadInto(out, length); }, ok);
}

// Appends the length and the whole content of an open file to out, read
// straight into out. False when it does not fit in one array or cannot be
// read; a file that shrank since it was opened gives what it still holds.
bool AppendWholeFile(QByteArray& out, QFile* file) {
  const qint64 size = file->size();
  if (size > kMaxArrayBytes - out.size() - 4) {
    ZNCG_LOG_ERROR("file too large to read at once, path = %s", qPrintable(file->fileName()));
    return false;
  }
  if (!file->seek(0))
    return false;
  const int lengthAt = out.size();
  AppendUInt32(out, 0);
  const int start = out.size();
  out.resize(start + int(size));
  qint64 done = 0;
  while (done < size) {
    const qint64 got = file->read(out.data() + start + done, size - done);
    if (got < 0) {
      ZNCG_LOG_ERROR("file cannot be read, path = %s", qPrintable(file->fileName()));
      return false;
    }
    if (got == 0)
      break;
    done += got;
  }
  out.resize(start + int(done));
  PutUInt32(out, lengthAt, quint32(done));
  return true;
}

// Last component of a path written on any system, never a way out of the
// folder it is joined to.
QString SafeFileName(const QString& path) {
  const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  QString name = path.mid(cut + 1);
  name.remove(QChar(0));
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return QStringLiteral("file");
  return name;
}

// Extracted copies are named after their content, so a copy of another file
// with the same name and size is never taken for this one.
QString ExtractName(const QString& sourcePath, const QByteArray& digest, int attempt) {
  const QFileInfo info(SafeFileName(sourcePath));
  QString stem = info.completeBaseName().left(kMaxStemLength);
  const QString suffix = info.suffix().left(kMaxStemLength);
  stem += QLatin1Char('-') + QString::fromLatin1(digest.toHex().left(kHashNameDigits));
  if (attempt > 0)
    stem += QLatin1Char('-') + QString::number(attempt);
  return suffix.isEmpty() ? stem : stem + QLatin1Char('.') + suffix;
}

QByteArray HashFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file))
    return QByteArray();
  return hash.result();
}

enum class Stream { Done, ReadFailed, WriteFailed };

// Streams length bytes at pos of the reader through hash and, when out is
// given, into it.
Stream StreamContent(MySerialReader& reader, qint64 pos, qint64 length, QCryptographicHash& hash,
                     QFile* out) {
  if (!reader.Seek(pos))
    return Stream::ReadFailed;
  for (qint64 left = length; left > 0;) {
    const QByteArray piece = reader.Read(std::min(left, kCopyChunk));
    if (piece.isEmpty())
      return Stream::ReadFailed;
    hash.addData(piece);
    if (out && out->write(piece) != piece.size())
      return Stream::WriteFailed;
    left -= piece.size();
  }
  if (!reader.Ok())
    return Stream::ReadFailed;
  return out && !out->flush() ? Stream::WriteFailed : Stream::Done;
}

}  // namespace

ResourcePool::FileLocation::FileLocation() = default;
ResourcePool::FileLocation::FileLocation(FileLocation&&) noexcept = default;
ResourcePool::FileLocation& ResourcePool::FileLocation::operator=(FileLocation&&) noexcept =
    default;
ResourcePool::FileLocation::~FileLocation() = default;

struct ResourcePool::Entry {
  int type = 255;
  bool marked = false;
  QString name;
  void* handle = nullptr;
  int refCount = 0;
  std::vector<FileLocation> locations;
};

// One record of a pool block, checked against the block before anything is
// read into the pool.
struct ResourcePool::RecordPlan {
  int type = 0;
  QString name;
  QString path;           // types 2 and 3
  bool byPath = false;    // type 2 without content
  qint64 contentPos = 0;  // types 0 and 1: the body; 2 and 3: the file content
  qint64 contentLength = 0;
};

ResourcePool* ResourcePool::Instance() {
  // Until exit: layers deleted late still let go of their entries.
  using Pool = ZnPlatform::ProcessObject<ResourcePool, ZnPlatform::Lifetime::UntilExit>;
  return Pool::Get([] { return new ResourcePool; });
}

ResourcePool::ResourcePool() {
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
  raw->handle = reinterpret_cast<void*>(++m_lastHandle);
  m_entries.push_back(std::move(entry));
  m_byHandle.insert(raw->handle, raw);
  return raw->handle;
}

void ResourcePool::Remove(Entry* entry) {
  m_byHandle.remove(entry->handle);
  m_entries.erase(
      std::remove_if(m_entries.begin(), m_entries.end(),
                     [entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; }),
      m_entries.end());
}

void* ResourcePool::SaveToPool(ResourceType type, const QByteArray& data) {
  auto entry = std::make_unique<Entry>();
  entry->type = type;
  entry->name = QUuid::createUuid().toString();
  FileLocation location;
  location.kind = FileLocation::InMemory;
  location.data = data;
  entry->locations.push_back(std::move(location));
  return Append(std::move(entry));
}

void* ResourcePool::SaveToPoolByNames(ResourceType type, const QStringList& files, int& err) {
  auto entry = std::make_unique<Entry>();
  entry->type = type;
  entry->name = QUuid::createUuid().toString();
  err = 0;
  for (const QString& path : files) {
    std::unique_ptr<QFile> file = OpenRegularFile(path);
    if (!file) {
      err = -1;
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
  QList<QByteArray> result;
  Entry* entry = Find(handle);
  if (!entry)
    return result;
  if (entry->type == ResourceMovie) {
    if (!entry->locations.empty())
      result.append(entry->locations.front().path.toUtf8());
    return result;
  }
  for (const FileLocation& location : entry->locations) {
    result.append(location.kind == FileLocation::OnDisk ? ReadWhole(location.file.get())
                                                        : location.data);
  }
  return result;
}

int ResourcePool::AddResourceRef(void* handle) {
  Entry* entry = Find(handle);
  return entry ? ++entry->refCount : -1;
}

int ResourcePool::ReleaseResourceRef(void* handle) {
  Entry* entry = Find(handle);
  if (!entry)
    return -1;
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
  auto unused = [this](const std::unique_ptr<Entry>& entry) {
    if (entry->refCount > 0)
      return false;
    m_byHandle.remove(entry->handle);
    return true;
  };
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), unused), m_entries.end());
}

bool ResourcePool::StartProcedure() {
  for (const auto& entry : m_entries)
    entry->marked = false;
  m_inProcedure = true;
  return true;
}

void ResourcePool::StopProcedure() {
  m_inProcedure = false;
}

QString ResourcePool::MarkResource(void* handle) {
  if (!m_inProcedure)
    return QString();
  Entry* entry = Find(handle);
  if (!entry)
    return QString();
  entry->marked = true;
  return entry->name;
}

// ---- writing ---------------------------------------------------------------

namespace {

QByteArray RecordHead(int type, const QString& name) {
  const QByteArray utf8 = name.toUtf8();
  QByteArray head;
  head.reserve(kRecordHeadLength + utf8.size());
  head.append(char(quint8(type)));
  AppendUInt32(head, 0);                     // R, filled in when the record is complete
  AppendUInt32(head, quint32(utf8.size()));  // bytes, as the reader takes them
  head.append(utf8);
  AppendUInt32(head, 0);
  return head;
}

bool IsBytesType(int type) {
  return type == ResourceImage || type == ResourceImageSerise;
}

bool FitsIn32Bits(qint64 length) {
  return length >= 0 && length <= qint64(std::numeric_limits<quint32>::max());
}

}  // namespace

void ResourcePool::WriteOneFile(QByteArray& out, FileLocation& location, bool embed) {
  QList<QByteArray> chunks;
  WriteOneFileAdvance(chunks, location, embed);
  for (const QByteArray& chunk : chunks)
    out.append(chunk);
}

int ResourcePool::WriteOneFileAdvance(QList<QByteArray>& out, FileLocation& location, bool embed) {
  const QByteArray path = location.path.toUtf8();
  QByteArray body;
  AppendUInt32(body, kFileBodyTag);
  AppendUInt32(body, quint32(path.size()));
  body.append(path);
  AppendUInt32(body, 0);
  // The bytes of a memory location travel as a chunk of their own, uncopied.
  if (location.kind == FileLocation::InMemory) {
    AppendUInt32(body, quint32(location.data.size()));
    out.append(body);
    out.append(location.data);
    return body.size() + location.data.size();
  }
  if (embed && !location.file) {
    ZNCG_LOG_ERROR("embedded file is not open, path = %s", path.constData());
  } else if (embed && !location.shippable) {
    ZNCG_LOG_WARNING("file named by a template is not published, path = %s", path.constData());
  } else if (embed) {
    // The content of a file read for publishing is part of the body chunk.
    if (!AppendWholeFile(body, location.file.get()))
      m_writeFailed = true;
    out.append(body);
    return body.size();
  }
  AppendUInt32(body, 0);
  out.append(body);
  return body.size();
}

QList<QByteArray> ResourcePool::SerializationAdvance(bool embed) {
  m_writeFailed = false;
  QList<QByteArray> chunks;
  chunks.append(m_header);
  qint64 total = 0;
  for (const auto& entry : m_entries) {
    if (!entry->marked)
      continue;
    const int headIndex = chunks.size();
    QByteArray head = RecordHead(entry->type, entry->name);
    chunks.append(QByteArray());
    qint64 bodyLength = 0;
    if (IsBytesType(entry->type)) {
      QByteArray data;
      if (!entry->locations.empty()) {
        FileLocation& first = entry->locations.front();
        bool ok = true;
        data = first.kind == FileLocation::OnDisk ? ReadWhole(first.file.get(), &ok) : first.data;
        if (!ok)
          m_writeFailed = true;
      }
      bodyLength = data.size();
      chunks.append(data);
    } else if (!entry->locations.empty()) {
      bodyLength = WriteOneFileAdvance(chunks, entry->locations.front(), embed);
    } else {
      FileLocation nothing;  // a movie none of whose files opened: empty path, no content
      bodyLength = WriteOneFileAdvance(chunks, nothing, embed);
    }
    const qint64 recordLength = head.size() + bodyLength;
    if (m_writeFailed)
      return QList<QByteArray>();
    if (!FitsIn32Bits(recordLength)) {
      ZNCG_LOG_ERROR("resource too large for a pool record, name = %s", qPrintable(entry->name));
      return QList<QByteArray>();
    }
    PutUInt32(head, 1, quint32(recordLength));
    chunks[headIndex] = head;
    total += recordLength;
  }
  if (!FitsIn32Bits(total)) {
    ZNCG_LOG_ERROR("resources too large for one pool block: %lld bytes", total);
    return QList<QByteArray>();
  }
  PutUInt32(chunks.front(), 5, quint32(total));
  return chunks;
}

QByteArray ResourcePool::Serialization(bool embed) {
  // Built from the chunks: one writer, so both forms give the same bytes.
  const QList<QByteArray> chunks = SerializationAdvance(embed);
  qint64 total = 0;
  for (const QByteArray& chunk : chunks)
    total += chunk.size();
  if (chunks.isEmpty() || total > kMaxArrayBytes) {
    if (!chunks.isEmpty())
      ZNCG_LOG_ERROR("resources too large for one array: %lld bytes", total);
    return QByteArray();
  }
  QByteArray block;
  block.reserve(int(total));
  for (const QByteArray& chunk : chunks)
    block.append(chunk);
  return block;
}

// ---- reading ---------------------------------------------------------------

bool ResourcePool::PlanBlock(MySerialReader& reader, std::vector<RecordPlan>& plans) const {
  if (reader.Remaining() < HeadLength)
    return false;
  reader.ReadUInt32();  // magic and version: callers that care check them
  reader.ReadByte();
  const qint64 payload = reader.ReadUInt32();
  reader.ReadUInt32();
  const qint64 start = reader.Pos();
  if (!reader.Ok() || payload > reader.Remaining())
    return false;
  const qint64 end = start + payload;

  while (reader.Ok() && reader.Pos() < end) {
    const qint64 recordStart = reader.Pos();
    if (end - recordStart < kRecordPrefixLength)
      return false;
    RecordPlan plan;
    plan.type = reader.ReadByte();
    const qint64 recordLength = reader.ReadUInt32();
    const qint64 nameLength = reader.ReadUInt32();
    if (recordLength > end - recordStart || recordLength < kRecordHeadLength ||
        nameLength > recordLength - kRecordHeadLength)
      return false;
    const qint64 recordEnd = recordStart + recordLength;
    plan.name = QString::fromUtf8(reader.Read(nameLength));
    reader.ReadUInt32();
    // Every length inside the body must fit in what is left of the record.
    auto fits = [&](qint64 n) { return n >= 0 && n <= recordEnd - reader.Pos(); };

    switch (plan.type) {
      case ResourceImage:
      case ResourceImageSerise:
        plan.contentPos = reader.Pos();
        plan.contentLength = recordEnd - reader.Pos();
        break;
      case ResourceMovie: {
        if (!fits(8))
          return false;
        reader.ReadUInt32();
        const qint64 pathLength = reader.ReadUInt32();
        if (!fits(pathLength + 8))
          return false;
        plan.path = QString::fromUtf8(reader.Read(pathLength));
        reader.ReadUInt32();
        const qint32 contentLength = qint32(reader.ReadUInt32());
        plan.byPath = contentLength < 1;
        plan.contentPos = reader.Pos();
        plan.contentLength = plan.byPath ? 0 : contentLength;
        if (!fits(plan.contentLength))
          return false;
        break;
      }
      case ResourceFile: {
        if (!fits(8))
          return false;
        reader.ReadUInt32();
        const qint64 pathLength = reader.ReadUInt32();
        if (!fits(pathLength + 4))
          return false;
        plan.path = QString::fromUtf8(reader.Read(pathLength));
        for (;;) {  // skipped chunks; each step moves at least 4 bytes on
          if (!fits(4))
            return false;
          const qint64 chunk = reader.ReadUInt32();
          if (chunk == 0)
            break;
          if (!fits(chunk) || !reader.Skip(chunk))
            return false;
        }
        if (!fits(4))
          return false;
        plan.contentLength = reader.ReadUInt32();
        plan.contentPos = reader.Pos();
        if (!fits(plan.contentLength))
          return false;
        break;
      }
      default:
        return false;
    }
    if (!reader.Ok() || !reader.Seek(recordEnd))
      return false;
    plans.push_back(std::move(plan));
  }
  return reader.Ok() && reader.Pos() == end;
}

namespace {

// Writes the content of an embedded file into the extraction folder, or
// finds an identical copy already there, and gives its path. Never changes an
// existing file: a copy may still be held open by an entry. written is false
// when the copy could not be made; the path is then where it would have gone
// (no file is there) or empty. ok is false when the content could not be read.
QString ExtractFile(MySerialReader& reader, const QString& sourcePath, qint64 pos, qint64 length,
                    bool& ok, bool& written) {
  ok = true;
  written = false;
  const QString folder = ZnPlatform::AppFilePath(QLatin1String(kExtractFolder));
  if (!QDir().mkpath(folder))
    return QString();

  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (StreamContent(reader, pos, length, hash, nullptr) != Stream::Done) {
    ok = false;
    return QString();
  }
  const QByteArray digest = hash.result();

  QString target;
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    target = folder + QLatin1Char('/') + ExtractName(sourcePath, digest, attempt);
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink()) {
      written = existing.isFile() && !existing.isSymLink() && existing.size() == length &&
                HashFile(target) == digest;
      if (written)
        return target;
      continue;
    }
    const QString part = folder + QStringLiteral("/.") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      ZNCG_LOG_ERROR("embedded file could not be written, path = %s", qPrintable(target));
      return target;
    }
    QCryptographicHash check(QCryptographicHash::Sha256);
    const Stream result = StreamContent(reader, pos, length, check, &out);
    out.close();
    if (result != Stream::Done || check.result() != digest) {
      QFile::remove(part);
      // A short read, or content that changed under us, is a damaged source;
      // a failed write only leaves this file without its copy.
      ok = result == Stream::WriteFailed;
      if (ok)
        ZNCG_LOG_ERROR("embedded file could not be written, path = %s", qPrintable(target));
      return target;
    }
    written = QFile::rename(part, target);  // rename never replaces a file
    if (written)
      return target;
    QFile::remove(part);
  }
  // Every name is taken by other content: no path, so nothing else is shown.
  return QString();
}

}  // namespace

std::unique_ptr<ResourcePool::Entry> ResourcePool::Materialise(MySerialReader& reader,
                                                               const RecordPlan& plan,
                                                               const QString& templateDir,
                                                               bool& ok) {
  ok = true;
  auto entry = std::make_unique<Entry>();
  entry->type = plan.type;
  entry->name = plan.name;
  FileLocation location;

  if (plan.type != ResourceMovie) {
    location.kind = FileLocation::InMemory;
    location.path = plan.path;
    location.data = ReadContent(reader, plan.contentPos, plan.contentLength, ok);
  } else if (plan.byPath) {
    location.kind = FileLocation::OnDisk;
    location.path = plan.path;
    location.file = OpenRegularFile(plan.path);
    if (!location.file && !templateDir.isEmpty()) {
      const QString beside = templateDir + QLatin1Char('/') + SafeFileName(plan.path);
      location.file = OpenRegularFile(beside);
      if (location.file)
        location.path = beside;
    }
  } else {
    location.kind = FileLocation::OnDisk;
    bool written = false;
    location.path =
        ExtractFile(reader, plan.path, plan.contentPos, plan.contentLength, ok, written);
    if (written)
      location.file = OpenRegularFile(location.path);
    location.shippable = true;  // its bytes came with the template
  }
  entry->locations.push_back(std::move(location));
  return entry;
}

bool ResourcePool::UnSerialization(MySerialReader& reader) {
  std::vector<RecordPlan> plans;
  if (!PlanBlock(reader, plans)) {
    ZNCG_LOG_WARNING("damaged resource block, nothing read");
    return false;
  }
  const qint64 blockEnd = reader.Pos();
  QString templateDir;
  if (auto* file = qobject_cast<QFileDevice*>(reader.Device())) {
    if (!file->fileName().isEmpty())
      templateDir = QFileInfo(file->fileName()).absolutePath();
  }

  std::vector<std::unique_ptr<Entry>> fresh;
  // Names taken so far, so that a block of many records reads in linear time.
  QSet<QString> names;
  for (const auto& entry : m_entries)
    names.insert(entry->name);
  for (const RecordPlan& plan : plans) {
    if (names.contains(plan.name))
      continue;  // the existing entry stays as it is
    bool ok = true;
    std::unique_ptr<Entry> entry = Materialise(reader, plan, templateDir, ok);
    if (!ok) {
      ZNCG_LOG_WARNING("resource block could not be read, nothing read");
      return false;
    }
    names.insert(plan.name);
    fresh.push_back(std::move(entry));
  }
  for (auto& entry : fresh)
    Append(std::move(entry));
  reader.Seek(blockEnd);
  return true;
}

namespace {

bool ReadMagic(MySerialReader& reader, int magic) {
  return reader.ReadUInt32() == quint32(magic) && reader.Ok();
}

bool OpenForReading(QFile* file) {
  if (!file)
    return false;
  if (file->isOpen())
    return file->isReadable();
  return QFileInfo(file->fileName()).isFile() && file->open(QIODevice::ReadOnly);
}

}  // namespace

bool ResourcePool::AddResource(QFile* file) {
  if (!OpenForReading(file) || !file->seek(0))
    return false;
  MySerialReader reader(file);
  if (!ReadMagic(reader, HeadMagicNumber) || reader.ReadByte() != m_version || !reader.Skip(16))
    return false;
  const quint32 next = reader.ReadUInt32();
  if (next == quint32(JsonMagicNumber)) {
    reader.ReadByte();
    const qint64 jsonLength = reader.ReadUInt32();
    reader.ReadUInt32();
    if (!reader.Ok() || !reader.Skip(jsonLength))
      return false;
  }
  if (!ReadMagic(reader, DataMagicNumber) || !reader.Skip(-4))
    return false;
  return UnSerialization(reader);
}

QByteArray ResourcePool::GetResourceJson(QFile* file) {
  if (!OpenForReading(file) || !file->seek(0))
    return QByteArray();
  MySerialReader reader(file);
  if (ReadMagic(reader, HeadMagicNumber) && reader.ReadByte() == m_version && reader.Skip(16) &&
      ReadMagic(reader, JsonMagicNumber)) {
    reader.ReadByte();
    const qint64 jsonLength = reader.ReadUInt32();
    reader.ReadUInt32();
    if (!reader.Ok() || jsonLength > reader.Remaining()) {
      ZNCG_LOG_WARNING("template JSON block is truncated, file = %s", qPrintable(file->fileName()));
      return QByteArray();
    }
    return reader.Read(jsonLength);
  }
  if (!file->seek(0))
    return QByteArray();
  return file->readAll();
}

}  // namespace ZnCG_NS
