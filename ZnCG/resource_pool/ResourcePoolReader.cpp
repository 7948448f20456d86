#include "ResourcePool.h"

#include "HugePageArray.h"
#include "MySerialReader.h"
#include "PoolIo.h"
#include "ResourcePoolEntry.h"
#include "ZnCGLog.h"

#include <platform/AppDir.h>
#include <platform/GuiThread.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace ZnCG_NS {

using PoolIo::kExtractFolder;
using PoolIo::kRecordHeadLength;
using PoolIo::kRecordPrefixLength;
using PoolIo::OpenRegularFile;
using PoolIo::SafeFileName;

namespace {

constexpr qint64 kCopyChunk = 1 << 20;
constexpr int kHashNameDigits = 16;
constexpr int kMaxStemLength = 96;
constexpr int kMaxNameAttempts = 64;

// length bytes at pos of the reader, read straight into the location's
// memory: a huge-page array from one huge page on, else an ordinary array.
bool ReadContent(MySerialReader& reader, qint64 pos, qint64 length,
                 ResourcePool::FileLocation& location) {
  if (!reader.Seek(pos) || length < 0 || length > PoolIo::kMaxArrayBytes)
    return false;
  auto fill = [&](char* out) { return reader.ReadInto(out, length); };
  if (length < HugePageArray::kHugePageBytes) {
    QByteArray bytes(int(length), Qt::Uninitialized);
    if (!fill(bytes.data()))
      return false;
    location.pieces = {bytes};
    return true;
  }
  location.storage = HugePageArray::Make(length, fill);
  if (!location.storage)
    return false;
  location.pieces = {location.storage->Bytes()};
  return true;
}

// Bodies of one huge page and more, read from the file on several threads
// at once (positioned reads, so the reader's own position stays): on one
// thread, the copies from the page cache and the faults of fresh memory take
// most of a template's open. A body that cannot be read stays null; the
// caller then reads it as it reads any other.
std::vector<std::shared_ptr<const HugePageArray>> ReadBodiesAhead(
    int fd, const std::vector<std::pair<qint64, qint64>>& bodies) {
  std::vector<std::shared_ptr<const HugePageArray>> read(bodies.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < bodies.size(); i = next++) {
      const qint64 pos = bodies[i].first;
      read[i] = HugePageArray::Make(bodies[i].second, [&](char* out) {
        for (qint64 done = 0; done < bodies[i].second;) {
          const ssize_t got = ::pread(fd, out + done, size_t(bodies[i].second - done), pos + done);
          if (got <= 0)
            return false;
          done += got;
        }
        return true;
      });
    }
  };
  const int threads = std::min(QThread::idealThreadCount(), int(bodies.size()));
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer helpers: the work is shared all the same
    }
  }
  work();
  for (std::thread& helper : helpers)
    helper.join();
  return read;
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

bool ResourcePool::PlanBlock(MySerialReader& reader, std::vector<RecordPlan>& plans,
                             QString& cut) const {
  if (reader.Remaining() < HeadLength)
    return false;
  reader.ReadUInt32();  // magic and version: callers that care check them
  reader.ReadByte();
  const qint64 payload = reader.ReadUInt32();
  reader.ReadUInt32();
  const qint64 start = reader.Pos();
  if (!reader.Ok())
    return false;
  // A block cut short still holds the records that end before the cut.
  const bool whole = payload <= reader.Remaining();
  const qint64 end = start + std::min(payload, reader.Remaining());

  while (reader.Ok() && reader.Pos() < end) {
    const qint64 recordStart = reader.Pos();
    if (end - recordStart < kRecordPrefixLength)
      return false;
    RecordPlan plan;
    plan.type = reader.ReadByte();
    const qint64 recordLength = reader.ReadUInt32();
    const qint64 nameLength = reader.ReadUInt32();
    if (recordLength < kRecordHeadLength || nameLength > recordLength - kRecordHeadLength)
      return false;
    if (nameLength <= end - reader.Pos())
      plan.name = QString::fromUtf8(reader.Read(nameLength));
    // From here on the record's name is known, and is what the damage took.
    if (recordLength > end - recordStart) {
      cut = plan.name;
      return false;
    }
    if (!PlanRecordBody(reader, recordStart + recordLength, plan)) {
      cut = plan.name;
      return false;
    }
    plans.push_back(std::move(plan));
  }
  return whole && reader.Ok() && reader.Pos() == end;
}

bool ResourcePool::PlanRecordBody(MySerialReader& reader, qint64 recordEnd,
                                  RecordPlan& plan) const {
  reader.ReadUInt32();
  // Every length inside the body must fit in what is left of the record.
  auto fits = [&](qint64 n) { return n >= 0 && n <= recordEnd - reader.Pos(); };
  // A stored path after a skipped word, with room left for `after` bytes.
  auto readPath = [&](qint64 after) {
    if (!fits(8))
      return false;
    reader.ReadUInt32();
    const qint64 pathLength = reader.ReadUInt32();
    if (!fits(pathLength + after))
      return false;
    plan.path = QString::fromUtf8(reader.Read(pathLength));
    return true;
  };

  switch (plan.type) {
    case ResourceImage:
    case ResourceImageSerise:
      plan.contentPos = reader.Pos();
      plan.contentLength = recordEnd - reader.Pos();
      break;
    case ResourceMovie: {
      if (!readPath(8))
        return false;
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
      if (!readPath(4))
        return false;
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
  return reader.Ok() && reader.Seek(recordEnd);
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
    if (plan.body) {
      location.storage = plan.body;
      location.pieces = {plan.body->Bytes()};
    } else {
      ok = ReadContent(reader, plan.contentPos, plan.contentLength, location);
    }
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
  Q_ASSERT(ZnPlatform::OnGuiThread());
  std::vector<RecordPlan> plans;
  QString cut;
  const bool whole = PlanBlock(reader, plans, cut);
  const qint64 blockEnd = reader.Pos();
  QString templateDir;
  if (auto* file = qobject_cast<QFileDevice*>(reader.Device())) {
    if (!file->fileName().isEmpty())
      templateDir = QFileInfo(file->fileName()).absolutePath();
  }

  // Names taken so far, so that a block of many records reads in linear time.
  QSet<QString> names;
  for (const auto& entry : m_entries)
    names.insert(entry->name);
  ReadAhead(reader, names, plans);
  int read = 0;
  int unreadable = 0;
  for (const RecordPlan& plan : plans) {
    if (names.contains(plan.name))
      continue;  // the existing entry stays as it is
    bool ok = true;
    std::unique_ptr<Entry> entry = Materialise(reader, plan, templateDir, ok);
    if (!ok) {
      ZNCG_LOG_WARNING("resource could not be read, name = %s", qPrintable(plan.name));
      ++unreadable;
      continue;
    }
    names.insert(plan.name);
    Append(std::move(entry));
    ++read;
  }
  if (!whole) {
    // Every entry whose bytes are whole is kept; the layers of the others
    // say that they lost their media.
    ZNCG_LOG_WARNING("damaged resource block, %d resources read, lost from the resource %s on",
                     read, cut.isEmpty() ? "without a name" : qPrintable(cut));
    return false;
  }
  reader.Seek(blockEnd);
  return unreadable == 0;
}

void ResourcePool::ReadAhead(MySerialReader& reader, const QSet<QString>& taken,
                             std::vector<RecordPlan>& plans) const {
  auto* file = qobject_cast<QFileDevice*>(reader.Device());
  if (!file || file->handle() < 0)
    return;
  std::vector<RecordPlan*> wanted;
  std::vector<std::pair<qint64, qint64>> bodies;
  for (RecordPlan& plan : plans) {
    if (plan.type == ResourceMovie || taken.contains(plan.name) ||
        plan.contentLength < HugePageArray::kHugePageBytes)
      continue;
    wanted.push_back(&plan);
    bodies.emplace_back(plan.contentPos, plan.contentLength);
  }
  const auto read = ReadBodiesAhead(file->handle(), bodies);
  for (size_t i = 0; i < wanted.size(); ++i)
    wanted[i]->body = read[i];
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
  Q_ASSERT(ZnPlatform::OnGuiThread());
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
  Q_ASSERT(ZnPlatform::OnGuiThread());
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
